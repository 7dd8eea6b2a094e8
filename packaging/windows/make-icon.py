#!/usr/bin/env python3
"""Makes a Windows icon file (.ico) of the program's PNG pictures, with nothing but
Python's own modules: each picture up to 48 pixels as a 32-bit bitmap with its mask
(what every Windows and every resource tool reads), larger ones as the PNG itself
(Windows Vista and later). The output depends on the pictures alone.

    make-icon.py OUT.ico IN16.png IN32.png ...
"""
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGB(A), grey or palette PNG
    without interlacing."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    header = dict(chunks)[b"IHDR"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if interlace:
        sys.exit(f"{path}: interlaced PNGs are not read")
    palette = dict(chunks).get(b"PLTE", b"")
    alpha = dict(chunks).get(b"tRNS", b"")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                line[i] = (line[i] + near) & 0xFF
        previous = line
        samples = []
        if depth < 8:
            for byte in line:
                for shift in range(8 - depth, -1, -depth):
                    samples.append((byte >> shift) & ((1 << depth) - 1))
        elif depth == 8:
            samples = list(line)
        else:
            sys.exit(f"{path}: {depth}-bit samples are not read")
        row = []
        for x in range(width):
            if colour == 3:
                index = samples[x]
                r, g, b = palette[3 * index:3 * index + 3]
                a = alpha[index] if index < len(alpha) else 255
            elif colour == 6:
                r, g, b, a = samples[4 * x:4 * x + 4]
            elif colour == 2:
                r, g, b = samples[3 * x:3 * x + 3]
                a = 255
            elif colour == 4:
                r = g = b = samples[2 * x]
                a = samples[2 * x + 1]
            else:
                r = g = b = samples[x]
                a = 255
            row.append((r, g, b, a))
        rows.append(row)
    return width, height, rows, data


def bitmap_entry(width, height, rows):
    """A 32-bit BGRA bitmap, bottom row first, and its AND mask, as an icon holds them."""
    mask_stride = ((width + 31) // 32) * 4
    pixels, mask = bytearray(), bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    entries = []
    for path in sys.argv[2:]:
        width, height, rows, png = read_png(path)
        image = png if width > 48 else bitmap_entry(width, height, rows)
        entries.append((width, height, image))
    entries.sort(key=lambda entry: entry[0])
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for width, height, image in entries:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image),
                           offset)
        offset += len(image)
    for _, _, image in entries:
        out += image
    open(sys.argv[1], "wb").write(out)


main()
