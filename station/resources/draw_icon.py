#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws tuner-test's icon, tuner-test.png (32x32, RGBA), into this folder or OUT_DIR:

    python3 draw_icon.py [OUT_DIR]

A selector's tin can with its coaxial socket, and over it the green tick of a passed unit.
Only the standard library (zlib, struct), so every machine draws the same bytes. Edges are
smoothed by drawing at 8 times the size and averaging.
"""

import os
import struct
import sys
import zlib

SIZE = 32
SUB = 8

TIN = (176, 184, 192)
TIN_EDGE = (96, 104, 112)
SOCKET = (214, 170, 60)
HOLE = (60, 60, 60)
TICK = (28, 150, 48)
TICK_EDGE = (255, 255, 255)


def inside_box(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2


def colour_at(x, y):
    """The colour at a point of the 32x32 picture, or None for transparent."""
    tick = [(9.0, 19.0, 15.0, 26.0), (15.0, 26.0, 28.0, 9.0)]
    if any(near_segment(x, y, *s, 4.5) for s in tick):
        return TICK
    if any(near_segment(x, y, *s, 7.0) for s in tick):
        return TICK_EDGE
    # The coaxial socket on the can's left side.
    if (x - 5.5) ** 2 + (y - 12) ** 2 <= 1.2 ** 2:
        return HOLE
    if (x - 5.5) ** 2 + (y - 12) ** 2 <= 3.2 ** 2:
        return SOCKET
    if inside_box(x, y, 2, 5, 28, 27):
        if inside_box(x, y, 3.2, 6.2, 26.8, 25.8):
            return TIN
        return TIN_EDGE
    return None


def pixels():
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    c = colour_at(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // (SUB * SUB)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows):
    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(out, "tuner-test.png"), "wb") as f:
        f.write(png(pixels()))


if __name__ == "__main__":
    main()
