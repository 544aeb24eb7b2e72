#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the editor on the sample map (build/MyMap.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/setup.sh" build
cd "$root"
# The program alone needs neither GoogleTest nor Google Benchmark.
cmake --preset release -DTILEMAP_BUILD_TESTS=OFF -DTILEMAP_BUILD_BENCHMARKS=OFF
cmake --build --preset release --target tilemap-editor
exec "$root/build/tilemap-editor"
