#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the save-into-a-read-only-folder test where permissions count: root ignores them and the
# test skips itself, so as root it runs here as user nobody. Passing means it ran, not skipped.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
test_name=WriteMapFile.ReadOnlyDirectoryLeavesTheFileAlone
cmake --build "$root/build" --target map_tests >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/build/tests/map/map_tests" "$work/"
chmod 755 "$work" "$work/map_tests"

run=("$work/map_tests" --gtest_filter="$test_name")
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    run=(setpriv --reuid=nobody --regid=nogroup --clear-groups env TMPDIR="$work" "${run[@]}")
    chmod 1777 "$work"
fi
output=$("${run[@]}" 2>&1) || { echo "$output"; exit 1; }
if ! grep -q "^\[       OK \] $test_name" <<<"$output"; then
    echo "$output"
    echo "$test_name did not run" >&2
    exit 1
fi
echo "$test_name passed as $user"
