#!/usr/bin/env python3
"""Draws the program's icon, a clock face on a blue tile, into kelvane.ico (48x48, 32x32 and 16x16).

Standard library only: each pixel is supersampled 4x4 and the images are stored as 32-bit BMP
entries with an AND mask, which every Windows version reads.  Run: python3 make_icon.py [out.ico]
"""

import math
import struct
import sys

SAMPLES = 4
TILE = (0x1F, 0x4E, 0x9A)  # RGB
RIM = (0x12, 0x2E, 0x5C)
FACE = (0xFF, 0xFF, 0xFF)
HANDS = (0x1A, 0x1A, 0x1A)
MARK = (0xD9, 0x3A, 0x2B)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def colour_at(x, y):
    """Colour (RGB) or None for transparent, at a point of the unit square (y grows downwards)."""
    # Rounded tile.
    corner = 0.18
    cx, cy = min(max(x, corner), 1 - corner), min(max(y, corner), 1 - corner)
    if math.hypot(x - cx, y - cy) > corner:
        return None
    edge = min(x, y, 1 - x, 1 - y)
    colour = RIM if edge < 0.05 else TILE
    r = math.hypot(x - 0.5, y - 0.5)
    if r < 0.37:
        colour = FACE
        # Hour hand towards ten, minute hand towards twelve, a red hub.
        if segment_distance(x, y, 0.5, 0.5, 0.5 - 0.17, 0.5 - 0.10) < 0.045:
            colour = HANDS
        if segment_distance(x, y, 0.5, 0.5, 0.5, 0.5 - 0.28) < 0.035:
            colour = HANDS
        if r < 0.06:
            colour = MARK
    elif r < 0.41:
        colour = RIM
    return colour


def render(size):
    """Rows of BGRA pixels, top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += c[i]
            alpha = covered * 255 // (SAMPLES * SAMPLES)
            if covered:
                r, g, b = (round(t / covered) for t in total)
            else:
                r = g = b = 0
            row.append((b, g, r, alpha))
        rows.append(row)
    return rows


def bmp_entry(size):
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(v for px in row for v in px) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "kelvane.ico"
    sizes = (48, 32, 16)
    images = [bmp_entry(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main()
