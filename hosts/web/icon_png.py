#!/usr/bin/env python3
"""The page's icons: runs the icon program (tools/icon_text.cpp, built for
node) and writes its picture as PNG files, each a whole multiple of the
64-pixel picture, its pixels kept sharp.

    icon_png.py NODE ICON_JS OUT_FOLDER SIZE..."""

import os
import struct
import subprocess
import sys
import zlib


def picture(node, icon_js):
    words = subprocess.run([node, icon_js], capture_output=True, text=True,
                           check=True).stdout.split()
    if words[0] != "P3" or words[3] != "255":
        raise SystemExit(f"icon_png: not a P3 picture from {icon_js}")
    width, height = int(words[1]), int(words[2])
    values = bytes(int(word) for word in words[4:])
    if len(values) != width * height * 3:
        raise SystemExit(f"icon_png: {len(values)} values for {width}x{height}")
    return width, height, [values[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width, height, rows, scale):
    raw = bytearray()
    for row in rows:
        wide = b"".join(row[x:x + 3] * scale for x in range(0, len(row), 3))
        raw += (b"\0" + wide) * scale
    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    node, icon_js, out, *sizes = sys.argv[1:]
    width, height, rows = picture(node, icon_js)
    for size in map(int, sizes):
        if size % width:
            raise SystemExit(f"icon_png: {size} is no multiple of {width}")
        with open(os.path.join(out, f"vyx-{size}.png"), "wb") as f:
            f.write(png(width, height, rows, size // width))
    return 0


if __name__ == "__main__":
    sys.exit(main())
