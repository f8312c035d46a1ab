"""The six candy kinds and every variant built on them: plain, line, wrapped, flask, eye ball (shut and
bloomed), egg and the pop shards of each kind.

Each kind is one silhouette (`kind_shape`) painted by `kind_body`; the variants reuse both, so a kind reads the
same in every form.
"""

import math
import random

from common import image, lerp, pal, place, ring, svg

g = svg.g
el = svg.el


def rounded_poly(verts, r):
    """Points for a blob that follows a polygon with rounded corners (r is the share of each edge kept round)."""
    pts = []
    n = len(verts)
    for i in range(n):
        p0, p1, p2 = verts[i - 1], verts[i], verts[(i + 1) % n]
        a = (lerp(p1[0], p0[0], r), lerp(p1[1], p0[1], r))
        b = (lerp(p1[0], p2[0], r), lerp(p1[1], p2[1], r))
        mid = (lerp(p1[0], (a[0] + b[0]) / 2, 0.45), lerp(p1[1], (a[1] + b[1]) / 2, 0.45))
        pts += [a, mid, b]
    return pts


def _unit_heart():
    pts = []
    for i in range(56):
        t = 2 * math.pi * i / 56
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((x, y))
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    k = 0.98 / max(max(xs) - min(xs), max(ys) - min(ys))
    return [((x - cx) * k, (y - cy) * k + 0.02) for x, y in pts]


def _unit_teardrop():
    pts = []
    for i in range(48):
        t = 2 * math.pi * i / 48
        y = -0.48 * math.cos(t)
        x = 0.7 * math.sin(t) * ((1 - math.cos(t)) / 2) ** 0.66
        pts.append((x, min(y, 0.43) + 0.02))
    return pts


def _unit_bean():
    pts = []
    for i in range(48):
        t = 2 * math.pi * i / 48
        x = 0.5 * math.cos(t)
        y = 0.31 * math.sin(t)
        if y < 0:
            y += 0.16 * math.exp(-(x / 0.2) ** 2)
        else:
            y += 0.03 * math.exp(-(x / 0.25) ** 2)
        pts.append((x, y))
    return pts


def _unit_ghost():
    pts = []
    for i in range(13):  # the dome, left to right over the top
        t = math.pi + math.pi * i / 12
        pts.append((0.37 * math.cos(t), -0.1 + 0.38 * math.sin(t)))
    pts.append((0.41, 0.16))
    # the wavy hem, right to left: three scallops
    for i in range(13):
        x = 0.43 - 0.86 * i / 12
        y = 0.37 + 0.085 * math.cos(i / 12 * 3 * 2 * math.pi)
        pts.append((x, y))
    pts.append((-0.41, 0.16))
    return pts


def _unit_corn():
    return rounded_poly([(0.0, -0.5), (0.47, 0.34), (0.25, 0.47), (-0.25, 0.47), (-0.47, 0.34)], 0.22)


UNIT = {
    "b": _unit_teardrop(),
    "c": _unit_bean(),
    "d": _unit_ghost(),
    "e": _unit_heart(),
    "f": _unit_corn(),
}


def kind_shape(k, cx, cy, s):
    """The kind's silhouette as one outline (the pumpkin's is its overall outline)."""
    if k == "a":
        return svg.ellipse(cx, cy + s * 0.04, s * 0.5, s * 0.42)
    if k == "c":
        return svg.blob(place(UNIT[k], cx, cy, s * 1.1, rot=-28))
    return svg.blob(place(UNIT[k], cx, cy, s, sx=1.08 if k == "d" else 1.0))


def ow(s):
    """The outline width for a candy drawn at size s."""
    return max(2.0, s * 0.046)


