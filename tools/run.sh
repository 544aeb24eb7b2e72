#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the editor on the sample map (build/MyMap.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/setup.sh" build
cd "$root"
# Configured only the first time: a build/ the test command configured (tests and benchmarks on)
# is kept as it is, and only the program is built in it.
if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset program
fi
cmake --build --preset program
exec "$root/build/tilemap-editor"
