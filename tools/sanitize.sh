#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# them (the window tests pick the offscreen platform themselves, the end-to-end tests their own
# X server). Any report stops the test that made it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-asan"
jobs=$(nproc)

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"

cd "$root"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
# Twice as many tests as cores, as in tools/test.sh: they wait more than they compute.
ctest --preset asan -j "$((2 * jobs))"