def kind_body(doc, k, cx, cy, s, shadow=True, face=True):
    """Paints candy kind k centred at (cx, cy), s pixels across, in the house style."""
    main, light, dark = pal.KIND_COLOURS[k]
    w = ow(s)
    out = []
    if k == "a":
        if shadow:
            sh = kind_shape("a", cx, cy, s)
            out.append(g(sh.el(fill=pal.OUTLINE, fill_opacity=0.35), transform="translate(%s %s)" % (s * .03, s * .05),
                         filter=doc.blur(s * 0.025)))
        for dx in (-0.22, 0.22):
            lobe = svg.ellipse(cx + dx * s, cy + s * 0.05, s * 0.28, s * 0.39)
            out += svg.piece(doc, lobe, pal.mix(main, dark, 0.15), light, dark, width=w, shadow=False, gloss=False)
        mid = svg.ellipse(cx, cy + s * 0.04, s * 0.25, s * 0.415)
        out += svg.piece(doc, mid, main, light, dark, width=w, shadow=False, light_at=(0.35, 0.25))
        # faint ribs on the side lobes
        for sgn in (-1, 1):
            x0 = cx + sgn * s * 0.33
            out.append(svg.path("M %s Q %s %s" % (svg.P(x0, cy - s * 0.25), svg.P(x0 + sgn * s * 0.08, cy + s * 0.05),
                                                     svg.P(x0, cy + s * 0.36)),
                                fill="none", stroke=dark, stroke_width=w * 0.6, stroke_linecap="round", opacity=0.55))
        # the stem and a curl of vine
        stem = svg.blob([(cx - s * 0.06, cy - s * 0.33), (cx - s * 0.07, cy - s * 0.45), (cx - s * 0.01, cy - s * 0.53),
                         (cx + s * 0.1, cy - s * 0.56), (cx + s * 0.09, cy - s * 0.49), (cx + s * 0.04, cy - s * 0.44),
                         (cx + s * 0.06, cy - s * 0.33)], tension=0.8)
        out += svg.piece(doc, stem, "#6b8f2a", "#a6c95a", "#33501a", width=w * 0.9, shadow=False, gloss=False)
        out.append(svg.path("M %s C %s %s %s" % (svg.P(cx + s * 0.04, cy - s * 0.4), svg.P(cx + s * 0.2, cy - s * 0.5),
                                                 svg.P(cx + s * 0.28, cy - s * 0.36), svg.P(cx + s * 0.18, cy - s * 0.33)),
                            fill="none", stroke=pal.OUTLINE, stroke_width=w * 1.3, stroke_linecap="round"))
        out.append(svg.path("M %s C %s %s %s" % (svg.P(cx + s * 0.04, cy - s * 0.4), svg.P(cx + s * 0.2, cy - s * 0.5),
                                                 svg.P(cx + s * 0.28, cy - s * 0.36), svg.P(cx + s * 0.18, cy - s * 0.33)),
                            fill="none", stroke="#8fbf3a", stroke_width=w * 0.5, stroke_linecap="round"))
        return out
    shape = kind_shape(k, cx, cy, s)
    if k == "f":
        bands = doc.linear([(0, pal.WHITE), (0.3, "#fff8e6"), (0.34, pal.PUMPKIN), (0.62, "#ff8a2a"),
                            (0.66, pal.CORN_YELLOW), (1, "#ffc21a")], 0, 0, 0, 1)
        out += svg.piece(doc, shape, main, light, dark, width=w, fill=bands, shadow=shadow, light_at=(0.35, 0.35))
        return out
    if k == "d":
        out += svg.piece(doc, shape, main, pal.WHITE, pal.MARSH_SHADE, width=w, shadow=shadow, light_at=(0.3, 0.22))
        if not face:
            return out
        ex = s * 0.13
        for sx in (-1, 1):
            out.append(svg.ellipse(cx + sx * ex, cy - s * 0.08, s * 0.06, s * 0.085).el(fill=pal.OUTLINE))
            out.append(svg.circle(cx + sx * ex - s * 0.018, cy - s * 0.11, s * 0.018).el(fill=pal.WHITE))
        out.append(svg.ellipse(cx, cy + s * 0.07, s * 0.045, s * 0.06).el(fill=pal.OUTLINE))
        for sx in (-1, 1):
            out.append(svg.ellipse(cx + sx * s * 0.22, cy + s * 0.02, s * 0.05, s * 0.03).el(fill="#ff9fb8",
                                                                                           fill_opacity=0.6))
        return out
    out += svg.piece(doc, shape, main, light, dark, width=w, shadow=shadow,
                     light_at={"b": (0.36, 0.4), "c": (0.3, 0.3), "e": (0.3, 0.28)}[k])
    if k == "b":
        rnd = random.Random(7)
        clip = doc.clip(shape)
        dots = []
        for _ in range(26):
            x = cx + (rnd.random() - 0.5) * s * 0.7
            y = cy + (rnd.random() - 0.3) * s * 0.7
            dots.append(svg.circle(x, y, s * (0.012 + rnd.random() * 0.012)).el(fill=pal.WHITE,
                                                                                fill_opacity=0.35 + rnd.random() * 0.3))
        out.append(g(dots, clip_path=clip))
    if k == "c":
        # a pale speckle or two, the jelly-bean look
        rnd = random.Random(3)
        clip = doc.clip(shape)
        dots = []
        for _ in range(9):
            x = cx + (rnd.random() - 0.5) * s * 0.7
            y = cy + (rnd.random() - 0.5) * s * 0.45
            dots.append(svg.circle(x, y, s * 0.02).el(fill=pal.darken(main, 0.35), fill_opacity=0.5))
        out.append(g(dots, clip_path=clip))
    return out


