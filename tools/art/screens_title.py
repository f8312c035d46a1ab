#!/usr/bin/env python3
"""Draws the title scenes of assets/menuscreen/: the night sky, the smoke strip, the crooked house on its hill,
the graveyard foreground and the dripping logo of the main title scene, and the dusk sky and four parallax strips
of the alternative one.

    python3 tools/art/screens_title.py [name ...]

The layers are drawn in content points (the 320 x 480 screen) at twice that in pixels, each placed where the
title scene puts it, so that sky, hill, house and graveyard line up. The layers are wider than the screen; the
strips tile seamlessly from side to side.
"""

import math
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette as pal  # noqa: E402
import screens_common as sc  # noqa: E402
import svg  # noqa: E402
from screens_common import fmt  # noqa: E402
from svg import el, g, path  # noqa: E402

OUTLINE = pal.OUTLINE
S = 2.0  # pixels per content point
IMAGES = {}

# Where each layer of the main title scene sits: centre and size in content points.
SKY = (160, 240, 443, 570)
HOUSE = (160, 200, 443, 320)
FOREGROUND = (160, 315, 443, 430)

# Night colours for silhouettes, darkest last.
HILL = "#2a1846"
HILL_DARK = "#1b0f30"
SHADE = "#140a24"
MOONLIGHT = "#a99be0"


def image(rel, width, height, what):
    def register(fn):
        IMAGES[rel] = (width, height, what, fn)
        return fn
    return register


def placed(layer, items):
    """Elements written in content points, moved into a layer's pixel canvas."""
    cx, cy, w, h = layer
    return g(items, transform="scale(%s) translate(%s %s)" % (fmt(S), fmt(w / 2.0 - cx), fmt(h / 2.0 - cy)))


def wave(x0, x1, base, terms, step=4.0):
    """Points of a skyline y(x) = base + sum(a * sin(2 pi k x / period + phase))."""
    pts = []
    x = x0
    while x <= x1 + 1e-6:
        y = base + sum(a * math.sin(2 * math.pi * x / period + ph) for a, period, ph in terms)
        pts.append((x, y))
        x += step
    return pts


def filled_below(pts, bottom):
    d = "M %s L " % svg.P(pts[0][0], bottom) + " L ".join(svg.P(x, y) for x, y in pts)
    return d + " L %s Z" % svg.P(pts[-1][0], bottom)


# ---- the night sky -------------------------------------------------------------------------------------------


def stars(rng, x0, y0, x1, y1, count, horizon):
    out = []
    for _ in range(count):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1) ** 1.0
        fade = max(0.15, min(1.0, (horizon - y) / (horizon - y0)))
        r = rng.choice((0.45, 0.55, 0.7, 0.9, 1.2))
        out.append(svg.circle(x, y, r).el(fill=rng.choice((pal.WHITE, pal.CANDLE, "#cfd8ff")),
                                          fill_opacity=fmt(rng.uniform(0.45, 1.0) * fade)))
    return out


def sparkle(x, y, r, colour=pal.WHITE):
    d = "M %s Q %s %s Q %s %s Q %s %s Q %s %s Z" % (
        svg.P(x, y - r), svg.P(x, y), svg.P(x + r, y), svg.P(x, y), svg.P(x, y + r), svg.P(x, y), svg.P(x - r, y),
        svg.P(x, y), svg.P(x, y - r))
    return path(d, fill=colour, fill_opacity=0.9)


def moon(doc, x, y, r, colour=pal.BONE, glow=pal.CANDLE):
    out = [svg.circle(x, y, r * 2.6).el(fill=doc.radial([(0, glow, 0.35), (0.4, glow, 0.12), (1, glow, 0)]))]
    out.append(svg.circle(x, y, r).el(fill=doc.radial([(0, pal.WHITE), (0.55, colour),
                                                        (1, pal.mix(colour, pal.EMBER, 0.35))], cx=0.4, cy=0.35)))
    rng = random.Random(5)
    blur = doc.blur(r * 0.025)
    for _ in range(9):
        a, d = rng.uniform(0, 2 * math.pi), rng.uniform(0, r * 0.7)
        cr = rng.uniform(r * 0.06, r * 0.16)
        out.append(svg.circle(x + d * math.cos(a), y + d * math.sin(a), cr).el(
            fill=pal.mix(colour, pal.STONE, 0.5), fill_opacity=0.3, filter=blur))
    return out


def cloud(doc, x, y, w, h, colour, opacity):
    return g([el("ellipse", cx=x, cy=y, rx=w / 2, ry=h / 2, fill=colour),
              el("ellipse", cx=x - w * 0.25, cy=y - h * 0.3, rx=w * 0.22, ry=h * 0.45, fill=colour),
              el("ellipse", cx=x + w * 0.2, cy=y - h * 0.25, rx=w * 0.26, ry=h * 0.5, fill=colour)],
             opacity=fmt(opacity), filter=doc.blur(h * 0.25))


