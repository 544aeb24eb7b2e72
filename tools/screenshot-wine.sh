#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Retakes docs/screenshot-wine.png: the Windows program on the sample map under Wine, on a private
# Xvfb, with the palette placed to the right of the map window. Needs the win64 build and its Wine
# prefix (bash tools/windows-tests.sh makes both).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-win64"
if [ ! -f "$build/tilemap-editor.exe" ] || [ ! -d "$build/wineprefix" ]; then
    echo "screenshot-wine.sh: run bash tools/windows-tests.sh first" >&2
    exit 1
fi
export TILEMAP_WINEPREFIX="$build/wineprefix" TILEMAP_CLIENT_ORIGIN="$build/tests/win32/clientorigin.exe"
source "$root/tools/display.sh"
wine_stop_at_exit "$TILEMAP_WINEPREFIX"
/usr/bin/python3 "$root/tools/screenshot.py" "$build/tilemap-editor.exe" "$root/docs/screenshot-wine.png"
