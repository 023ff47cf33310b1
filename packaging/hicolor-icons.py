#!/usr/bin/env python3
"""Writes icon 128 for the hicolor theme: PNGs and a scalable SVG, read from res/pathmend.ico.

The ICO stays the one source of the picture, so this reads its two 16-colour images (32x32 and
16x16, 4 bits a pixel, with the AND mask for transparency) rather than drawing anything again.
16 and 32 are the images themselves; 64, 128 and 256 are the 32x32 image with each pixel made
a square of 2, 4 or 8, which keeps the hard edges a 16-colour icon is drawn for (smoothing would
only blur them). The SVG is that same 32x32 grid as rectangles, one per run of equal pixels in
a row, so it is the picture exactly at any size. No 48: it is no whole multiple of either image,
and desktops scale the SVG for it. Only the standard library.
Usage: packaging/hicolor-icons.py res/pathmend.ico OUT_DIR
(writes OUT_DIR/<N>x<N>/apps/pathmend.png and OUT_DIR/scalable/apps/pathmend.svg)
"""
import importlib.util
import struct
import sys
import zlib
from pathlib import Path

# The PNG chunk writer of the screenshot converter (its file name is no module name).
_spec = importlib.util.spec_from_file_location(
    "bmp_to_png", Path(__file__).resolve().parent.parent / "scripts" / "bmp-to-png.py")
_bmp_to_png = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_bmp_to_png)
chunk = _bmp_to_png.chunk

SCALES = {16: [1], 32: [1, 2, 4, 8]}


def read_ico(path):
    """Returns {size: rows top to bottom of (r, g, b, a) tuples} for every image in the file."""
    data = Path(path).read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise SystemExit(f"{path}: not an icon file")
    images = {}
    for i in range(count):
        _w, _h, _colours, _r, _planes, _bits, _size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size, pixels = read_dib(data, offset, path)
        images[size] = pixels
    return images


def read_dib(data, offset, path):
    header, width, height2, _planes, bits, compression = struct.unpack_from("<IiiHHI", data, offset)
    if bits != 4 or compression != 0 or height2 != 2 * width:
        raise SystemExit(f"{path}: only square 16-colour uncompressed images are read")
    palette = [struct.unpack_from("<BBBB", data, offset + header + 4 * c) for c in range(16)]
    xor_at = offset + header + 4 * 16
    xor_stride = (width * 4 + 31) // 32 * 4
    and_at = xor_at + xor_stride * width
    and_stride = (width + 31) // 32 * 4
    rows = []
    for y in range(width):
        src = width - 1 - y  # rows are stored bottom-up
        row = []
        for x in range(width):
            byte = data[xor_at + src * xor_stride + x // 2]
            index = byte >> 4 if x % 2 == 0 else byte & 0x0F
            clear = data[and_at + src * and_stride + x // 8] & (0x80 >> (x % 8))
            b, g, r, _ = palette[index]
            row.append((r, g, b, 0 if clear else 255))
        rows.append(row)
    return width, rows


def png(rows, factor):
    size = len(rows) * factor
    raw = bytearray()
    for row in rows:
        line = b"\x00" + b"".join(bytes(p) * factor for p in row)
        raw += line * factor
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def svg(rows):
    size = len(rows)
    rects = []
    for y, row in enumerate(rows):
        x = 0
        while x < size:
            end = x
            while end < size and row[end] == row[x]:
                end += 1
            r, g, b, a = row[x]
            if a:
                rects.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" fill="#{r:02x}{g:02x}{b:02x}"/>')
            x = end
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">\n'
            + "\n".join(rects) + "\n</svg>\n")


def write(path, content):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(content)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit("usage: hicolor-icons.py pathmend.ico OUT_DIR")
    images = read_ico(sys.argv[1])
    out = Path(sys.argv[2])
    for base, factors in SCALES.items():
        if base not in images:
            raise SystemExit(f"{sys.argv[1]}: no {base}x{base} image")
        for factor in factors:
            n = base * factor
            write(out / f"{n}x{n}" / "apps" / "pathmend.png", png(images[base], factor))
    write(out / "scalable" / "apps" / "pathmend.svg", svg(images[32]).encode())