def night_sky(doc, seed, moon_at, moon_r, horizon_glow, ground_from=None):
    cx, cy, w, h = SKY
    x0, y0, x1, y1 = cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2
    top = y0
    grad = doc.linear([(0, pal.MIDNIGHT), (0.35, "#1d1040"), (0.6, pal.DUSK),
                       (0.7, pal.mix(pal.DUSK, horizon_glow, 0.45)), (0.78, pal.mix(pal.DUSK, pal.PLUM, 0.5)),
                       (1, pal.MIDNIGHT)], x1=0, y1=top, x2=0, y2=y1, units="userSpaceOnUse")
    items = [svg.rrect(x0, y0, w, h, 0).el(fill=grad)]
    rng = random.Random(seed)
    items += stars(rng, x0, y0, x1, 300, 340, 330)
    for _ in range(14):
        items.append(sparkle(rng.uniform(x0, x1), rng.uniform(y0, 200), rng.uniform(2.2, 4)))
    # A faint band of far stars across the sky.
    items.append(g(el("ellipse", cx=150, cy=40, rx=260, ry=26, fill="#8f7ad8", fill_opacity=0.16,
                      transform="rotate(-18 150 40)"), filter=doc.blur(10)))
    items += moon(doc, moon_at[0], moon_at[1], moon_r)
    items.append(cloud(doc, moon_at[0] - 20, moon_at[1] + moon_r * 0.5, 130, 16, pal.PLUM, 0.8))
    items.append(cloud(doc, moon_at[0] + 60, moon_at[1] - moon_r * 0.6, 90, 10, pal.DUSK, 0.7))
    items.append(cloud(doc, -20, 110, 140, 14, pal.DUSK, 0.5))
    # Distant hills on the horizon, behind everything the other layers bring.
    far = wave(x0 - 4, x1 + 4, 300, [(8, 210, 0.5), (5, 97, 2.0), (2, 41, 1.0)])
    items.append(path(filled_below(far, y1), fill=doc.linear([(0, "#3a2266"), (1, pal.MIDNIGHT)], x1=0, y1=270,
                                                              x2=0, y2=400, units="userSpaceOnUse")))
    if ground_from is not None:
        items.append(svg.rrect(x0, ground_from, w, y1 - ground_from, 0).el(fill=pal.MIDNIGHT))
    return items


@image("menuscreen/layer1.jpg", 886, 1140, "title scene sky: stars, moon, far hills; shown 443x570")
def layer1(doc):
    doc.add(placed(SKY, night_sky(doc, 101, (138, 188), 44, pal.PUMPKIN)))


# ---- the smoke strip -----------------------------------------------------------------------------------------


@image("menuscreen/landscapesmoke3.png", 1200, 400, "drifting smoke, white to take the scene's tints; tiles sideways")
def landscapesmoke3(doc):
    w, h = doc.width, doc.height
    rng = random.Random(202)
    wisps = []
    for _ in range(13):
        x, y = rng.uniform(0, w), rng.uniform(h * 0.32, h * 0.7)
        rx, ry = rng.uniform(80, 220), rng.uniform(10, 26)
        op = rng.uniform(0.07, 0.2)
        for dx in (-w, 0, w):  # copies on both sides, so the strip joins itself
            wisps.append(el("ellipse", cx=x + dx, cy=y, rx=rx, ry=ry, fill=pal.WHITE, fill_opacity=fmt(op),
                            transform="rotate(%s %s %s)" % (fmt(rng.uniform(-4, 4)), fmt(x + dx), fmt(y))))
    # Curls: thin wavy threads through the bands.
    threads = []
    for _ in range(6):
        y = rng.uniform(h * 0.35, h * 0.65)
        amp = rng.uniform(6, 16)
        periods = rng.choice((2, 3, 4))
        ph = rng.uniform(0, 6)
        pts = [(x, y + amp * math.sin(2 * math.pi * periods * x / w + ph)) for x in range(-20, w + 21, 20)]
        threads.append(path(svg.curve(pts), fill="none", stroke=pal.WHITE, stroke_width=fmt(rng.uniform(4, 9)),
                            stroke_opacity=fmt(rng.uniform(0.1, 0.22))))
    # The title scene jumps each copy of the strip from one end of the row to the other, so both ends must
    # already be clear smoke: the opacity eases in over the outer third on each side (a smoothstep, with no kink
    # where an edge could show while the strip scrolls).
    fade = [(t, pal.WHITE, smoothstep(t / EDGE_FADE) if t < 0.5 else smoothstep((1 - t) / EDGE_FADE))
            for t in [i / 40.0 for i in range(41)]]
    ramp = el("rect", x=0, y=0, width=w, height=h, fill=doc.linear(fade, x2=1.0, y2=0.0))
    doc.add(g([g(wisps, filter=doc.blur(22)), g(threads, filter=doc.blur(5))], mask=doc.mask([ramp])))