PLAIN = 108  # the plain candy's size on its 128 canvas


def _plain(k):
    def paint(doc):
        doc.add(kind_body(doc, k, 64, 66 if k == "a" else 64, PLAIN))
    return paint


NAMES = {"a": "pumpkin drop", "b": "grape gumdrop", "c": "slime jelly bean", "d": "marshmallow ghost",
         "e": "cherry heart", "f": "candy corn"}

for _k in pal.KINDS:
    image("movingimg/candy%s.png" % _k, 128, 128, "candy kind %s, %s" % (_k, NAMES[_k]),
          "board piece at cwidth x cheight (32 pt); preloaded")(_plain(_k))


# ---- line candy: bold vertical stripes; the game turns it 90 degrees for a horizontal one -----------------------

def _chevron(cx, cy, s, up):
    d = -1 if up else 1
    pts = [(cx - s * 0.5, cy - d * s * 0.18), (cx, cy + d * s * 0.32), (cx + s * 0.5, cy - d * s * 0.18),
           (cx + s * 0.28, cy - d * s * 0.3), (cx, cy + d * s * 0.02), (cx - s * 0.28, cy - d * s * 0.3)]
    return svg.polygon(pts)


STRIPE = {"d": "#4f74d0", "f": "#7a2fb0"}  # white stripes would vanish on the two pale kinds


def line_candy(doc, k, cx=64, cy=64, s=92):
    out = kind_body(doc, k, cx, cy, s)
    shape = kind_shape(k, cx, cy, s)
    w = ow(s)
    stripes = []
    for i in (-1, 0, 1):
        x = cx + i * s * 0.25
        stripes.append(svg.rrect(x - s * 0.065, cy - s * 0.7, s * 0.13, s * 1.4, s * 0.03).el(
            fill=STRIPE.get(k, pal.WHITE), fill_opacity=0.92, stroke=pal.OUTLINE, stroke_width=w * 0.55))
    out.append(g(stripes, clip_path=doc.clip(shape)))
    out.append(shape.el(fill="none", stroke=pal.OUTLINE, stroke_width=w, stroke_linejoin="round"))
    glow = doc.glow(2, pal.CANDLE, 0.9)
    for up, y in ((True, 14), (False, 114)):
        out.append(_chevron(cx, y, 25, up).el(fill=pal.CANDLE, stroke=pal.OUTLINE, stroke_width=3,
                                               stroke_linejoin="round", filter=glow))
    return out


# ---- wrapped candy: the candy in a twisted cellophane wrapper ------------------------------------------------------

