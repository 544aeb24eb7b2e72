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
# What the desktop's menus are made of in the real home: a whole run adds nothing there (every Wine
# prefix of the tests has its menu builder off).
menu_entries() {
    { find "$HOME/.local/share/applications" "$HOME/.config/menus" -print 2>/dev/null || true; } | sort
}
menus_before=$(menu_entries)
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
menus_after=$(menu_entries)
if [ "$menus_after" != "$menus_before" ]; then
    echo "FAILED: the test run changed the menus of the real home ($HOME):"
    diff <(echo "$menus_before") <(echo "$menus_after") || true
    exit 1
fi