def smoothstep(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


# The share of the strip's width, at each end, over which the smoke fades out.
EDGE_FADE = 0.34


# ---- the house on the hill -----------------------------------------------------------------------------------


def window(doc, x, y, w, h, arch=False, lit=1.0):
    """A lit window in content points: ember glow, candle pane, crossbars."""
    out = [svg.circle(x + w / 2, y + h / 2, max(w, h) * 1.3).el(
        fill=doc.radial([(0, pal.EMBER, 0.5 * lit), (1, pal.EMBER, 0)]))]
    shape = svg.rrect(x, y, w, h, min(w, h) * 0.15)
    if arch:
        shape = svg.Shape("M %s L %s A %s %s 0 0 1 %s L %s Z" % (svg.P(x, y + h), svg.P(x, y + w / 2), fmt(w / 2),
                                                                 fmt(w / 2), svg.P(x + w, y + w / 2),
                                                                 svg.P(x + w, y + h)), (x, y, w, h))
    pane = doc.radial([(0, pal.CANDLE), (0.6, pal.EMBER), (1, pal.PUMPKIN)], cx=0.5, cy=0.6, r=0.7)
    out.append(shape.el(fill=pane, stroke=OUTLINE, stroke_width=1.1, fill_opacity=fmt(lit)))
    out.append(path("M %s L %s M %s L %s" % (svg.P(x + w / 2, y + (w / 2 if arch else 0)), svg.P(x + w / 2, y + h),
                                            svg.P(x, y + h * 0.55), svg.P(x + w, y + h * 0.55)),
                    stroke=OUTLINE, stroke_width=1.0))
    return out


def planks(x0, y0, x1, y1, step, colour):
    out = []
    y = y0 + step
    while y < y1:
        out.append(path("M %s L %s" % (svg.P(x0, y), svg.P(x1, y + 0.6)), stroke=colour, stroke_width=0.45,
                        stroke_opacity=0.7))
        y += step
    return out


def dead_tree(rng, x, y, height, lean, width, colour, depth=4):
    """A bare twisted tree as stroked branches, trunk from (x, y) upwards."""
    out = []

    def branch(bx, by, length, angle, w, level):
        pts = [(bx, by)]
        a = angle
        for _ in range(3):
            a += rng.uniform(-0.35, 0.35)
            pts.append((pts[-1][0] + math.cos(a) * length / 3, pts[-1][1] - math.sin(a) * length / 3))
        out.append((w, svg.curve(pts)))
        if level > 0:
            ex, ey = pts[-1]
            for k in range(2 if level < depth else 3):
                na = angle + rng.uniform(0.35, 0.8) * (1 if k % 2 == 0 else -1)
                mx, my = pts[1 + k % 2] if k < 2 else pts[-1]
                branch(mx if k < 2 else ex, my if k < 2 else ey, length * rng.uniform(0.5, 0.7), na, w * 0.58,
                       level - 1)
    branch(x, y, height, math.pi / 2 + lean, width, depth)
    return [path(d, fill="none", stroke=colour, stroke_width=fmt(w), stroke_linecap="round",
                 stroke_linejoin="round") for w, d in sorted(out, key=lambda t: -t[0])]


def house(doc):
    """The crooked house, tower, chimney and porch, in content points; its door sill at about (238, 246)."""
    out = []
    wall = pal.mix(pal.WOOD_DARK, SHADE, 0.55)
    wall_lit = pal.mix(pal.WOOD_DARK, MOONLIGHT, 0.22)
    roof = pal.mix(pal.PLUM, SHADE, 0.4)
    ow = 1.6
    # Main body: a leaning box.
    body = svg.polygon([(207, 247), (211, 184), (270, 181), (274, 248)])
    out.append(body.el(fill=doc.linear([(0, wall_lit), (0.5, wall), (1, SHADE)], x1=0, y1=0, x2=1, y2=0.3)))
    out += planks(208, 184, 274, 247, 6.5, SHADE)
    out.append(body.el(fill="none", stroke=OUTLINE, stroke_width=ow))
    # Its roof, steep and sagging, with a crooked gable window.
    roofd = "M 201 188 L 238 133 Q 242 130 246 134 L 280 185 Q 262 180 240 183 Q 220 184 201 188 Z"
    out.append(path(roofd, fill=doc.linear([(0, pal.mix(roof, MOONLIGHT, 0.25)), (1, roof)], x1=0, y1=0, x2=1, y2=1),
                    stroke=OUTLINE, stroke_width=ow, stroke_linejoin="round"))
    for k in range(1, 6):
        y = 136 + k * 9
        out.append(path("M %s Q %s %s" % (svg.P(241 - (y - 133) * 0.68, y), svg.P(241, y - 2),
                                          svg.P(241 + (y - 133) * 0.7, y)), fill="none", stroke=SHADE,
                        stroke_width=0.6, stroke_opacity=0.8))
    out += window(doc, 235, 152, 10, 14, arch=True)
    # Chimney, leaning the other way.
    out.append(svg.polygon([(258, 160), (260, 140), (268, 141), (268, 172)]).el(
        fill=pal.mix(pal.STONE_DARK, SHADE, 0.4), stroke=OUTLINE, stroke_width=ow, stroke_linejoin="round"))
    out.append(svg.rrect(257.5, 137, 12, 4, 1).el(fill=pal.STONE_DARK, stroke=OUTLINE, stroke_width=1.2))
    # The tower at the left with its witch-hat roof.
    tower = svg.polygon([(190, 248), (192, 168), (212, 166), (211, 248)])
    out.append(tower.el(fill=doc.linear([(0, wall_lit), (1, SHADE)], x1=0, y1=0, x2=1, y2=0)))
    out += planks(191, 168, 211, 247, 7, SHADE)
    out.append(tower.el(fill="none", stroke=OUTLINE, stroke_width=ow))
    hat = "M 185 170 Q 196 150 199 118 Q 201 104 212 99 Q 205 110 206 122 Q 208 150 218 168 Q 200 165 185 170 Z"
    out.append(path(hat, fill=doc.linear([(0, pal.mix(roof, MOONLIGHT, 0.3)), (1, roof)], x1=0, y1=0, x2=1, y2=0),
                    stroke=OUTLINE, stroke_width=ow, stroke_linejoin="round"))
    out += window(doc, 196, 180, 9, 13, arch=True)
    out += window(doc, 196, 208, 9, 13, arch=True, lit=0.75)
    # Windows of the main body, one dark and broken, and the door with its light.
    out += window(doc, 217, 194, 13, 15)
    out += window(doc, 250, 193, 13, 15, lit=0.9)
    out += window(doc, 252, 220, 12, 13)
    out.append(svg.polygon([(217, 219), (230, 219), (230, 233), (217, 233)]).el(fill=SHADE, stroke=OUTLINE,
                                                                                 stroke_width=1.1))
    out.append(path("M 217 219 L 230 233 M 230 219 L 220 227", stroke=pal.WOOD, stroke_width=1.4))
    out.append(svg.circle(238, 240, 16).el(fill=doc.radial([(0, pal.EMBER, 0.45), (1, pal.EMBER, 0)])))
    door = svg.Shape("M 232 247 L 232 232 A 6.5 6.5 0 0 1 245 232 L 245 247 Z", (232, 225, 13, 22))
    out.append(door.el(fill=doc.linear([(0, pal.CANDLE), (1, pal.PUMPKIN)]), stroke=OUTLINE, stroke_width=1.2))
    out.append(svg.circle(242, 240, 0.9).el(fill=OUTLINE))
    # Porch roof on two posts, and the steps.
    out.append(path("M 226 228 L 251 227 L 249 224 L 228 225 Z", fill=roof, stroke=OUTLINE, stroke_width=1.1))
    out.append(path("M 228 228 L 228 247 M 249 227 L 249 247", stroke=OUTLINE, stroke_width=1.6))
    out.append(svg.rrect(229, 246, 19, 3, 1).el(fill=pal.STONE_DARK, stroke=OUTLINE, stroke_width=0.9))
    # Moonlight rim along the upper left edges.
    out.append(path("M 202 187 L 238 134 M 186 169 Q 196 150 199 118", fill="none", stroke=MOONLIGHT,
                    stroke_width=0.8, stroke_opacity=0.8))
    return out


@image("menuscreen/house3.png", 886, 640, "crooked house with lit windows on its hill; shown 443x320")
def house3(doc):
    cx, cy, w, h = HOUSE
    x0, x1, y1 = cx - w / 2, cx + w / 2, cy + h / 2
    rng = random.Random(303)
    items = []
    # The hill: a long slope up to the house's crest on the right.
    crest = [(x, 300 - 58 * math.exp(-((x - 238) / 95.0) ** 2) + 6 * math.sin(x / 23.0)) for x in
             range(int(x0) - 4, int(x1) + 6, 4)]
    hill = path(filled_below(crest, y1), fill=doc.linear([(0, HILL), (0.5, HILL_DARK), (1, SHADE)], x1=0, y1=235,
                                                         x2=0, y2=y1, units="userSpaceOnUse"))
    items.append(hill)
    items.append(path(svg.curve(crest), fill="none", stroke=MOONLIGHT, stroke_width=1.0, stroke_opacity=0.55))
    # A winding path from the door down the hill.
    items.append(path("M 238 249 Q 226 262 236 274 Q 250 290 226 318 L 246 318 Q 262 290 246 272 Q 238 262 241 249 Z",
                      fill=pal.mix(HILL, pal.STONE, 0.3), fill_opacity=0.8))
    # Bare trees beside the house.
    items += dead_tree(rng, 292, 262, 62, -0.15, 4.2, SHADE, depth=4)
    items += dead_tree(rng, 170, 272, 40, 0.2, 3.0, SHADE, depth=3)
    items += house(doc)
    # A crooked fence along the crest.
    fence = []
    for i, x in enumerate(range(150, 330, 9)):
        base = 300 - 58 * math.exp(-((x - 238) / 95.0) ** 2) + 6 * math.sin(x / 23.0) + 3
        if 186 < x < 276:
            continue
        tilt = rng.uniform(-2.5, 2.5)
        fence.append(path("M %s L %s L %s" % (svg.P(x - 1.6, base), svg.P(x - 1.2 + tilt, base - 13),
                                              svg.P(x + 1.6 + tilt, base - 15)), fill="none", stroke=SHADE,
                          stroke_width=2.4, stroke_linejoin="round"))
    items += fence
    # Bats roosting against the moon would fight the scene's own bats; a lone owl sits on the tree instead.
    items.append(svg.ellipse(300, 214, 4, 5).el(fill=SHADE))
    items.append(path("M 297 210 L 298 206 L 300 209 L 302 206 L 303 210 Z", fill=SHADE))
    items.append(svg.circle(298.6, 212, 0.9).el(fill=pal.CANDLE))
    items.append(svg.circle(301.4, 212, 0.9).el(fill=pal.CANDLE))
    doc.add(placed(HOUSE, items))


# ---- the graveyard foreground --------------------------------------------------------------------------------


def tombstone(doc, x, y, w, h, tilt, kind, engraving=None):
    """A stone standing on the ground at (x, y) (bottom centre), tilted by degrees."""
    stone = pal.mix(pal.STONE_DARK, pal.PLUM, 0.35)
    lit = pal.mix(pal.STONE, MOONLIGHT, 0.3)
    if kind == "round":
        shape = svg.Shape("M %s L %s A %s %s 0 0 1 %s L %s Z" % (svg.P(x - w / 2, y), svg.P(x - w / 2, y - h + w / 2),
                                                                 fmt(w / 2), fmt(w / 2), svg.P(x + w / 2, y - h + w / 2),
                                                                 svg.P(x + w / 2, y)), (x - w / 2, y - h, w, h))
    elif kind == "cross":
        t = w * 0.3
        shape = svg.polygon([(x - t / 2, y), (x - t / 2, y - h * 0.62), (x - w / 2, y - h * 0.62),
                             (x - w / 2, y - h * 0.62 - t), (x - t / 2, y - h * 0.62 - t), (x - t / 2, y - h),
                             (x + t / 2, y - h), (x + t / 2, y - h * 0.62 - t), (x + w / 2, y - h * 0.62 - t),
                             (x + w / 2, y - h * 0.62), (x + t / 2, y - h * 0.62), (x + t / 2, y)])
    else:
        shape = svg.polygon([(x - w / 2, y), (x - w / 2, y - h * 0.8), (x, y - h), (x + w / 2, y - h * 0.8),
                             (x + w / 2, y)])
    items = [shape.el(fill=doc.linear([(0, lit), (0.45, stone), (1, SHADE)], x1=0, y1=0, x2=1, y2=0.4))]
    items.append(shape.el(fill="none", stroke=OUTLINE, stroke_width=1.5, stroke_linejoin="round"))
    if engraving:
        items.append(svg.text(x, y - h * 0.42, engraving, w * 0.3, sc.FACE_DISPLAY, SHADE, anchor="middle"))
    if kind == "round":
        items.append(path("M %s L %s" % (svg.P(x - w * 0.25, y - h * 0.25), svg.P(x + w * 0.25, y - h * 0.25)),
                          stroke=SHADE, stroke_width=0.8))
    items.append(path("M %s Q %s %s" % (svg.P(x - w * 0.3, y - h * 0.72), svg.P(x - w * 0.2, y - h * 0.6),
                                        svg.P(x - w * 0.05, y - h * 0.55)),
                      fill="none", stroke=SHADE, stroke_width=0.7))
    return g(items, transform="rotate(%s %s %s)" % (fmt(tilt), fmt(x), fmt(y)))


def jack(doc, x, y, r, face=True):
    """A glowing jack-o'-lantern sitting on the ground at (x, y)."""
    out = [svg.circle(x, y - r, r * 3).el(fill=doc.radial([(0, pal.EMBER, 0.45), (1, pal.EMBER, 0)]))]
    body = svg.blob([(x - r * 1.2, y - r * 0.8), (x - r * 0.7, y - r * 1.75), (x, y - r * 1.85),
                     (x + r * 0.7, y - r * 1.75), (x + r * 1.2, y - r * 0.8), (x + r * 0.8, y - r * 0.05),
                     (x - r * 0.8, y - r * 0.05)])
    out += svg.piece(doc, body, pal.PUMPKIN, width=1.4, shadow=False, gloss=False)
    for k in (-0.45, 0.45):
        out.append(path("M %s Q %s %s" % (svg.P(x + k * r * 0.5, y - r * 1.8), svg.P(x + k * r * 1.05, y - r),
                                          svg.P(x + k * r * 0.5, y - r * 0.1)), fill="none", stroke="#a33c00",
                        stroke_width=0.9))
    out.append(path("M %s q 1 -3 3 -4" % svg.P(x - 0.5, y - r * 1.8), fill="none", stroke=pal.WOOD_DARK,
                    stroke_width=2.2, stroke_linecap="round"))
    if face:
        lit = doc.radial([(0, pal.WHITE), (0.5, pal.CANDLE), (1, pal.EMBER)])
        for sx in (-1, 1):
            ex, ey = x + sx * r * 0.42, y - r * 1.18
            out.append(svg.polygon([(ex - r * 0.2, ey + r * 0.14), (ex + r * 0.2, ey + r * 0.14),
                                    (ex + sx * r * 0.05, ey - r * 0.22)]).el(fill=lit, stroke=OUTLINE,
                                                                            stroke_width=0.6))
        out.append(svg.polygon([(x - r * 0.1, y - r * 0.86), (x + r * 0.1, y - r * 0.86), (x, y - r * 1.02)]).el(
            fill=lit, stroke=OUTLINE, stroke_width=0.5))
        top = y - r * 0.68
        mouth = "M %s Q %s %s L %s L %s L %s L %s L %s L %s L %s Q %s %s Z" % (
            svg.P(x - r * 0.72, top - r * 0.08), svg.P(x, top + r * 0.62), svg.P(x + r * 0.72, top - r * 0.08),
            svg.P(x + r * 0.4, top + r * 0.02), svg.P(x + r * 0.3, top + r * 0.16), svg.P(x + r * 0.18, top + r * 0.03),
            svg.P(x - r * 0.12, top + r * 0.05), svg.P(x - r * 0.24, top + r * 0.18), svg.P(x - r * 0.34, top + r * 0.03),
            svg.P(x - r * 0.72, top - r * 0.08), svg.P(x - r * 0.72, top - r * 0.08), svg.P(x - r * 0.72, top - r * 0.08))
        out.append(path(mouth, fill=lit, stroke=OUTLINE, stroke_width=0.6, stroke_linejoin="round"))
    return out


def iron_fence(x0, x1, y, h, colour):
    out = [path("M %s L %s M %s L %s" % (svg.P(x0, y - h * 0.25), svg.P(x1, y - h * 0.25), svg.P(x0, y - h * 0.8),
                                        svg.P(x1, y - h * 0.8)), stroke=colour, stroke_width=1.4)]
    x = x0
    while x <= x1:
        out.append(path("M %s L %s" % (svg.P(x, y), svg.P(x, y - h)), stroke=colour, stroke_width=1.3))
        out.append(path("M %s l -2 0 l 2 -4 l 2 4 Z" % svg.P(x, y - h), fill=colour))
        x += 6
    return out


@image("menuscreen/foreground.png", 886, 860, "graveyard foreground: stones, pumpkins, a dead tree; shown 443x430")
def foreground(doc):
    cx, cy, w, h = FOREGROUND
    x0, x1, y1 = cx - w / 2, cx + w / 2, cy + h / 2
    rng = random.Random(404)
    items = []
    ground = wave(x0 - 4, x1 + 4, 368, [(6, 180, 1.3), (3, 61, 0.4), (1.2, 17, 2.0)])
    items.append(path(filled_below(ground, y1), fill=doc.linear([(0, HILL_DARK), (0.25, SHADE), (1, "#0a0514")],
                                                                x1=0, y1=350, x2=0, y2=y1, units="userSpaceOnUse")))
    items.append(path(svg.curve(ground), fill="none", stroke=MOONLIGHT, stroke_width=0.8, stroke_opacity=0.4))

    def ground_y(x):
        return 368 + 6 * math.sin(2 * math.pi * x / 180 + 1.3) + 3 * math.sin(2 * math.pi * x / 61 + 0.4)

    # Back row of stones, smaller and darker, then the front row.
    back = [(-40, 16, 22, -6, "round"), (92, 12, 18, 5, "cross"), (232, 13, 19, -4, "round"), (345, 15, 20, 7,
                                                                                                "point")]
    for x, bw, bh, tilt, kind in back:
        items.append(g(tombstone(doc, x, ground_y(x) - 4, bw, bh, tilt, kind), opacity=0.75))
    items += iron_fence(250, 330, ground_y(290) + 2, 20, SHADE)
    front = [(-15, 28, 40, -8, "round", "RIP"), (55, 24, 34, 6, "point", None), (120, 20, 30, -5, "cross", None),
             (268, 30, 42, 9, "round", "RIP"), (355, 24, 38, -10, "cross", None)]
    for x, bw, bh, tilt, kind, text in front:
        items.append(tombstone(doc, x, ground_y(x) + 8, bw, bh, tilt, kind, text))
    # The dead tree at the left edge, reaching over the scene.
    items += dead_tree(random.Random(405), -28, 460, 170, -0.42, 15, SHADE, depth=5)
    items += jack(doc, 22, ground_y(22) + 16, 11)
    items += jack(doc, 306, ground_y(306) + 20, 14)
    items += jack(doc, 327, ground_y(327) + 22, 8, face=False)
    # Grass tufts along the ground line.
    for _ in range(45):
        x = rng.uniform(x0, x1)
        y = ground_y(x) + rng.uniform(1, 3)
        blades = []
        for k in range(4):
            lean = rng.uniform(-2.5, 2.5)
            blades.append("M %s Q %s %s L %s Z" % (svg.P(x + k * 1.2 - 0.6, y), svg.P(x + k * 1.2 + lean * 0.3, y - 3),
                                                   svg.P(x + k * 1.2 + lean, y - rng.uniform(3, 7)),
                                                   svg.P(x + k * 1.2 + 0.6, y)))
        items.append(path(" ".join(blades), fill=HILL_DARK))
    # Low mist over the graves.
    for k in range(5):
        mx = x0 + (k + 0.5) * w / 5 + rng.uniform(-20, 20)
        items.append(g(el("ellipse", cx=mx, cy=ground_y(mx) + 12, rx=70, ry=9, fill=MOONLIGHT, fill_opacity=0.22),
                       filter=doc.blur(6)))
    doc.add(placed(FOREGROUND, items))


# ---- the logo ------------------------------------------------------------------------------------------------

# Advance of each letter of the display face at size 1 (measured once from the font) and where its bottoms are.
LOGO_LETTERS = [("W", 0.86, [(-0.21, 0.55)]), ("r", 0.5, []), ("a", 0.5, [(0.14, 0.38)]), ("i", 0.27, [(0.0, 0.2)]),
                ("t", 0.53, [(0.06, 0.62)]), ("h", 0.55, [(-0.15, 0.25), (0.16, 0.45)]), ("f", 0.54, [(-0.07, 0.5)]),
                ("a", 0.5, []), ("l", 0.28, [(0.0, 0.7)]), ("l", 0.28, [(0.0, 0.32)])]


def drip(x, y0, w, length):
    """Path data of a drip hanging from (x, y0): a neck narrowing into a round drop."""
    return ("M %s C %s %s %s A %s %s 0 1 0 %s C %s %s %s Z" % (
        svg.P(x - w / 2, y0), svg.P(x - w * 0.42, y0 + length * 0.35), svg.P(x - w * 0.2, y0 + length * 0.4),
        svg.P(x - w * 0.2, y0 + length * 0.78), fmt(w * 0.27), fmt(w * 0.27), svg.P(x + w * 0.2, y0 + length * 0.78),
        svg.P(x + w * 0.2, y0 + length * 0.4), svg.P(x + w * 0.42, y0 + length * 0.35), svg.P(x + w / 2, y0)))


def logo_art(doc, w, h, word_width, size, baseline):
    total = sum(adv for _, adv, _ in LOGO_LETTERS) * size
    scale = word_width / total
    size *= scale
    x = (w - word_width) / 2.0
    rng = random.Random(505)
    letters, drips = [], []
    for ch, adv, bottoms in LOGO_LETTERS:
        cx = x + adv * size / 2
        bounce = rng.uniform(-0.04, 0.04) * size
        tilt = rng.uniform(-6, 6)
        letters.append((ch, cx, baseline + bounce, tilt))
        for off, ln in bottoms:
            dx = cx + off * size
            drips.append(drip(dx, baseline + bounce - size * 0.08, size * 0.13, size * ln))
        x += adv * size

    def word(**style):
        out = [el("text", ch, x=cx, y=y, font_size=size, font_family=sc.FACE_DISPLAY, text_anchor="middle",
                  transform="rotate(%s %s %s)" % (fmt(tilt), fmt(cx), fmt(y)), **style) for ch, cx, y, tilt in letters]
        out += [path(d, **style) for d in drips]
        return out

    fill = doc.linear([(0, pal.CANDLE), (0.35, pal.EMBER), (0.6, pal.PUMPKIN), (1, pal.BLOOD)], x1=0,
                      y1=baseline - size * 0.75, x2=0, y2=baseline + size * 0.6, units="userSpaceOnUse")
    items = [g(word(fill=pal.BLOOD, stroke=pal.BLOOD, stroke_width=size * 0.2, stroke_linejoin="round"),
               filter=doc.glow(size * 0.06, pal.PUMPKIN, 0.9), opacity=0.55)]
    items.append(g(word(fill=OUTLINE, stroke=OUTLINE, stroke_width=size * 0.16, stroke_linejoin="round"),
                   transform="translate(%s %s)" % (fmt(size * 0.03), fmt(size * 0.06))))
    items.append(g(word(fill=OUTLINE, stroke=OUTLINE, stroke_width=size * 0.13, stroke_linejoin="round")))
    items.append(g(word(fill=fill)))
    # Slime-green gloss along the top of the letters, and a white glint.
    gloss = doc.linear([(0, pal.WHITE, 0.7), (0.3, pal.WHITE, 0.0)], x1=0, y1=baseline - size * 0.78, x2=0,
                       y2=baseline, units="userSpaceOnUse")
    items.append(g(word(fill=gloss)))
    return items


@image("menuscreen/logo.png", 750, 270, "the game's name in a dripping display face; shown 250x90 and 250x70")
def logo(doc):
    doc.add(logo_art(doc, doc.width, doc.height, doc.width * 0.92, 150, doc.height * 0.6))


# ---- the alternative title scene -----------------------------------------------------------------------------


@image("menuscreen/bg2.jpg", 886, 1140, "dusk sky with a harvest moon over dark ground; shown 443x570")
def bg2(doc):
    cx, cy, w, h = SKY
    items = night_sky(doc, 111, (75, 205), 40, pal.PUMPKIN, ground_from=276)
    rng = random.Random(112)
    for k in range(7):
        items.append(g(el("ellipse", cx=rng.uniform(-60, 380), cy=290 + k * 32, rx=rng.uniform(90, 160), ry=8,
                          fill=pal.DUSK, fill_opacity=0.35), filter=doc.blur(7)))
    # A harvest-orange tint over the moon side, so the two scenes do not look alike.
    items.insert(1, svg.rrect(cx - w / 2, 120, w, 160, 0).el(fill=doc.linear([(0, pal.PUMPKIN, 0),
                                                                               (1, pal.PUMPKIN, 0.35)])))
    doc.add(placed(SKY, items))


def strip(doc, seed, top_colour, bottom_colour, base, terms, extras=None):
    w, h = doc.width, doc.height
    pts = wave(-8, w + 8, base, terms, step=6)
    fill = doc.linear([(0, top_colour), (1, bottom_colour)], x1=0, y1=min(y for _, y in pts), x2=0, y2=h,
                      units="userSpaceOnUse")
    items = [path(filled_below(pts, h + 2), fill=fill)]
    items.append(path(svg.curve(pts), fill="none", stroke=MOONLIGHT, stroke_width=2, stroke_opacity=0.35))
    if extras:
        items += extras(random.Random(seed), pts)
    doc.add(items)


def skyline_y(pts, x):
    w = pts[-1][0] - pts[0][0]
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        if ax <= x <= bx:
            return ay + (by - ay) * (x - ax) / (bx - ax or 1)
    return pts[-1][1]


def periodic(w, k, phase=0.0):
    return (w / k, phase)


@image("menuscreen/paralax4a.png", 800, 359, "far violet hills, drawn 400x179.5; tiles sideways")
def paralax4a(doc):
    w = doc.width
    strip(doc, 41, "#4a2d80", pal.MIDNIGHT, 150, [(40, w / 1, 0.3), (22, w / 3, 1.1), (9, w / 7, 2.0)])


def pines(rng, pts, w, h, count, size, colour):
    out = []
    for i in range(count):
        x = (i + rng.uniform(0.1, 0.9)) * w / count
        y = skyline_y(pts, x) + size * 0.3
        s = size * rng.uniform(0.7, 1.3)
        for dx in (-w, 0, w):
            tx = x + dx
            d = "M %s L %s L %s L %s L %s L %s L %s Z" % (
                svg.P(tx, y - s * 1.6), svg.P(tx + s * 0.35, y - s * 0.9), svg.P(tx + s * 0.2, y - s * 0.9),
                svg.P(tx + s * 0.55, y - s * 0.2), svg.P(tx - s * 0.55, y - s * 0.2), svg.P(tx - s * 0.2, y - s * 0.9),
                svg.P(tx - s * 0.35, y - s * 0.9))
            out.append(path(d, fill=colour))
            out.append(svg.rrect(tx - s * 0.06, y - s * 0.25, s * 0.12, s * 0.3, 0).el(fill=colour))
    return out


@image("menuscreen/paralax3a.png", 800, 122, "a line of pines, drawn 400x61; tiles sideways")
def paralax3a(doc):
    w, h = doc.width, doc.height
    strip(doc, 42, "#3a2364", pal.MIDNIGHT, 78, [(8, w / 2, 0.5), (4, w / 5, 1.7)],
          extras=lambda rng, pts: pines(rng, pts, w, h, 26, 34, "#3a2364"))


@image("menuscreen/paralax2a.png", 800, 230, "a hill with a chapel and bare trees, drawn 400x115; tiles sideways")
def paralax2a(doc):
    w, h = doc.width, doc.height

    def extras(rng, pts):
        out = []
        x = w * 0.3
        y = skyline_y(pts, x) + 6
        chapel = "M %s l 0 -60 l 30 -30 l 30 30 l 0 60 Z M %s l 0 -70 l 12 -34 l 12 34 l 0 70 Z" % (
            svg.P(x, y), svg.P(x + 60, y))
        out.append(path(chapel, fill=HILL_DARK))
        out.append(path("M %s l 0 -14 M %s l 10 0" % (svg.P(x + 72, y - 112), svg.P(x + 67, y - 107)),
                        stroke=HILL_DARK, stroke_width=3))
        for wx, wy in ((x + 24, y - 46), (x + 66, y - 60)):
            out.append(svg.rrect(wx, wy, 10, 16, 4).el(fill=pal.EMBER))
            out.append(svg.circle(wx + 5, wy + 8, 18).el(fill=doc.radial([(0, pal.EMBER, 0.4), (1, pal.EMBER, 0)])))
        for tx in (w * 0.62, w * 0.82, w * 0.05):
            for dx in (-w, 0, w):
                out += dead_tree(random.Random(int(tx)), tx + dx, skyline_y(pts, tx) + 8, 70, 0.1, 6, HILL_DARK, 3)
        return out

    strip(doc, 43, HILL_DARK, pal.MIDNIGHT, 178, [(14, w / 1, 2.2), (6, w / 4, 0.9)], extras=extras)


@image("menuscreen/paralax1.png", 800, 86, "near graveyard edge: stones and pumpkins, drawn 400x43; tiles sideways")
def paralax1(doc):
    w, h = doc.width, doc.height

    def extras(rng, pts):
        out = []
        for i in range(9):
            x = (i + rng.uniform(0.2, 0.8)) * w / 9
            y = skyline_y(pts, x) + 8
            kind = rng.choice(("round", "cross", "point"))
            for dx in (-w, 0, w):
                out.append(tombstone(doc, x + dx, y, 20, 30, rng.uniform(-10, 10), kind))
        for x in (w * 0.23, w * 0.71):
            out += jack(doc, x, skyline_y(pts, x) + 14, 9)
        return out

    strip(doc, 44, SHADE, "#07030f", 46, [(5, w / 2, 0.2), (3, w / 6, 1.0)], extras=extras)


# ---- driver --------------------------------------------------------------------------------------------------


def write_jpeg(doc, rel):
    out = os.path.join(sc.ASSETS, rel)
    tmp = out + ".tmp.png"
    svg.render_svg(doc.svg(), tmp, doc.width, doc.height)
    try:
        subprocess.run([svg.CONVERT, tmp, "-strip", "-quality", "90", "-sampling-factor", "2x2", "-interlace", "none",
                        out], check=True)
    finally:
        os.unlink(tmp)
    print("wrote", rel)


def main(names):
    for rel in sorted(IMAGES):
        if names and os.path.splitext(os.path.basename(rel))[0] not in names:
            continue
        w, h, _, fn = IMAGES[rel]
        doc = svg.Doc(w, h, name=os.path.splitext(os.path.basename(rel))[0])
        fn(doc)
        if rel.endswith(".jpg"):
            write_jpeg(doc, rel)
        else:
            sc.write(doc, rel)


if __name__ == "__main__":
    main(sys.argv[1:])
