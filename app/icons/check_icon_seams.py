#!/usr/bin/env python3
"""Renders a scalable icon at the sizes desktops draw it and fails when a hairline seam
shows: a pixel inside the shape that the background shows through. Two shapes that
only abut leave a line of them where their shared edge falls inside pixels, as each
covers part of such a pixel and the background shows through the rest; shapes that
overlap, or one shape, leave none. Inside the shape means well inside it in the same
drawing rendered without antialiasing, where abutting shapes leave no gap.

Usage: check_icon_seams.py [--rsvg-convert PROGRAM] [--sizes 16,24,...] ICON.svg
Renders with rsvg-convert (librsvg2-bin) into a temporary folder it removes again;
exits 77 (skipped) when rsvg-convert is not there. Uses the standard library only.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# Sizes from the smallest hicolor size to twice the largest shipped one, with sizes at
# which no edge of the 256-unit drawing falls on a pixel boundary.
SIZES = (16, 20, 22, 24, 32, 36, 40, 48, 64, 72, 96, 100, 128, 150, 192, 256, 300, 512)
# How much less than opaque a seam pixel is at the least (of 255); rounding in the
# renderer stays below it.
TOLERANCE = 3
# How far from the shape's outer edge a pixel is checked: the edge's own antialiasing
# stays nearer.
MARGIN = 2
SKIP = 77


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG (as rsvg-convert writes) as rows of alpha
    values, 255 for an opaque RGB picture."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB(A) PNGs without interlacing" % path)
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for j in range(height):
        start = j * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + best) & 255
        rows.append([line[i + 3] if channels == 4 else 255 for i in range(0, stride, channels)])
        previous = line
    return rows


def seams(alpha, crisp):
    """The pixels of the seams in a picture, given as rows of alpha values with the same
    picture rendered without antialiasing: lines of pixels well inside the shape (at
    least MARGIN pixels from any pixel outside it in the rendering without
    antialiasing) that are less than opaque. A single such pixel is where the edges of
    two overlapping shapes cross inside it: the renderer composites each shape's
    coverage of the pixel on its own, which leaves a few percent of the background
    (up to 6 % here), and no line."""
    height, width = len(alpha), len(alpha[0])
    thin = set()
    for j in range(MARGIN, height - MARGIN):
        for i in range(MARGIN, width - MARGIN):
            if alpha[j][i] >= 255 - TOLERANCE:
                continue
            if all(crisp[y][x] == 255 for y in range(j - MARGIN, j + MARGIN + 1)
                   for x in range(i - MARGIN, i + MARGIN + 1)):
                thin.add((i, j))
    return {(i, j) for i, j in thin
            if any((i + di, j + dj) in thin for di in (-1, 0, 1) for dj in (-1, 0, 1)
                   if di or dj)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rsvg-convert", default="")
    parser.add_argument("--sizes", default=",".join(str(s) for s in SIZES))
    parser.add_argument("icon")
    args = parser.parse_args()
    program = args.rsvg_convert or shutil.which("rsvg-convert")
    if not program or not os.path.exists(program):
        print("rsvg-convert is not installed (librsvg2-bin); the icon is not checked")
        return SKIP
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        # The same drawing without antialiasing shows where the shape is: every pixel
        # whose centre some shape covers is opaque there.
        crisp = os.path.join(scratch, "crisp.svg")
        with open(args.icon, encoding="utf-8") as f:
            drawing = f.read()
        with open(crisp, "w", encoding="utf-8") as f:
            f.write(drawing.replace("<svg ", '<svg shape-rendering="crispEdges" ', 1))
        for size in (int(s) for s in args.sizes.split(",")):
            out = os.path.join(scratch, "icon-%d.png" % size)
            subprocess.run([program, "-w", str(size), "-h", str(size), "-o", out, args.icon],
                           check=True)
            crisp_out = os.path.join(scratch, "crisp-%d.png" % size)
            subprocess.run([program, "-w", str(size), "-h", str(size), "-o", crisp_out, crisp],
                           check=True)
            found = seams(read_png(out), read_png(crisp_out))
            if found:
                failures += 1
                sample = ", ".join("%d,%d" % p for p in sorted(found)[:8])
                print("%d px: %d pixels of seams (at %s%s)"
                      % (size, len(found), sample, ", ..." if len(found) > 8 else ""))
    if failures:
        print("%s shows seams where shapes abut at %d of the sizes" % (args.icon, failures))
        return 1
    print("%s: no seams at %s px" % (args.icon, args.sizes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
