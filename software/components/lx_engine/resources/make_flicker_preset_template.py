#!/usr/bin/env python3
"""Writes images/flicker_preset_template.png, the picture the flicker presets' preview
maps through their gradient: 64 x 64 greys, white along the top row, darkening to nearly
black at the bottom, with vertical streaks of lighter and darker columns (flames).

The picture is drawn from fixed numbers, so running this again gives the same bytes.
Only the Python standard library is used. Run from anywhere:
    python3 make_flicker_preset_template.py
"""

import os
import struct
import zlib

SIZE = 64

# Average level of a row, interpolated linearly between these (row, level) points.
ROW_LEVELS = [(0, 255.0), (24, 150.0), (48, 56.0), (60, 7.0), (63, 2.0)]


def row_level(y):
    for (y0, l0), (y1, l1) in zip(ROW_LEVELS, ROW_LEVELS[1:]):
        if y0 <= y <= y1:
            return l0 + (l1 - l0) * (y - y0) / (y1 - y0)
    return ROW_LEVELS[-1][1]


def column_streaks():
    """One offset per column in -1..1 with mean 0: a fixed random walk, smoothed."""
    state = 12345
    raw = []
    for _ in range(SIZE):
        state = (state * 48271) % 2147483647
        raw.append(state / 2147483647.0 * 2.0 - 1.0)
    smoothed = [(raw[(x - 1) % SIZE] + 2.0 * raw[x] + raw[(x + 1) % SIZE]) / 4.0 for x in range(SIZE)]
    mean = sum(smoothed) / SIZE
    centred = [s - mean for s in smoothed]
    largest = max(abs(s) for s in centred)
    return [s / largest for s in centred]


def pixels():
    streaks = column_streaks()
    rows = []
    for y in range(SIZE):
        base = row_level(y)
        # The streaks fade out toward white and black so that neither end clips and
        # every row keeps its average.
        amplitude = 0.6 * min(base, 255.0 - base)
        rows.append([max(0, min(255, int(round(base + amplitude * streaks[x])))) for x in range(SIZE)])
    return rows


def png_chunk(kind, data):
    chunk = kind + data
    return struct.pack(">I", len(data)) + chunk + struct.pack(">I", zlib.crc32(chunk) & 0xFFFFFFFF)


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(v for level in row for v in (level, level, level)) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "images", "flicker_preset_template.png")
    rows = pixels()
    write_png(target, rows)
    for y in (0, 24, 48, 60, 63):
        print("row %2d average %.1f" % (y, sum(rows[y]) / SIZE))
