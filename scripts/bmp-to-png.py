#!/usr/bin/env python3
"""Converts an uncompressed 24- or 32-bit BMP (what pathmend-screenshot.exe writes) to a PNG.

Only the standard library: the PNG is written by hand (signature, IHDR, one zlib-compressed
IDAT of filter-0 rows, IEND, each chunk with its CRC-32), since no image module is assumed.
Usage: scripts/bmp-to-png.py in.bmp out.png
"""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise SystemExit(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (24, 32) or compression != 0:
        raise SystemExit(f"{path}: only uncompressed 24- and 32-bit BMPs are read")
    step = bits // 8
    row_bytes = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        # A positive height stores the bottom row first.
        src = y if height < 0 else abs(height) - 1 - y
        start = offset + src * row_bytes
        row = data[start:start + width * step]
        rgb = bytearray(width * 3)
        rgb[0::3] = row[2::step]
        rgb[1::3] = row[1::step]
        rgb[2::3] = row[0::step]
        rows.append(bytes(rgb))
    return width, abs(height), rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit("usage: bmp-to-png.py in.bmp out.png")
    write_png(sys.argv[2], *read_bmp(sys.argv[1]))