def wrapper_end(doc, k, cx, cy, s, side):
    main, light, dark = pal.KIND_COLOURS[k]
    x0 = cx + side * s * 0.26
    x1 = cx + side * s * 0.6
    pts = [(x0, cy - s * 0.06), (lerp(x0, x1, 0.55), cy - s * 0.2), (x1, cy - s * 0.34), (x1 + side * s * 0.02, cy - s * 0.17),
           (x1 - side * s * 0.02, cy), (x1 + side * s * 0.02, cy + s * 0.17), (x1, cy + s * 0.34),
           (lerp(x0, x1, 0.55), cy + s * 0.2), (x0, cy + s * 0.06)]
    fan = svg.blob(pts, tension=0.7)
    out = svg.piece(doc, fan, pal.lighten(main, 0.2), pal.lighten(main, 0.6), dark, width=ow(s) * 0.9, gloss=False,
                    light_at=(0.4, 0.3))
    for t in (-0.2, 0.0, 0.2):  # pleats
        out.append(svg.path("M %s L %s" % (svg.P(lerp(x0, x1, 0.25), cy + t * s * 0.3),
                                           svg.P(x1 - side * s * 0.04, cy + t * s * 1.25)),
                            stroke=pal.darken(main, 0.3), stroke_width=ow(s) * 0.45, stroke_linecap="round",
                            opacity=0.7))
    knot = svg.ellipse(x0, cy, s * 0.05, s * 0.1)
    out += svg.piece(doc, knot, main, light, dark, width=ow(s) * 0.8, shadow=False, gloss=False)
    return out


def wrapped_candy(doc, k, cx=64, cy=64, s=84):
    out = []
    for side in (-1, 1):
        out += wrapper_end(doc, k, cx, cy + 2, s * 1.1, side)
    out += kind_body(doc, k, cx, cy, s)
    shape = kind_shape(k, cx, cy, s)
    clip = doc.clip(shape)
    streaks = [svg.path("M %s L %s L %s L %s Z" % (svg.P(cx - s * (0.5 - o), cy + s * 0.6), svg.P(cx + s * (0.1 + o), cy - s * 0.6),
                                                   svg.P(cx + s * (0.2 + o), cy - s * 0.6), svg.P(cx - s * (0.4 - o), cy + s * 0.6)),
                        fill=pal.WHITE, fill_opacity=0.3) for o in (0.0, 0.28)]
    out.append(g([shape.el(fill=pal.WHITE, fill_opacity=0.12)] + streaks, clip_path=clip))
    out.append(shape.el(fill="none", stroke=pal.OUTLINE, stroke_width=ow(s), stroke_linejoin="round"))
    return out


# ---- mystery flask: the candy seen through a round glass bottle ---------------------------------------------------

FLASK_BODY = (64, 80, 42)  # centre x, centre y, radius of the bowl on the 128 canvas


def flask_shape():
    cx, cy, r = FLASK_BODY
    nw = 15
    top = cy - r * math.cos(math.asin(nw / r))
    d = "M %s L %s L %s L %s L %s L %s A %s %s 0 1 0 %s Z" % (
        svg.P(cx + nw, top), svg.P(cx + nw, 27), svg.P(cx + nw + 5, 22), svg.P(cx - nw - 5, 22), svg.P(cx - nw, 27),
        svg.P(cx - nw, top), r, r, svg.P(cx + nw, top))
    return svg.Shape(d, (cx - r, 22, 2 * r, cy + r - 22))


