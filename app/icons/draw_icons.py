#!/usr/bin/env python3
"""Draws Plavun's icon, a fishing float riding on water, as 16-colour PNGs.

Run once after changing the picture: python3 draw_icons.py (writes plavun16.png and
plavun32.png next to this script). Uses the standard library only.
"""
import os
import struct
import zlib

# The 16 colours of the classic Windows palette; index 0 also stands for "transparent".
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, NAVY, SILVER, GREY, RED, BLUE, AQUA, WHITE = 0, 1, 4, 7, 8, 9, 12, 14, 15
TRANSPARENT = 3  # olive, never drawn: the transparent colour


def colour_at(x, y):
    """The colour at a point of the unit square (0,0 top left), and whether the point
    is on the float's body."""
    cx = 0.5
    water = 0.70 + 0.03 * (1 if int(x * 8) % 2 else -1)
    # The float: an egg-shaped body, red above the black band, white below it.
    top, band, bottom = 0.22, 0.50, 0.82
    if top <= y <= bottom:
        t = (y - top) / (bottom - top)
        half = 0.27 * (1 - (2 * t - 1) ** 2) ** 0.5 + 0.02
        if abs(x - cx) <= half:
            if abs(y - band) < 0.035:
                return BLACK, True
            edge = x - cx > half * 0.55
            if y < band:
                shine = -half * 0.7 < x - cx < -half * 0.35 and y < band - 0.12
                return (WHITE if shine else (MAROON if edge else RED)), True
            return (SILVER if edge else WHITE), True
    # The antenna on top.
    if 0.04 <= y < top + 0.02 and abs(x - cx) <= 0.04:
        return BLACK, False
    if y >= water:
        return (NAVY if y > 0.86 else (AQUA if y < water + 0.05 else BLUE)), False
    return TRANSPARENT, False


def render(size):
    cells = [[colour_at((i + 0.5) / size, (j + 0.5) / size) for i in range(size)]
             for j in range(size)]

    def body(i, j):
        return 0 <= i < size and 0 <= j < size and cells[j][i][1]

    # A grey outline keeps the white and red of the float apart from any background.
    return [[GREY if not cells[j][i][1] and cells[j][i][0] != BLACK
             and (body(i - 1, j) or body(i + 1, j) or body(i, j - 1) or body(i, j + 1))
             else cells[j][i][0] for i in range(size)] for j in range(size)]


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b""
    for row in rows:
        packed = bytes((row[i] << 4) | (row[i + 1] if i + 1 < width else 0)
                       for i in range(0, width, 2))
        raw += b"\0" + packed

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    alpha = bytes(0 if i == TRANSPARENT else 255 for i in range(16))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
            + chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
            + chunk(b"tRNS", alpha)
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


here = os.path.dirname(os.path.abspath(__file__))
for size in (16, 32):
    with open(os.path.join(here, "plavun%d.png" % size), "wb") as f:
        f.write(png(render(size)))
