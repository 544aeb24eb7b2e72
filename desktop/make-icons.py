#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the program's icons from the tile pictures: a 2 x 2 mosaic (house, boat, road, water)
scaled with nearest neighbour to 48, 64 and 128 pixels, written as PNG into desktop/icons/, and
the same mosaic as a scalable SVG, one square per mosaic pixel.
With --ico FILE it writes the Windows program's icon file instead (the build makes it).
With --check it writes nothing and fails if the committed icons show other pixels: the PNGs are
decoded and compared pixel by pixel, so any encoder's copy of the same picture passes."""

import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
ASSETS = HERE.parent / "assets"
MOSAIC = [[2, 8], [3, 7]]
SIZES = [48, 64, 128]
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


def png(rows, alpha=False):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    if alpha:
        rows = [[pixel + (255,) for pixel in row] for row in rows]
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6 if alpha else 2, 0, 0, 0)  # 8-bit RGB(A)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw_scanlines(rows), 9))
        + chunk(b"IEND", b"")
    )


# What Windows asks for at 100 % to 250 % (small icons 16 to 40, large 32 to 64, Explorer's
# largest view 256).
ICO_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
# Sizes from this one up are stored as PNG, as Windows since Vista reads them: a 256-pixel DIB
# would take 256 KiB.
ICO_PNG_FROM = 256


def ico(picture):
    """A Windows icon file of the mosaic: one opaque 32-bit image per size of ICO_SIZES."""
    images = []
    for size in ICO_SIZES:
        rows = scaled(picture, size)
        if size >= ICO_PNG_FROM:
            images.append(png(rows, alpha=True))
            continue
        # A DIB of twice the height: the colour rows bottom first, then an AND mask that hides nothing.
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
        colour = b"".join(bytes(c for r, g, b in row for c in (b, g, r, 255)) for row in reversed(rows))
        mask = bytes((size + 31) // 32 * 4 * size)
        images.append(header + colour + mask)
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(ICO_SIZES, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


class NotDecodable(ValueError):
    pass


def _unfilter(kind, line, previous, step):
    """One PNG scanline without its filter (PNG specification, section 9)."""
    out = bytearray(line)
    for i in range(len(out)):
        left = out[i - step] if i >= step else 0
        up = previous[i]
        corner = previous[i - step] if i >= step else 0
        if kind == 1:
            out[i] = (out[i] + left) & 0xFF
        elif kind == 2:
            out[i] = (out[i] + up) & 0xFF
        elif kind == 3:
            out[i] = (out[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            estimate = left + up - corner
            near = min((abs(estimate - left), 0), (abs(estimate - up), 1), (abs(estimate - corner), 2))[1]
            out[i] = (out[i] + (left, up, corner)[near]) & 0xFF
        elif kind != 0:
            raise NotDecodable(f"filter type {kind}")
    return out


def decode_png(data):
    """Rows of (r, g, b, a) of an 8-bit, non-interlaced PNG of any colour type."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise NotDecodable("no PNG signature")
    position, idat, palette, alpha = 8, b"", [], b""
    while position < len(data):
        length = struct.unpack(">I", data[position : position + 4])[0]
        kind, body = data[position + 4 : position + 8], data[position + 8 : position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or interlace or channels is None:
        raise NotDecodable(f"bit depth {depth}, colour type {colour}, interlace {interlace}")
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = _unfilter(raw[start], raw[start + 1 : start + 1 + stride], previous, channels)
        previous = line
        pixels = [tuple(line[x : x + channels]) for x in range(0, stride, channels)]
        if colour == 0:
            pixels = [(g, g, g, 255) for (g,) in pixels]
        elif colour == 4:
            pixels = [(g, g, g, a) for g, a in pixels]
        elif colour == 2:
            pixels = [p + (255,) for p in pixels]
        elif colour == 3:
            pixels = [palette[i] + ((alpha[i],) if i < len(alpha) else (255,)) for (i,) in pixels]
        rows.append(pixels)
    return rows


def shows(path, rows):
    """Whether the PNG at path holds exactly these opaque pixels."""
    try:
        decoded = decode_png(path.read_bytes())
    except (OSError, NotDecodable, zlib.error, struct.error, IndexError, UnboundLocalError):
        return False
    return decoded == [[pixel + (255,) for pixel in row] for row in rows]


def svg(rows):
    """The picture as squares of one mosaic pixel each, one path per colour, a row's runs of one
    colour joined; crisp edges, so it scales like the pixel art it is."""
    runs = {}
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            end = x
            while end < len(row) and row[end] == row[x]:
                end += 1
            runs.setdefault(row[x], []).append(f"M{x} {y}h{end - x}v1h-{end - x}z")
            x = end
    size = len(rows)
    paths = "".join(
        f'<path fill="#{r:02x}{g:02x}{b:02x}" d="{"".join(parts)}"/>\n' for (r, g, b), parts in sorted(runs.items())
    )
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 {size} {size}" '
        f'shape-rendering="crispEdges">\n{paths}</svg>\n'
    )


def icon_path(size, folder=HERE / "icons"):
    return folder / f"tilemap-editor-{size}.png"


def svg_path(folder=HERE / "icons"):
    return folder / "tilemap-editor.svg"


def stale_icons(folder=HERE / "icons"):
    """The icons in folder that do not show the current mosaic."""
    picture = mosaic()
    stale = [str(icon_path(size, folder)) for size in SIZES if not shows(icon_path(size, folder), scaled(picture, size))]
    svg_file = svg_path(folder)
    if not svg_file.exists() or svg_file.read_text(encoding="utf-8") != svg(picture):
        stale.append(str(svg_file))
    return stale


def main(argv):
    if argv[:1] == ["--ico"] and len(argv) == 2:
        Path(argv[1]).write_bytes(ico(mosaic()))
        return 0
    if "--check" not in argv:
        picture = mosaic()
        for size in SIZES:
            icon_path(size).write_bytes(png(scaled(picture, size)))
        svg_path().write_text(svg(picture), encoding="utf-8")
        return 0
    stale = stale_icons()
    if stale:
        print("out of date, remake with desktop/make-icons.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