def flask(doc, k):
    cx, cy, r = FLASK_BODY
    main, light, dark = pal.KIND_COLOURS[k]
    glass = flask_shape()
    out = [g(glass.el(fill=pal.OUTLINE, fill_opacity=0.35), transform="translate(3 5)", filter=doc.blur(3))]
    # the glass from behind: a faint tint and the far wall's darker edge
    out.append(glass.el(fill=doc.radial([(0, pal.WHITE, 0.1), (0.7, pal.ICE, 0.18), (1, pal.DUSK, 0.45)],
                                        cx=0.4, cy=0.55, r=0.7)))
    clip = doc.clip(glass)
    liquid = svg.rrect(cx - r, cy - 4, 2 * r, r + 10, 0)
    out.append(g([liquid.el(fill=pal.lighten(main, 0.25), fill_opacity=0.45),
                  svg.ellipse(cx, cy - 4, r, 5).el(fill=pal.lighten(main, 0.55), fill_opacity=0.6)], clip_path=clip))
    out += kind_body(doc, k, cx, cy + 2, 58, shadow=False)
    # the near wall: highlights on the glass, then the outline
    out.append(g([svg.path("M %s A %s %s 0 0 1 %s" % (svg.P(cx - r + 9, cy + 14), r - 9, r - 9, svg.P(cx - 16, cy - r + 11)),
                           fill="none", stroke=pal.WHITE, stroke_width=6, stroke_linecap="round", opacity=0.55),
                  svg.path("M %s L %s" % (svg.P(cx - 9, 31), svg.P(cx - 9, cy - r + 6)), stroke=pal.WHITE,
                           stroke_width=4, stroke_linecap="round", opacity=0.5),
                  svg.circle(cx + r - 16, cy + 18, 3).el(fill=pal.WHITE, fill_opacity=0.6)], clip_path=clip))
    out.append(glass.el(fill="none", stroke=pal.OUTLINE, stroke_width=5, stroke_linejoin="round"))
    cork = svg.rrect(cx - 13, 6, 26, 19, 5)
    out += svg.piece(doc, cork, pal.WOOD_LIGHT, "#e3b07a", pal.WOOD_DARK, width=4.5, shadow=False, gloss=False)
    out.append(svg.path("M %s L %s M %s L %s" % (svg.P(cx - 7, 11), svg.P(cx - 7, 20), svg.P(cx + 4, 10),
                                                 svg.P(cx + 4, 19)), stroke=pal.WOOD_DARK, stroke_width=2, opacity=0.6))
    return out


def flask_bubbles(doc):
    cx, cy, r = FLASK_BODY
    rnd = random.Random(11)
    out = []
    spots = [(-22, 10, 5), (18, 20, 4), (-6, -14, 3.5), (24, -6, 3), (-28, -6, 2.5), (6, 28, 3), (-2, -30, 2.5),
             (-12, 24, 2.5), (10, -24, 2)]
    for dx, dy, br in spots:
        x, y = cx + dx, cy + dy
        out.append(svg.circle(x, y, br).el(fill=pal.WHITE, fill_opacity=0.25, stroke=pal.WHITE, stroke_width=1.4))
        out.append(svg.circle(x - br * 0.35, y - br * 0.35, br * 0.3).el(fill=pal.WHITE))
    rnd.random()
    return out


# ---- eye ball: the candy with one big eye; its bloom when it leaves ------------------------------------------------

IRIS = {"a": "#3fae2a", "b": "#ffb347", "c": "#c8102e", "d": "#3f6fd6", "e": "#ffd23f", "f": "#7a2fb0"}


def big_eye(doc, cx, cy, r, iris, look=(0.32, -0.28), veins=True, open_wide=False):
    out = []
    ball = svg.circle(cx, cy, r)
    out += svg.piece(doc, ball, "#fbf6ee", pal.WHITE, "#d9b8b8", width=max(2.5, r * 0.14), shadow=False,
                     light_at=(0.35, 0.3), gloss=False, highlight=False)
    if veins:
        rnd = random.Random(int(r * 10))
        vs = []
        for i in range(6):
            a = rnd.uniform(0, 2 * math.pi)
            p0 = (cx + math.cos(a) * r * 0.95, cy + math.sin(a) * r * 0.95)
            p1 = (cx + math.cos(a + 0.25) * r * 0.6, cy + math.sin(a + 0.25) * r * 0.6)
            p2 = (cx + math.cos(a - 0.1) * r * 0.42, cy + math.sin(a - 0.1) * r * 0.42)
            vs.append(svg.path(svg.curve([p0, p1, p2]), fill="none", stroke=pal.BLOOD, stroke_width=r * 0.045,
                               stroke_linecap="round", opacity=0.55))
        out.append(g(vs, clip_path=doc.clip(ball)))
    ix, iy = cx + look[0] * r, cy + look[1] * r
    ir = r * (0.58 if open_wide else 0.52)
    iris_fill = doc.radial([(0, pal.lighten(iris, 0.35)), (0.6, iris), (1, pal.darken(iris, 0.5))])
    out.append(g([svg.circle(ix, iy, ir).el(fill=iris_fill, stroke=pal.OUTLINE, stroke_width=r * 0.07),
                  svg.circle(ix, iy, ir * (0.62 if open_wide else 0.48)).el(fill=pal.OUTLINE),
                  svg.circle(ix - ir * 0.35, iy - ir * 0.38, ir * 0.22).el(fill=pal.WHITE, fill_opacity=0.95),
                  svg.circle(ix + ir * 0.3, iy + ir * 0.3, ir * 0.09).el(fill=pal.WHITE, fill_opacity=0.7)],
                 clip_path=doc.clip(ball)))
    out.append(ball.el(fill="none", stroke=pal.OUTLINE, stroke_width=max(2.5, r * 0.14)))
    return out


