#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Retakes docs/screenshot.png: the editor on the sample map under a private Xvfb, with the palette
# placed to the right of the map window. Needs the packages of `tools/setup.sh test`.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$root/build" --target tilemap-editor
/usr/bin/python3 - "$root" <<'PYTHON'
import subprocess, sys
from pathlib import Path

root = Path(sys.argv[1])
sys.path.insert(0, str(root / "tests" / "e2e"))
from harness import Session, read_map

with Session(root / "build" / "tilemap-editor") as session:
    mapw, palette = session.arrange()
    session.expect_view(read_map((root / "build" / "MyMap.txt").read_text()))
    session.expect_palette()
    left, top, width, height = session.geometry(palette)
    size = f"{left + width}x{max(height, session.geometry(mapw)[3])}+0+0"
    out = root / "docs" / "screenshot.png"
    subprocess.run(["import", "-silent", "-window", "root", "-crop", size, "+repage", "-strip",
                    "-define", "png:exclude-chunks=date,time", str(out)],
                   env=session.environment(), check=True, timeout=60)
    print(f"wrote {out}")
PYTHON
