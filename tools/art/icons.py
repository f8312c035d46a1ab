#!/usr/bin/env python3
"""Draws the desktop icon of the game: the pumpkin candy of the board on a rounded night-purple tile, at every
size a Linux desktop's hicolor theme asks for.

    python3 tools/art/icons.py

Writes dist/icons/wraithfall-<size>.png; `cmake --install` puts each one under
share/icons/hicolor/<size>x<size>/apps/. Run it after tools/art/board.py, since the candy is drawn from there.
"""

import base64
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette as pal  # noqa: E402
import screens_common as sc  # noqa: E402
import svg  # noqa: E402
from svg import el  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)
CANDY = os.path.join(sc.ASSETS, "movingimg", "candya.png")
OUT = os.path.join(sc.ROOT, "dist", "icons")
UNIT = 256.0  # the drawing's own size; each icon is rendered from it


def drawing():
    doc = svg.Doc(UNIT, UNIT, name="icon")
    tile = svg.rrect(8, 8, UNIT - 16, UNIT - 16, 52).el(
        fill=doc.linear([(0, pal.DUSK), (1, pal.MIDNIGHT)]), stroke=pal.OUTLINE, stroke_width=6)
    glow = svg.circle(UNIT / 2, UNIT / 2 + 8, 104).el(fill=doc.radial([(0, pal.PUMPKIN, 0.45), (1, pal.PUMPKIN, 0)]))
    with open(CANDY, "rb") as f:
        candy = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
    # The candy is embedded rather than linked: the renderer refuses files outside the drawing's own folder.
    doc.add(tile, glow, el("image", x=28, y=28, width=UNIT - 56, height=UNIT - 56, href=candy))
    return doc


def main():
    doc = drawing()
    for size in SIZES:
        out = os.path.join(OUT, "wraithfall-%d.png" % size)
        doc.render(out, size, size)
        print("wrote", os.path.relpath(out, sc.ROOT))


if __name__ == "__main__":
    main()
