#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/setup.sh" test
jobs=$(nproc)

# Further stages, each one line, run after the main build's tests have passed.
stages=(
    tools/fuzz-map-reader.sh
    tools/sanitize.sh
    tools/windows-tests.sh
)

cd "$root"
# Tests and benchmarks on, whatever an earlier run.sh left in the cache; warnings are errors.
cmake --preset release -DTILEMAP_BUILD_TESTS=ON -DTILEMAP_BUILD_BENCHMARKS=ON -DTILEMAP_WERROR=ON
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

for stage in "${stages[@]}"; do
    echo "== $stage"
    bash "$root/$stage"
done