EYE_AT = {"a": (64, 70, 0.27), "b": (64, 76, 0.25), "c": (62, 68, 0.24), "d": (64, 56, 0.26), "e": (64, 58, 0.26),
          "f": (64, 84, 0.22)}


def eyeball(doc, k):
    out = kind_body(doc, k, 64, 66 if k == "a" else 64, 110 if k == "a" else 116)
    ex, ey, er = EYE_AT[k]
    if k == "d":  # the ghost trades its face for the big eye
        out = kind_body(doc, "d", 64, 64, 116, face=False)
    out += big_eye(doc, ex, ey, er * 116, IRIS[k])
    return out


def bloom(doc, k):
    main, light, dark = pal.KIND_COLOURS[k]
    out = []
    n = 8
    for layer, (rr, col, off) in enumerate(((50, main, 0.0), (38, light, math.pi / n))):
        for i in range(n):
            a = off + 2 * math.pi * i / n
            px, py = 64 + math.cos(a) * rr * 0.55, 64 + math.sin(a) * rr * 0.55
            petal = svg.blob(place([(0, -0.5), (0.28, -0.18), (0.22, 0.3), (0, 0.5), (-0.22, 0.3), (-0.28, -0.18)],
                                   px, py, rr * 0.95, rot=math.degrees(a) + 90), tension=1.0)
            out += svg.piece(doc, petal, col if k != "d" else (pal.MARSH if layer else pal.MARSH_SHADE),
                             pal.lighten(col, 0.5), dark, width=4, shadow=(layer == 0), gloss=False)
    out += big_eye(doc, 64, 64, 32, IRIS[k], look=(0.0, 0.0), open_wide=True)
    return out


# ---- candy egg: a speckled egg in the kind's colour ----------------------------------------------------------------

def egg_shape(cx, cy, s):
    pts = []
    for i in range(40):
        t = 2 * math.pi * i / 40
        y = 0.47 * math.sin(t)
        x = 0.37 * math.cos(t) * (1 + 0.16 * math.sin(t))
        pts.append((x, y + 0.02))
    return svg.blob(place(pts, cx, cy, s))


