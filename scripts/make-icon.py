#!/usr/bin/env python3
"""Writes res/pathmend.ico: icon 128, a 32x32 and a 16x16 image in 16 colours (4 bits a pixel).

The picture is a yellow folder with the white box and blue bent arrow of a shortcut on it: the
program mends the targets of the shortcuts in a folder. Both images are drawn from the same few
shapes at their own size, in the standard 16-colour palette that every Windows display has, so
the Windows build can take the file into its resources unchanged and the Qt host reads it with
its own ICO reader. Run it again only to change the picture; the file is kept in the repository.
"""
import struct
import sys
from pathlib import Path

# The 16 colours of the standard palette, as (blue, green, red, 0) for the BMP colour table.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_YELLOW, BLUE, YELLOW, WHITE, CLEAR = 0, 3, 12, 11, 15, None


def draw(size):
    """Returns rows top to bottom of palette indices, None for transparent."""
    s = size / 32.0
    px = [[CLEAR] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                px[y][x] = colour

    def outline(x0, y0, x1, y1):
        a, b, c, d = int(x0 * s), int(y0 * s), int(x1 * s) - 1, int(y1 * s) - 1
        for x in range(a, c + 1):
            px[b][x] = px[d][x] = BLACK
        for y in range(b, d + 1):
            px[y][a] = px[y][c] = BLACK

    # Folder: tab, then body.
    rect(2, 6, 14, 10, DARK_YELLOW)
    outline(2, 6, 14, 10)
    rect(2, 9, 30, 28, YELLOW)
    outline(2, 9, 30, 28)
    # Shortcut box in the lower left corner.
    rect(4, 16, 16, 28, WHITE)
    outline(4, 16, 16, 28)
    # Bent arrow: up from the bottom of the box, then right, with its head pointing up-right.
    rect(7, 20, 9, 26, BLUE)
    rect(7, 20, 13, 22, BLUE)
    rect(11, 18, 13, 24, BLUE)
    rect(10, 19, 14, 20, BLUE)
    return px


def bmp(size):
    rows = draw(size)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(rows):  # BMP rows run bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, colour in enumerate(row):
            value = 0 if colour is None else colour
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
            if colour is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + table + bytes(xor) + bytes(mask)


def ico(sizes):
    images = [bmp(n) for n in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


if __name__ == "__main__":
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res" / "pathmend.ico"
    target.write_bytes(ico([32, 16]))
    print(f"wrote {target}")
