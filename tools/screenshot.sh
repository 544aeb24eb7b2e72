#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Retakes docs/screenshot.png: the editor on the sample map under a private Xvfb, with the palette
# placed to the right of the map window. Needs the packages of `tools/setup.sh test`.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$root/build" --target tilemap-editor
/usr/bin/python3 "$root/tools/screenshot.py" "$root/build/tilemap-editor" "$root/docs/screenshot.png"