def egg(doc, k):
    main, light, dark = pal.KIND_COLOURS[k]
    s = 114
    shape = egg_shape(64, 64, s)
    base = main if k != "f" else pal.CORN_YELLOW
    fill = None
    if k == "f":
        fill = doc.linear([(0, pal.WHITE), (0.3, "#fff8e6"), (0.34, pal.PUMPKIN), (0.62, "#ff8a2a"),
                           (0.66, pal.CORN_YELLOW), (1, "#ffc21a")], 0, 0, 0, 1)
    out = svg.piece(doc, shape, base, light, dark if k != "d" else pal.MARSH_SHADE, width=ow(s), fill=fill,
                    light_at=(0.35, 0.3))
    rnd = random.Random(ord(k))
    spots = []
    speck = pal.darken(main, 0.45) if k != "d" else "#6d86c8"
    for _ in range(16):
        a = rnd.uniform(0, 2 * math.pi)
        rr = math.sqrt(rnd.random()) * 0.85
        x = 64 + math.cos(a) * rr * s * 0.36
        y = 66 + math.sin(a) * rr * s * 0.45
        spots.append(svg.ellipse(x, y, s * rnd.uniform(0.018, 0.04), s * rnd.uniform(0.015, 0.032)).el(
            fill=speck, fill_opacity=0.75))
    for _ in range(6):
        x = 64 + rnd.uniform(-0.28, 0.28) * s
        y = 70 + rnd.uniform(-0.3, 0.3) * s
        spots.append(svg.circle(x, y, s * 0.015).el(fill=pal.WHITE, fill_opacity=0.6))
    # a zigzag band around the middle, the painted-egg look
    zz = []
    for i in range(13):
        zz.append((64 - s * 0.45 + i * s * 0.075, 72 + (s * 0.045 if i % 2 else -s * 0.045)))
    band = svg.path("M " + " L ".join(svg.P(x, y) for x, y in zz), fill="none", stroke=pal.lighten(main, 0.55)
                    if k not in "df" else pal.BLOOD, stroke_width=s * 0.045, stroke_linejoin="round", opacity=0.85)
    out.append(g(spots + [band], clip_path=doc.clip(shape)))
    out.append(shape.el(fill="none", stroke=pal.OUTLINE, stroke_width=ow(s), stroke_linejoin="round"))
    return out


# ---- pop shards: the burst an eye ball leaves in its kind's colour ------------------------------------------------

def pop(doc, k):
    main, light, dark = pal.KIND_COLOURS[k]
    # a broken piece of candy shell: jagged on its broken sides, round on its outer one
    pts = [(8, 30), (14, 14), (30, 7), (46, 10), (57, 22), (50, 30), (56, 40), (44, 46), (40, 56), (28, 50),
           (20, 56), (16, 44)]
    shard = svg.polygon(pts)
    return svg.piece(doc, shard, main if k != "f" else pal.PUMPKIN, light, dark if k != "d" else pal.MARSH_SHADE,
                     width=3.5, shadow=False, light_at=(0.35, 0.3))


def _reg(path, w, h, what, where, fn, k):
    image(path % k, w, h, what % NAMES[k], where)(lambda doc, k=k: doc.add(fn(doc, k)))


for _k in pal.KINDS:
    _reg("movingimg/candy%s1.png", 128, 128, "line candy of the %s: bold vertical stripes and arrow tips (unturned = "
         "vertical, clears a column)", "piece at cwidth x cheight, turned 90 degrees for a horizontal one", line_candy, _k)
    _reg("movingimg/candy%s2.png", 128, 128, "wrapped candy: the %s in a twisted cellophane wrapper",
         "piece at cwidth x cheight; after its first blast turned 180 degrees at scale 1.5", wrapped_candy, _k)
    _reg("movingimg/candy%sm.png", 128, 128, "mystery flask: the %s seen through a corked round glass bottle",
         "piece at tile size (34 pt) with flaskbubble.png over it", flask, _k)
    _reg("movingimg/candy%sb.png", 128, 128, "eye ball: the %s with one big veined eye looking off-centre",
         "inner image at tile size - 10 (24 pt), turned at random to look around", eyeball, _k)
    _reg("movingimg/candy%sbb.png", 128, 128, "bloomed eye ball: petals of the %s's colour around a wide-open eye",
         "faded in over candy<k>b.png while growing to 1.5 (eye-ball exit of the older board scenes)", bloom, _k)
    _reg("movingimg/egg%s.png", 128, 128, "candy egg: speckled egg in the colour of the %s",
         "piece at tile size; eggout flight at cwidth x cheight", egg, _k)
    _reg("effects/pop%s.png", 64, 64, "pop shard in the colour of the %s",
         "particle balloon_pop<k>, 20 x 20 pt, when an eye ball leaves", pop, _k)

image("movingimg/flaskbubble.png", 128, 128, "bubbles inside the flask's bowl, over the mystery flask",
      "tile size at alpha 0.5, bobbing 1 pt")(lambda doc: doc.add(flask_bubbles(doc)))
