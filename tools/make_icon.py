#!/usr/bin/env python3
"""Draws Tarnwick's icon, a yellow folder with a green arrow pointing into it, as a Windows
.ico file with a 32x32 and a 16x16 image in 16 colours (the standard VGA palette).

Usage: make_icon.py OUTPUT.ico
"""
import struct
import sys

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREEN, OLIVE, LIME, YELLOW = 0, 2, 3, 10, 11
TRANSPARENT = None


def draw(size):
    """Returns rows of palette indices (or None for transparent), top row first."""
    pixels = [[TRANSPARENT] * size for _ in range(size)]
    s = size / 32.0

    def fill(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                pixels[y][x] = colour

    # The folder: tab, back and front with a dark outline.
    fill(2, 12, 14, 16, BLACK)
    fill(3, 13, 13, 16, OLIVE)
    fill(2, 15, 30, 30, BLACK)
    fill(3, 16, 29, 29, OLIVE)
    fill(3, 18, 29, 29, YELLOW)
    # The arrow: a shaft and a head pointing down into the folder.
    fill(13, 1, 19, 12, BLACK)
    fill(14, 2, 18, 12, LIME)
    for row in range(8):
        y = 11 + row
        half = 7 - row
        fill(16 - half - 1, y, 16 + half + 1, y + 1, BLACK)
        if half > 0:
            fill(16 - half, y, 16 + half, y + 1, GREEN if row > 4 else LIME)
    return pixels


def image(size):
    pixels = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor = b""
    for row in reversed(pixels):
        nibbles = [0 if p is None else p for p in row]
        xor += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor += b"\0" * ((4 - (size // 2) % 4) % 4)
    mask = b""
    row_bytes = ((size + 31) // 32) * 4
    for row in reversed(pixels):
        bits = 0
        for x, p in enumerate(row):
            if p is None:
                bits |= 1 << (row_bytes * 8 - 1 - x)
        mask += bits.to_bytes(row_bytes, "big")
    return header + palette + xor + mask


def main():
    images = [(32, image(32)), (16, image(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as target:
        target.write(out)


if __name__ == "__main__":
    main()
