#!/usr/bin/env python3
"""Draws the play scene's small UI sprites (task row marks, button, panel, power bar) as PNG files
under assets/sprites/. Only the standard library is used, so the output is the same everywhere.

    scripts/make_sprites.py [--out DIR] [--check]
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import emit, parser  # noqa: E402

SIZE = 32


def png_bytes(width, height, pixel):
    """A truecolour-with-alpha PNG; pixel(x, y) gives (r, g, b, a), y counted from the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def rounded(x, y, size, radius):
    """Whether (x, y) lies inside a square of `size` with corners rounded by `radius`."""
    cx = min(max(x, radius), size - 1 - radius)
    cy = min(max(y, radius), size - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def task_done(x, y):
    # A green disc with a white tick.
    d = (x - 15.5) ** 2 + (y - 15.5) ** 2
    if d > 15 ** 2:
        return (0, 0, 0, 0)
    on_short = 8 <= x <= 14 and abs((y - 16) - (x - 8)) <= 1.5
    on_long = 13 <= x <= 24 and abs((y - 22) + (x - 14) * 1.2) <= 1.5
    return (255, 255, 255, 255) if on_short or on_long else (46, 160, 67, 255)


def task_open(x, y):
    # A grey ring.
    d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
    return (150, 150, 160, 255) if 11.5 <= d <= 15 else (0, 0, 0, 0)


def button(x, y):
    if not rounded(x, y, SIZE, 8):
        return (0, 0, 0, 0)
    shade = 235 - y * 2
    return (shade, shade, shade, 255)


def panel(x, y):
    if not rounded(x, y, SIZE, 6):
        return (0, 0, 0, 0)
    edge = x < 2 or y < 2 or x > SIZE - 3 or y > SIZE - 3
    return (90, 90, 100, 255) if edge else (32, 30, 40, 235)


def power_bar(x, y):
    # Green to red from left to right; the image's fill amount cuts it.
    f = x / (SIZE - 1)
    return (int(60 + 195 * f), int(200 - 150 * f), 60, 255)


SPRITES = {
    "task_done.png": task_done,
    "task_open.png": task_open,
    "button.png": button,
    "panel.png": panel,
    "power_bar.png": power_bar,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    cli = parser(__doc__)
    cli.add_argument("--out", metavar="DIR", default=os.path.join(here, "..", "assets", "sprites"),
                     help="the folder to write into (default: assets/sprites)")
    args = cli.parse_args()
    outputs = {os.path.join(args.out, name): png_bytes(SIZE, SIZE, pixel)
               for name, pixel in SPRITES.items()}
    return emit(outputs, args.check, "make_sprites.py")


if __name__ == "__main__":
    sys.exit(main())
