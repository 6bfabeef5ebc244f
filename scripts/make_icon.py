#!/usr/bin/env python3
"""Draws the game's desktop icon (a house at night with one lit window and a pair of eyes
peering round its corner) as packaging/sneakhouse.png. Only the standard library is used, so
the output is the same everywhere; run it again after changing the drawing and commit both.

    scripts/make_icon.py [--out DIR] [--check]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import emit, parser  # noqa: E402
from make_sprites import png_bytes, rounded  # noqa: E402

SIZE = 256


def inside_roof(x, y):
    # A triangle from (40, 120) to (216, 120) with its top at (128, 40).
    if y < 40 or y > 120:
        return False
    half = (y - 40) * 88 / 80
    return abs(x - 128) <= half


def icon(x, y):
    if not rounded(x, y, SIZE, 40):
        return (0, 0, 0, 0)
    colour = (24, 28, 58, 255)  # night sky
    if y > 200:
        colour = (38, 84, 46, 255)  # lawn
    if inside_roof(x, y):
        colour = (150, 52, 44, 255)
    if 60 <= x <= 196 and 120 <= y <= 204:
        colour = (214, 196, 160, 255)  # walls
        if 146 <= x <= 180 and 136 <= y <= 170:
            colour = (255, 214, 90, 255)  # the lit window
        if 84 <= x <= 112 and 156 <= y <= 204:
            colour = (96, 62, 40, 255)  # door
    # Two eyes peering round the right-hand corner of the house.
    for cx in (206, 224):
        d = (x - cx) ** 2 + (y - 150) ** 2
        if d <= 7 ** 2:
            colour = (255, 255, 255, 255)
            if (x - cx + 2) ** 2 + (y - 151) ** 2 <= 3 ** 2:
                colour = (10, 10, 10, 255)
    return colour


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    cli = parser(__doc__)
    cli.add_argument("--out", metavar="DIR", default=os.path.join(here, "..", "packaging"),
                     help="the folder to write sneakhouse.png into (default: packaging)")
    args = cli.parse_args()
    outputs = {os.path.join(args.out, "sneakhouse.png"): png_bytes(SIZE, SIZE, icon)}
    return emit(outputs, args.check, "make_icon.py")


if __name__ == "__main__":
    sys.exit(main())
