#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/setup.sh" test
jobs=$(nproc)

# Further stages, each one line, run after the main build's tests have passed.
stages=(
    tools/save-as-nobody.sh
    tools/map-memory.sh
    tools/fuzz-map-reader.sh
    tools/sanitize.sh
    tools/windows-tests.sh
)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEMAP_WERROR=ON
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

for stage in "${stages[@]}"; do
    echo "== $stage"
    bash "$root/$stage"
done
