# SPDX-License-Identifier: MIT
"""The icon check looks at pixels: copies of the committed icons written by another encoder
(other filters, an alpha channel, a palette) still pass, and one changed pixel fails. Usage:
icons_test.py (Debian's python3, standard library only)."""

import importlib.util
import shutil
import struct
import sys
import tempfile
import zlib
from pathlib import Path

DESKTOP = Path(__file__).resolve().parents[2] / "desktop"
_spec = importlib.util.spec_from_file_location("make_icons", DESKTOP / "make-icons.py")
icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(icons)


def _filtered(kind, line, previous, step):
    """The inverse of the decoder's unfiltering, written out apart from it."""
    out = bytearray(len(line))
    for i, value in enumerate(line):
        left = line[i - step] if i >= step else 0
        up, corner = previous[i], previous[i - step] if i >= step else 0
        if kind == 4:
            estimate = left + up - corner
            pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
            predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
        else:
            predictor = (0, left, up, (left + up) // 2)[kind]
        out[i] = (value - predictor) & 0xFF
    return bytes(out)


def encode(rows, colour):
    """A PNG of rows of (r, g, b) as colour type 6 (RGBA) or 3 (palette), every filter in turn."""
    palette = sorted({pixel for row in rows for pixel in row})
    samples = [
        bytes(c for pixel in row for c in pixel + (255,)) if colour == 6 else bytes(palette.index(p) for p in row)
        for row in rows
    ]
    step = 4 if colour == 6 else 1
    raw, previous = b"", bytes(len(samples[0]))
    for y, line in enumerate(samples):
        kind = y % 5
        raw += bytes([kind]) + _filtered(kind, line, previous, step)
        previous = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    body = chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, colour, 0, 0, 0))
    if colour == 3:
        body += chunk(b"PLTE", b"".join(bytes(p) for p in palette))
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b"")


def main():
    picture = icons.mosaic()
    failures = []
    folder = Path(tempfile.mkdtemp(prefix="tilemap-icons-"))
    try:
        shutil.copy(icons.svg_path(), icons.svg_path(folder))
        for colour in (6, 3):
            for size in icons.SIZES:
                icons.icon_path(size, folder).write_bytes(encode(icons.scaled(picture, size), colour))
                if icons.icon_path(size, folder).read_bytes() == icons.icon_path(size).read_bytes():
                    failures.append(f"the copy of the {size} pixel icon has the same bytes")
            stale = icons.stale_icons(folder)
            if stale:
                failures.append(f"colour type {colour}: the same pixels were taken as stale: {stale}")
        rows = icons.scaled(picture, 48)
        rows[47][0] = tuple(255 - c for c in rows[47][0])
        icons.icon_path(48, folder).write_bytes(encode(rows, 6))
        if icons.stale_icons(folder) != [str(icons.icon_path(48, folder))]:
            failures.append(f"one changed pixel was not found: {icons.stale_icons(folder)}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
