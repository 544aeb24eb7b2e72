#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the program's icons from the tile pictures: a 2 x 2 mosaic (house, boat, road, water)
scaled with nearest neighbour to 64 and 128 pixels, written as PNG into desktop/icons/.
With --check it writes nothing and fails if the committed icons show other pixels."""

import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
ASSETS = HERE.parent / "assets"
MOSAIC = [[2, 8], [3, 7]]
SIZES = [64, 128]
TILE = 39


def read_bmp_rows(path):
    """Rows of (r, g, b) of a 24-bit bottom-up BMP, top row first."""
    data = path.read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little")
    height = int.from_bytes(data[22:26], "little")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        line = data[offset + y * stride : offset + y * stride + width * 3]
        rows.append([(line[x + 2], line[x + 1], line[x]) for x in range(0, len(line), 3)])
    return rows


def mosaic():
    tiles = {tile: read_bmp_rows(ASSETS / f"tile{tile}.bmp") for row in MOSAIC for tile in row}
    return [
        [pixel for tile in tile_row for pixel in tiles[tile][y]] for tile_row in MOSAIC for y in range(TILE)
    ]


def scaled(rows, size):
    """Nearest neighbour, sampling at pixel centres, in integers so every run picks the same."""
    source = len(rows)
    pick = [(2 * i + 1) * source // (2 * size) for i in range(size)]
    return [[rows[y][x] for x in pick] for y in pick]


def raw_scanlines(rows):
    return b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)


def png(rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)  # 8-bit RGB
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw_scanlines(rows), 9))
        + chunk(b"IEND", b"")
    )


def png_scanlines(data):
    """The decoded scanlines of a PNG written by png()."""
    position, idat = 8, b""
    while position < len(data):
        length = struct.unpack(">I", data[position : position + 4])[0]
        kind = data[position + 4 : position + 8]
        if kind == b"IDAT":
            idat += data[position + 8 : position + 8 + length]
        position += 12 + length
    return zlib.decompress(idat)


def icon_path(size):
    return HERE / "icons" / f"tilemap-editor-{size}.png"


def main(argv):
    picture = mosaic()
    stale = []
    for size in SIZES:
        rows = scaled(picture, size)
        if "--check" in argv:
            path = icon_path(size)
            if not path.exists() or png_scanlines(path.read_bytes()) != raw_scanlines(rows):
                stale.append(str(path))
        else:
            icon_path(size).write_bytes(png(rows))
    if stale:
        print("out of date, remake with desktop/make-icons.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
