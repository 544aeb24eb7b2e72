#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a PNG screenshot of the editor on the map beside it (MyMap.txt) under a private Xvfb,
with the palette placed to the right of the map window; an EDITOR that ends in .exe runs under
Wine. What screenshot.sh and screenshot-wine.sh share. Usage: screenshot.py EDITOR OUT.png"""

import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import Session, read_map  # noqa: E402


def screenshot(executable, out):
    with Session(executable) as session:
        mapw, palette = session.arrange()
        session.expect_view(read_map((executable.parent / "MyMap.txt").read_text()))
        session.expect_palette()
        left, top, width, height = session.geometry(palette)
        size = f"{left + width}x{max(height, session.geometry(mapw)[3])}+0+0"
        subprocess.run(["import", "-silent", "-window", "root", "-crop", size, "+repage", "-strip",
                        "-define", "png:exclude-chunks=date,time", str(out)],
                       env=session.environment(), check=True, timeout=60)
    print(f"wrote {out}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    screenshot(Path(sys.argv[1]).resolve(), Path(sys.argv[2]))
