#!/usr/bin/env python3
"""Draws Plavun's icon, a fishing float riding on water, in the colours of the classic
16-colour palette: plavun16.png and plavun32.png pixel by pixel as 16-colour PNGs, the
larger sizes (48, 64, 128, 256) smoothed from the same picture, and plavun.svg, the
same shapes as a scalable drawing for the hicolor theme.

Run once after changing the picture: python3 draw_icons.py (writes the files next to
this script). Uses the standard library only.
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


# The picture's geometry, in the unit square (0,0 top left).
CX = 0.5
TOP, BAND, BOTTOM = 0.22, 0.50, 0.82
BAND_HALF = 0.035
SHINE_END = BAND - 0.12
ANTENNA = (0.04, TOP + 0.02, 0.04)  # top, bottom, half width
WATER, WAVE, WAVES = 0.70, 0.03, 8
FOAM, DEEP = 0.05, 0.86


def half_width(y):
    """Half the float's width at height y (TOP <= y <= BOTTOM): an ellipse, widened."""
    t = (y - TOP) / (BOTTOM - TOP)
    return 0.27 * max(0.0, 1 - (2 * t - 1) ** 2) ** 0.5 + 0.02


def colour_at(x, y):
    """The colour at a point of the unit square (0,0 top left), and whether the point
    is on the float's body."""
    water = WATER + WAVE * (1 if int(x * WAVES) % 2 else -1)
    # The float: an egg-shaped body, red above the black band, white below it.
    if TOP <= y <= BOTTOM:
        half = half_width(y)
        if abs(x - CX) <= half:
            if abs(y - BAND) < BAND_HALF:
                return BLACK, True
            edge = x - CX > half * 0.55
            if y < BAND:
                shine = -half * 0.7 < x - CX < -half * 0.35 and y < SHINE_END
                return (WHITE if shine else (MAROON if edge else RED)), True
            return (SILVER if edge else WHITE), True
    # The antenna on top.
    if ANTENNA[0] <= y < ANTENNA[1] and abs(x - CX) <= ANTENNA[2]:
        return BLACK, False
    if y >= water:
        return (NAVY if y > DEEP else (AQUA if y < water + FOAM else BLUE)), False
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


# The grey outline of the smoothed and the scalable icons, as wide as one pixel of the
# 32-pixel icon.
OUTLINE = 1 / 32


def smooth_colour_at(x, y):
    """The colour at a point as RGBA, with the grey outline around the float's body."""
    index, on_body = colour_at(x, y)
    if not on_body and index != BLACK:
        near = any(colour_at(x + dx * OUTLINE, y + dy * OUTLINE)[1]
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1),
                                  (0.7, 0.7), (-0.7, 0.7), (0.7, -0.7), (-0.7, -0.7)))
        if near:
            index = GREY
    if index == TRANSPARENT:
        return (0, 0, 0, 0)
    return PALETTE[index] + (255,)


def render_smooth(size, samples=4):
    """Each pixel the average of samples x samples points, alpha-weighted."""
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            r = g = b = a = 0
            for sj in range(samples):
                for si in range(samples):
                    c = smooth_colour_at((i + (si + 0.5) / samples) / size,
                                         (j + (sj + 0.5) / samples) / size)
                    r += c[0] * c[3]
                    g += c[1] * c[3]
                    b += c[2] * c[3]
                    a += c[3]
            if a:
                row.append((round(r / a), round(g / a), round(b / a),
                            round(a / (samples * samples))))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png_rgba(rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def svg():
    """The same picture as a drawing on a 256-unit canvas."""
    scale = 256

    def pt(x, y):
        return "%.2f,%.2f" % (x * scale, y * scale)

    def colour(index):
        return "#%02x%02x%02x" % PALETTE[index]

    def slice_of_body(y0, y1, left, right, steps=48):
        """The part of the body between heights y0 and y1 and between the fractions
        left and right of its half width, as a polygon."""
        ys = [y0 + (y1 - y0) * k / steps for k in range(steps + 1)]
        points = [pt(CX + right * half_width(y), y) for y in ys]
        points += [pt(CX + left * half_width(y), y) for y in reversed(ys)]
        return points

    def polygon(points, index, extra=""):
        return '  <polygon points="%s" fill="%s"%s/>' % (" ".join(points), colour(index), extra)

    def rect(x0, y0, x1, y1, index):
        return polygon([pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)], index)

    # Every shape lies on the one it borders, never just beside it: where two shapes only
    # abut, a scaled rendering lets the background show through the pixels their shared
    # edge crosses (a hairline seam). So the water is three layers, each from its top
    # edge down to the bottom, and the body is painted whole before its parts.
    def water(depth):
        """The water below its wavy line lowered by depth, down to the bottom, as one
        polygon."""
        points = []
        for k in range(WAVES):
            level = WATER + WAVE * (1 if k % 2 else -1) + depth
            points += [pt(k / WAVES, level), pt((k + 1) / WAVES, level)]
        return points + [pt(1, 1), pt(0, 1)]

    shapes = [polygon(water(0), AQUA), polygon(water(FOAM), BLUE), rect(0, DEEP, 1, 1, NAVY)]
    body = slice_of_body(TOP, BOTTOM, -1, 1)
    shapes.append('  <polygon points="%s" fill="none" stroke="%s" stroke-width="%.2f" '
                  'stroke-linejoin="round"/>' % (" ".join(body), colour(GREY),
                                                 2 * OUTLINE * scale))
    shapes.append(rect(CX - ANTENNA[2], ANTENNA[0], CX + ANTENNA[2], ANTENNA[1], BLACK))
    upper, lower = BAND - BAND_HALF, BAND + BAND_HALF
    # White below the band, red above it down to the band's middle, the shaded right
    # side and the shine on those, and the band across both halves.
    shapes.append(polygon(body, WHITE))
    shapes.append(polygon(slice_of_body(TOP, BAND, -1, 1), RED))
    shapes.append(polygon(slice_of_body(TOP, BAND, 0.55, 1), MAROON))
    shapes.append(polygon(slice_of_body(TOP, SHINE_END, -0.7, -0.35), WHITE))
    shapes.append(polygon(slice_of_body(BAND, BOTTOM, 0.55, 1), SILVER))
    shapes.append(polygon(slice_of_body(upper, lower, -1, 1), BLACK))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
            'viewBox="0 0 256 256">\n'
            '  <title>Plavun</title>\n'
            + "\n".join(shapes) + "\n</svg>\n")


here = os.path.dirname(os.path.abspath(__file__))
for size in (16, 32):
    with open(os.path.join(here, "plavun%d.png" % size), "wb") as f:
        f.write(png(render(size)))
for size in (48, 64, 128, 256):
    with open(os.path.join(here, "plavun%d.png" % size), "wb") as f:
        f.write(png_rgba(render_smooth(size)))
with open(os.path.join(here, "plavun.svg"), "w", encoding="utf-8") as f:
    f.write(svg())
