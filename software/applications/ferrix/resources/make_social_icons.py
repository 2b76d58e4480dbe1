#!/usr/bin/env python3
"""Draws the social-network buttons of the About page (icons/third_party/*.png).

Plain marks in each network's colour, drawn with 4x4 supersampling and written as RGBA PNG
files without any library beyond the standard one. Run from this folder."""

import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4


def rounded_square(x, y, margin, radius):
    lo, hi = margin, SIZE - margin
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def rect(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def ring(x, y, cx, cy, outer, inner):
    d = math.hypot(x - cx, y - cy)
    return inner <= d <= outer


def disc(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) <= r


WHITE = (255, 255, 255)


def facebook(x, y):
    if not rounded_square(x, y, 2, 12):
        return None
    # The letter f: a stem with a rounded top bow and a cross bar.
    if rect(x, y, 30, 22, 38, 62) or rect(x, y, 23, 30, 45, 37) or (ring(x, y, 46, 22, 16, 8) and x <= 46 and y <= 22):
        return WHITE
    return (24, 119, 242)


def instagram(x, y):
    if not rounded_square(x, y, 2, 14):
        return None
    outline = rounded_square(x, y, 12, 11) and not rounded_square(x, y, 17, 7)
    if outline or ring(x, y, 32, 32, 11, 6.5) or disc(x, y, 43.5, 20.5, 3):
        return WHITE
    # From purple at the top right to orange at the bottom left.
    t = min(max((x - y + SIZE) / (2 * SIZE), 0), 1)
    return (int(253 - 122 * t), int(150 - 120 * t), int(60 + 120 * t))


def linked_in(x, y):
    if not rounded_square(x, y, 2, 10):
        return None
    if disc(x, y, 20, 18, 5) or rect(x, y, 15, 27, 25, 50):
        return WHITE
    # The n: a stem and an arch.
    if rect(x, y, 30, 27, 39, 50) or rect(x, y, 44, 36, 52, 50) or (ring(x, y, 42, 38, 10, 3) and y <= 38):
        return WHITE
    return (10, 102, 194)


def twitter(x, y):
    if not disc(x, y, 32, 32, 30):
        return None
    # A bird's round body, head and tail feather.
    body = disc(x, y, 30, 36, 12) and not disc(x, y, 22, 25, 10)
    head = disc(x, y, 40, 25, 7)
    beak = y >= 19 and y <= 24 and x >= 44 and x <= 52 - (y - 19)
    tail = rect(x, y, 14, 38, 24, 42)
    if body or head or beak or tail:
        return WHITE
    return (29, 155, 240)


def render(shape):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            n = SAMPLES * SAMPLES
            covered = acc[3] // 255
            if covered:
                row += bytes([acc[0] // covered, acc[1] // covered, acc[2] // covered, acc[3] // n])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    folder = os.path.join("icons", "third_party")
    os.makedirs(folder, exist_ok=True)
    for name, shape in (("facebook", facebook), ("instagram", instagram), ("linked_in", linked_in), ("twitter", twitter)):
        write_png(os.path.join(folder, name + ".png"), render(shape))


if __name__ == "__main__":
    main()
