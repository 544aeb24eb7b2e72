#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the map writer's tests where permissions count: root ignores them, so as root they run here
# again as user nobody (as anyone else, once more as that user). Every test must pass; none may
# skip. CTest runs it as reliability.save-as-nobody with the map tests it built; alone, it builds
# them in build/ first.
#   usage: save-as-nobody.sh [MAP_TESTS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
filter='Saves/*:WriteMapFile*'
source "$root/tools/given-or-built.sh"
map_tests=$(given_or_built "${1:-}" map_tests tests/map/map_tests)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$map_tests" "$work/map_tests"
chmod 755 "$work" "$work/map_tests"

run=("$work/map_tests" --gtest_filter="$filter")
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    run=(setpriv --reuid=nobody --regid=nogroup --clear-groups env TMPDIR="$work" "${run[@]}")
    chmod 1777 "$work"
fi
output=$("${run[@]}" 2>&1) || { echo "$output"; exit 1; }
if ! grep -q '^\[  PASSED  \]' <<<"$output" || grep -q '^\[  SKIPPED \]' <<<"$output"; then
    echo "$output"
    echo "the writer's tests did not all run and pass as $user" >&2
    exit 1
fi
echo "the writer's tests passed as $user: $(grep -c '^\[       OK \]' <<<"$output") of them"
