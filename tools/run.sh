#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the editor on the sample map (build/MyMap.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/setup.sh" build
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target tilemap-editor
exec "$root/build/tilemap-editor"
