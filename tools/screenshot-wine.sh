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
trap 'WINEPREFIX="$TILEMAP_WINEPREFIX" wineserver -k 2>/dev/null || true' EXIT
/usr/bin/python3 - "$root" "$build" <<'PYTHON'
import subprocess, sys
from pathlib import Path

root, build = Path(sys.argv[1]), Path(sys.argv[2])
sys.path.insert(0, str(root / "tests" / "e2e"))
from harness import Session, read_map

with Session(build / "tilemap-editor.exe") as session:
    mapw, palette = session.arrange()
    session.expect_view(read_map((build / "MyMap.txt").read_text()))
    session.expect_palette()
    left, top, width, height = session.geometry(palette)
    size = f"{left + width}x{max(height, session.geometry(mapw)[3])}+0+0"
    out = root / "docs" / "screenshot-wine.png"
    subprocess.run(["import", "-silent", "-window", "root", "-crop", size, "+repage", "-strip",
                    "-define", "png:exclude-chunks=date,time", str(out)],
                   env=session.environment(), check=True, timeout=60)
    print(f"wrote {out}")
PYTHON
