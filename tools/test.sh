#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/setup.sh" test
jobs=$(nproc)
# The tests spend much of their time waiting on displays and window managers: twice as many as
# there are cores keep the cores busy.
test_jobs=$((2 * jobs))

cd "$root"
# Tests and benchmarks on, whatever an earlier run.sh left in the cache; warnings are errors.
cmake --preset release -DTILEMAP_BUILD_TESTS=ON -DTILEMAP_BUILD_BENCHMARKS=ON -DTILEMAP_WERROR=ON
cmake --build --preset release -j "$jobs"
# The release's own test builds the release twice with every core: alone, at the end.
ctest --preset release -j "$test_jobs" -LE '^release$'

# The fuzz run takes one core for a fixed time: it runs beside the sanitizer stage, and its
# report follows that stage's.
fuzz_log=$(mktemp)
bash "$root/tools/fuzz-map-reader.sh" >"$fuzz_log" 2>&1 &
fuzz=$!
trap 'kill "$fuzz" 2>/dev/null || true; rm -f "$fuzz_log"' EXIT
echo "== tools/sanitize.sh"
bash "$root/tools/sanitize.sh"
echo "== tools/fuzz-map-reader.sh"
status=0
wait "$fuzz" || status=$?
cat "$fuzz_log"
((status == 0)) || exit "$status"
echo "== tools/windows-tests.sh"
bash "$root/tools/windows-tests.sh"
echo "== the release, built twice and compared"
ctest --preset release -L '^release$'
