"""Shared pieces of the screen art: the wooden-and-bone frame family, buttons, bones, text and icon glyphs.

Every panel, button and plate of the menus is drawn from these, so they read as one family: rounded wooden frames
with bone trim on plum, candle-yellow words with a dark plum outline, lit from the top left. Sizes are in pixels
of the output image. Standard library only; rendering goes through svg.py (rsvg-convert).
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette as pal  # noqa: E402
import svg  # noqa: E402
from svg import el, g, path  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")

# Faces from Debian's font packages, found through fontconfig by family name.
FACE_DISPLAY = "Cherry Bomb"  # round and heavy: buttons, ribbons, the logo
FACE_GOTHIC = "Blankenburg_UNZ1A"  # a blackletter for the maker's mark
FACE_READ = "Open Sans"  # how-to page text
FACE_READ_COND = "Open Sans Condensed"

OUTLINE = pal.OUTLINE


def fmt(v):
    return svg._fmt(float(v))


def label(x, y, s, size, fill=pal.CANDLE, outline=OUTLINE, outline_width=None, family=FACE_DISPLAY, anchor="middle",
          weight=None, **kw):
    """A word in candle yellow with the dark outline painted beneath it, baseline at y."""
    width = size * 0.2 if outline_width is None else outline_width
    return svg.text(x, y, s, size, family, fill, outline=outline, outline_width=width, anchor=anchor, weight=weight,
                    **kw)


def shadowed(doc, items, dx, dy, blur, opacity=0.45):
    """A soft plum drop shadow of the given elements, to lay beneath them."""
    return g(g(items, transform="translate(%s %s)" % (fmt(dx), fmt(dy))), filter=doc.blur(blur), opacity=fmt(opacity))


def silhouette(items, colour):
    """The elements painted flat in one colour (for shadows and cut-outs)."""
    return g(items, fill=colour, stroke=colour, style="fill:%s;stroke:%s" % (colour, colour))


# ---- materials -----------------------------------------------------------------------------------------------


def wood_fill(doc, shape, seed, base=pal.WOOD, horizontal=True, grain=14):
    """A shape filled with lit wood and its grain; returns element strings."""
    x, y, w, h = shape.bbox
    rng = random.Random(seed)
    light, dark = pal.mix(base, pal.WOOD_LIGHT, 0.6), pal.mix(base, pal.WOOD_DARK, 0.7)
    grad = doc.linear([(0, light), (0.45, base), (1, dark)], x1=0, y1=0, x2=0.35, y2=1)
    out = [shape.el(fill=grad)]
    lines = []
    span = h if horizontal else w
    for i in range(grain):
        t = (i + rng.uniform(0.2, 0.8)) / grain
        pts = []
        steps = 8
        for k in range(steps + 1):
            u = k / steps
            wob = math.sin(u * math.pi * rng.uniform(1, 3) + rng.uniform(0, 6)) * span * 0.012
            if horizontal:
                pts.append((x + u * w, y + t * h + wob))
            else:
                pts.append((x + t * w + wob, y + u * h))
        lines.append(path(svg.curve(pts), fill="none", stroke=pal.WOOD_DARK, stroke_width=fmt(max(1.0, span * 0.006)),
                          stroke_opacity=fmt(rng.uniform(0.35, 0.7)), stroke_linecap="round"))
    # A knot or two.
    for _ in range(2):
        kx, ky = x + rng.uniform(0.15, 0.85) * w, y + rng.uniform(0.2, 0.8) * h
        r = span * rng.uniform(0.03, 0.05)
        lines.append(el("ellipse", cx=kx, cy=ky, rx=r * (2.2 if horizontal else 1), ry=r * (1 if horizontal else 2.2),
                        fill="none", stroke=pal.WOOD_DARK, stroke_width=fmt(max(1.0, span * 0.008)), stroke_opacity=0.6))
    out.append(g(lines, clip_path=doc.clip(shape)))
    return out


def plum_fill(doc, shape, top=pal.DUSK, bottom=pal.MIDNIGHT):
    x, y, w, h = shape.bbox
    grad = doc.linear([(0, pal.mix(top, pal.PLUM, 0.35)), (0.55, pal.PLUM), (1, bottom)])
    glow = doc.radial([(0, pal.DUSK, 0.55), (1, pal.DUSK, 0)], cx=0.3, cy=0.2, r=0.8)
    return [shape.el(fill=grad), shape.el(fill=glow)]


# ---- bones ---------------------------------------------------------------------------------------------------


def bone_parts(x1, y1, x2, y2, t):
    """A bone from (x1, y1) to (x2, y2), t thick: the shaft and its four knobs, as Shapes."""
    dx, dy = x2 - x1, y2 - y1
    n = math.hypot(dx, dy) or 1.0
    ux, uy = dx / n, dy / n
    px, py = -uy, ux
    half = t * 0.32
    shaft = svg.polygon([(x1 + px * half, y1 + py * half), (x2 + px * half, y2 + py * half),
                         (x2 - px * half, y2 - py * half), (x1 - px * half, y1 - py * half)])
    r = t * 0.34
    knobs = []
    for (ex, ey), sgn in (((x1, y1), 1), ((x2, y2), -1)):
        cx, cy = ex - ux * sgn * r * 0.1, ey - uy * sgn * r * 0.1
        knobs.append(svg.circle(cx + px * r * 0.85, cy + py * r * 0.85, r))
        knobs.append(svg.circle(cx - px * r * 0.85, cy - py * r * 0.85, r))
    return [shaft] + knobs


def union(doc, parts, fill, outline=OUTLINE, width=4.0, shade=True):
    """Shapes drawn as one body: their outlines first, then their fills, so inner seams vanish."""
    out = [p.el(fill="none", stroke=outline, stroke_width=fmt(width * 2), stroke_linejoin="round") for p in parts]
    out += [p.el(fill=fill) for p in parts]
    if shade:
        xs = [p.bbox[0] for p in parts] + [p.bbox[0] + p.bbox[2] for p in parts]
        ys = [p.bbox[1] for p in parts] + [p.bbox[1] + p.bbox[3] for p in parts]
        x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
        shadow = doc.linear([(0, pal.WHITE, 0.5), (0.5, pal.WHITE, 0), (1, pal.DUSK, 0.45)], x1=x0, y1=y0, x2=x1,
                            y2=y1, units="userSpaceOnUse")
        out += [p.el(fill=shadow) for p in parts]
    return out


def bone(doc, x1, y1, x2, y2, t, width=None):
    return union(doc, bone_parts(x1, y1, x2, y2, t), pal.BONE, width=width or max(1.5, t * 0.12))


def skull(doc, cx, cy, r, width=None):
    """A small bone-white skull, for corners and locks."""
    width = width or max(1.5, r * 0.12)
    head = svg.blob([(cx - r, cy - r * 0.1), (cx - r * 0.75, cy - r * 0.8), (cx, cy - r * 1.05),
                     (cx + r * 0.75, cy - r * 0.8), (cx + r, cy - r * 0.1), (cx + r * 0.6, cy + r * 0.45),
                     (cx + r * 0.5, cy + r * 0.95), (cx - r * 0.5, cy + r * 0.95), (cx - r * 0.6, cy + r * 0.45)])
    out = svg.piece(doc, head, pal.BONE, light=pal.WHITE, dark=pal.mix(pal.BONE, pal.DUSK, 0.45), width=width,
                    shadow=False, gloss=False)
    for sx in (-1, 1):
        out.append(svg.ellipse(cx + sx * r * 0.4, cy - r * 0.05, r * 0.27, r * 0.3).el(fill=OUTLINE))
    out.append(svg.polygon([(cx, cy + r * 0.25), (cx - r * 0.13, cy + r * 0.5), (cx + r * 0.13, cy + r * 0.5)])
               .el(fill=OUTLINE))
    for k in (-1, 0, 1):
        out.append(path("M %s L %s" % (svg.P(cx + k * r * 0.22, cy + r * 0.68), svg.P(cx + k * r * 0.22, cy + r * 0.95)),
                        stroke=OUTLINE, stroke_width=fmt(width * 0.8)))
    return out


# ---- frames --------------------------------------------------------------------------------------------------


def frame(doc, w, h, border, radius, seed, inset=0.0, studs=True, corner_bones=True, face=None, shadow=True):
    """A rounded wooden frame with bone trim around a plum face, filling a w x h canvas (inset pixels of margin
    for the drop shadow). Returns (elements, inner Shape)."""
    m = inset
    ow = max(2.0, min(w, h) * 0.012)
    outer = svg.rrect(m, m, w - 2 * m, h - 2 * m, radius)
    inner = svg.rrect(m + border, m + border, w - 2 * (m + border), h - 2 * (m + border), max(2.0, radius - border))
    out = []
    if shadow:
        out.append(g(outer.el(fill=OUTLINE, fill_opacity=0.55), transform="translate(%s %s)" % (fmt(m * 0.35),
                   fmt(m * 0.6)), filter=doc.blur(m * 0.35)))
    out += wood_fill(doc, outer, seed)
    # The wood's lit top-left bevel and dark lower-right bevel.
    bevel = doc.linear([(0, pal.WHITE, 0.35), (0.5, pal.WHITE, 0), (1, OUTLINE, 0.45)], x1=0, y1=0, x2=1, y2=1)
    ring = "M %s h %s v %s h %s Z " % (svg.P(-10, -10), fmt(w + 20), fmt(h + 20), fmt(-w - 20))
    out.append(g(path(outer.d + " " + inner.d, fill=bevel, fill_rule="evenodd")))
    out.append(outer.el(fill="none", stroke=OUTLINE, stroke_width=fmt(ow * 1.6)))
    out += face if face is not None else plum_fill(doc, inner)
    # Inner shadow where the face meets the frame.
    out.append(g(path(ring + inner.d, fill=OUTLINE, fill_rule="evenodd", fill_opacity=0.8,
                      transform="translate(%s %s)" % (fmt(border * 0.12), fmt(border * 0.18))),
                 clip_path=doc.clip(inner), filter=doc.blur(border * 0.25)))
    # Bone trim: a bone-white bead along the inner edge.
    out.append(inner.el(fill="none", stroke=OUTLINE, stroke_width=fmt(border * 0.34)))
    out.append(inner.el(fill="none", stroke=pal.BONE, stroke_width=fmt(border * 0.2)))
    out.append(inner.el(fill="none", stroke=pal.WHITE, stroke_width=fmt(border * 0.06), stroke_opacity=0.6,
                        transform="translate(%s %s)" % (fmt(-border * 0.03), fmt(-border * 0.03))))
    if studs:
        r = border * 0.16
        along = []
        nx = max(2, int((w - 2 * radius) / (border * 4.5)))
        ny = max(1, int((h - 2 * radius) / (border * 4.5)))
        mid = m + border * 0.5
        for i in range(nx):
            x = m + radius + (w - 2 * m - 2 * radius) * (i + 0.5) / nx
            along += [(x, mid), (x, h - mid)]
        for i in range(ny):
            y = m + radius + (h - 2 * m - 2 * radius) * (i + 0.5) / ny
            along += [(mid, y), (w - mid, y)]
        for x, y in along:
            out.append(stud(doc, x, y, r))
    if corner_bones:
        # Small crossed bones pinned over each corner of the frame, kept inside the canvas.
        t = border * 0.5
        half = border * 0.68
        c = m + border * 0.9
        for cx in (c, w - c):
            for cy in (c, h - c):
                out += bone(doc, cx - half, cy - half, cx + half, cy + half, t)
                out += bone(doc, cx + half, cy - half, cx - half, cy + half, t)
                out.append(stud(doc, cx, cy, border * 0.14))
    return out, inner


def stud(doc, x, y, r):
    grad = doc.radial([(0, pal.WHITE), (0.4, pal.BONE), (1, pal.mix(pal.BONE, pal.WOOD_DARK, 0.6))], cx=0.35, cy=0.3)
    return svg.circle(x, y, r).el(fill=grad, stroke=OUTLINE, stroke_width=fmt(max(1.0, r * 0.3)))


def plate(doc, w, h, seed, recessed=True):
    """A long recessed plate (dark inset with a bone lip), symmetric enough to be turned end over end."""
    m = h * 0.08
    shape = svg.rrect(m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2)
    grad = doc.linear([(0, pal.MIDNIGHT), (0.5, pal.PLUM), (1, pal.MIDNIGHT)])
    out = [shape.el(fill=grad)]
    if recessed:
        ring = "M -10 -10 h %s v %s h %s Z " % (fmt(w + 20), fmt(h + 20), fmt(-w - 20))
        out.append(g(path(ring + shape.d, fill=OUTLINE, fill_rule="evenodd", fill_opacity=0.9),
                     clip_path=doc.clip(shape), filter=doc.blur(h * 0.08)))
    out.append(shape.el(fill="none", stroke=pal.BONE, stroke_width=fmt(h * 0.07), stroke_opacity=0.85))
    out.append(shape.el(fill="none", stroke=OUTLINE, stroke_width=fmt(h * 0.03)))
    return out


# ---- buttons -------------------------------------------------------------------------------------------------


def round_button(doc, size, glyph, seed, face_top=pal.DUSK, face_bottom=pal.MIDNIGHT, ring=pal.WOOD):
    """A round button: wooden ring, bone bead, plum face, and the glyph (elements drawn on a 100-unit face centred
    at 0,0), filling a size x size canvas with room for the shadow."""
    c = size / 2.0
    R = size * 0.44
    out = [g(svg.circle(c + size * 0.015, c + size * 0.03, R).el(fill=OUTLINE, fill_opacity=0.55),
             filter=doc.blur(size * 0.02))]
    disc = svg.circle(c, c, R)
    out += wood_fill(doc, disc, seed, base=ring, grain=9)
    bevel = doc.linear([(0, pal.WHITE, 0.45), (0.5, pal.WHITE, 0), (1, OUTLINE, 0.55)], x1=0.15, y1=0.1, x2=0.85,
                       y2=0.9)
    out.append(disc.el(fill=bevel))
    out.append(disc.el(fill="none", stroke=OUTLINE, stroke_width=fmt(size * 0.028)))
    inner = svg.circle(c, c, R * 0.78)
    face = doc.radial([(0, pal.mix(face_top, pal.WHITE, 0.12)), (0.55, face_top), (1, face_bottom)], cx=0.38, cy=0.3,
                      r=0.8)
    out.append(inner.el(fill=face))
    out.append(g(path("M -10 -10 h %s v %s h %s Z %s" % (fmt(size + 20), fmt(size + 20), fmt(-size - 20), inner.d),
                      fill=OUTLINE, fill_rule="evenodd", fill_opacity=0.8,
                      transform="translate(%s %s)" % (fmt(size * 0.012), fmt(size * 0.02))),
                 clip_path=doc.clip(inner), filter=doc.blur(size * 0.02)))
    out.append(inner.el(fill="none", stroke=OUTLINE, stroke_width=fmt(size * 0.04)))
    out.append(inner.el(fill="none", stroke=pal.BONE, stroke_width=fmt(size * 0.022)))
    k = R * 0.78 / 50.0
    out.append(g(glyph, transform="translate(%s %s) scale(%s)" % (fmt(c), fmt(c), fmt(k))))
    # A glassy sheen over the face, top left.
    sheen = doc.linear([(0, pal.WHITE, 0.28), (1, pal.WHITE, 0)])
    out.append(el("ellipse", cx=c - R * 0.2, cy=c - R * 0.38, rx=R * 0.5, ry=R * 0.26, fill=sheen,
                  transform="rotate(-25 %s %s)" % (fmt(c - R * 0.2), fmt(c - R * 0.38))))
    return out


def pill_button(doc, w, h, glyph, text, seed, text_size=None):
    """A wide wooden button with bone ends: an optional glyph at the left (100-unit face) and a word."""
    m = h * 0.08
    body = svg.rrect(m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2)
    out = [g(body.el(fill=OUTLINE, fill_opacity=0.5), transform="translate(%s %s)" % (fmt(h * 0.02), fmt(h * 0.05)),
             filter=doc.blur(h * 0.04))]
    out += wood_fill(doc, body, seed, grain=6)
    bevel = doc.linear([(0, pal.WHITE, 0.4), (0.5, pal.WHITE, 0), (1, OUTLINE, 0.5)])
    out.append(body.el(fill=bevel))
    face = svg.rrect(m + h * 0.12, m + h * 0.12, w - 2 * m - h * 0.24, h - 2 * m - h * 0.24, (h - 2 * m) / 2 - h * 0.12)
    out += plum_fill(doc, face)
    out.append(face.el(fill="none", stroke=pal.BONE, stroke_width=fmt(h * 0.05)))
    out.append(body.el(fill="none", stroke=OUTLINE, stroke_width=fmt(h * 0.06)))
    x_text = w / 2.0
    if glyph is not None:
        gs = (h - 2 * m) * 0.36 / 50.0
        gx = m + h * 0.5
        out.append(g(glyph, transform="translate(%s %s) scale(%s)" % (fmt(gx), fmt(h / 2.0), fmt(gs))))
        x_text = (gx + h * 0.35 + w - m - h * 0.3) / 2.0
    size = text_size or h * 0.5
    out.append(label(x_text, h / 2.0 + size * 0.36, text, size, outline_width=size * 0.16))
    return out


# ---- glyphs (on a 100-unit face centred at 0,0, candle yellow with the dark outline) -------------------------


def glyph_style(width=7.0, fill=pal.CANDLE):
    return dict(fill=fill, stroke=OUTLINE, stroke_width=fmt(width), stroke_linejoin="round", paint_order="stroke")


def g_play():
    return [path("M -14 -30 L 30 0 L -14 30 Z", **glyph_style(8))]


def g_arrow(direction=1):
    """A fat arrow pointing right (1) or left (-1)."""
    pts = [(-30, -9), (2, -9), (2, -26), (32, 0), (2, 26), (2, 9), (-30, 9)]
    pts = [(x * direction, y) for x, y in pts]
    return [svg.polygon(pts).el(**glyph_style(7))]


def g_next():
    return [path("M -30 -24 L -2 0 L -30 24 Z M 0 -24 L 28 0 L 0 24 Z", **glyph_style(7))]


def g_home():
    d = ("M -30 -2 L 0 -30 L 30 -2 L 22 -2 L 22 28 L 6 28 L 6 8 L -6 8 L -6 28 L -22 28 L -22 -2 Z")
    return [path(d, **glyph_style(7)), path("M 12 -22 L 20 -22 L 20 -10", fill="none", stroke=OUTLINE,
                                            stroke_width=0)]


def g_restart():
    # Three quarters of a ring with an arrow head.
    r_out, r_in = 28, 15
    a0, a1 = math.radians(-60), math.radians(220)

    def pt(r, a):
        return svg.P(r * math.cos(a), r * math.sin(a))
    d = ("M %s A %d %d 0 1 1 %s L %s A %d %d 0 1 0 %s Z" % (pt(r_out, a0), r_out, r_out, pt(r_out, a1), pt(r_in, a1),
                                                             r_in, r_in, pt(r_in, a0)))
    tip = (21.5 * math.cos(a0) + 16, 21.5 * math.sin(a0) + 4)
    head = svg.polygon([(21.5 * math.cos(a0) - 12, 21.5 * math.sin(a0) - 10),
                        (21.5 * math.cos(a0) + 14, 21.5 * math.sin(a0) - 14), tip])
    return [path(d + " " + head.d, **glyph_style(7))]


def g_levels():
    out = []
    for r in range(3):
        for c in range(3):
            out.append(svg.rrect(-31 + c * 22, -31 + r * 22, 18, 18, 4).el(**glyph_style(5)))
    return out


def g_gear():
    pts = []
    n = 8
    for i in range(n * 4):
        a = 2 * math.pi * i / (n * 4)
        r = 31 if (i % 4) in (1, 2) else 23
        pts.append((r * math.cos(a), r * math.sin(a)))
    body = svg.polygon(pts)
    hole = svg.circle(0, 0, 10)
    return [path(body.d + " " + hole.d, fill_rule="evenodd", **glyph_style(6))]


def g_cross():
    d = "M -22 -30 L 0 -8 L 22 -30 L 30 -22 L 8 0 L 30 22 L 22 30 L 0 8 L -22 30 L -30 22 L -8 0 L -30 -22 Z"
    return [path(d, **glyph_style(6, pal.BONE))]


def g_speaker(on=True):
    d = "M -34 -11 L -20 -11 L -2 -28 L -2 28 L -20 11 L -34 11 Z"
    out = [path(d, **glyph_style(7))]
    if on:
        for r in (14, 26):
            a = math.radians(48)
            out.append(path("M %s A %d %d 0 0 1 %s" % (svg.P(4 + r * math.cos(-a), r * math.sin(-a)), r, r,
                                                        svg.P(4 + r * math.cos(a), r * math.sin(a))),
                            fill="none", stroke=OUTLINE, stroke_width=13, stroke_linecap="round"))
            out.append(path("M %s A %d %d 0 0 1 %s" % (svg.P(4 + r * math.cos(-a), r * math.sin(-a)), r, r,
                                                        svg.P(4 + r * math.cos(a), r * math.sin(a))),
                            fill="none", stroke=pal.CANDLE, stroke_width=6, stroke_linecap="round"))
    else:
        for a, b in (((8, -13), (32, 13)), ((8, 13), (32, -13))):
            line = "M %s L %s" % (svg.P(*a), svg.P(*b))
            out.append(path(line, stroke=OUTLINE, stroke_width=15, stroke_linecap="round"))
            out.append(path(line, stroke=pal.BLOOD, stroke_width=8, stroke_linecap="round"))
    return out


def g_candle(lit=True):
    out = []
    body = svg.rrect(-13, -4, 26, 36, 5)
    out.append(body.el(**glyph_style(6, pal.BONE)))
    out.append(path("M -13 4 Q -8 10 -4 4 Q 0 14 6 4 Q 10 9 13 4", fill="none", stroke=OUTLINE, stroke_width=2.5))
    out.append(path("M 0 -4 L 0 -12", stroke=OUTLINE, stroke_width=4, stroke_linecap="round"))
    if lit:
        out.append(el("ellipse", cx=0, cy=-22, rx=16, ry=20, fill=pal.EMBER, fill_opacity=0.35))
        flame = "M 0 -38 Q 11 -22 6 -14 Q 0 -9 -6 -14 Q -11 -22 0 -38 Z"
        out.append(path(flame, fill=pal.PUMPKIN, stroke=OUTLINE, stroke_width=3.5, stroke_linejoin="round"))
        out.append(path("M 0 -30 Q 5 -20 2 -16 Q 0 -14 -2 -16 Q -5 -20 0 -30 Z", fill=pal.CANDLE))
    else:
        out.append(path(svg.curve([(0, -13), (5, -20), (-3, -28), (4, -36)]), fill="none", stroke=pal.STONE_LIGHT,
                        stroke_width=4, stroke_linecap="round", stroke_opacity=0.8))
    return out


def g_thumb():
    d = ("M -26 -2 L -14 -2 L -14 28 L -26 28 Z M -10 -2 L 2 -26 Q 10 -30 10 -20 L 8 -8 L 26 -8 Q 34 -6 31 2 "
         "L 25 24 Q 22 29 16 28 L -10 28 Z")
    return [path(d, **glyph_style(6))]


def g_camera():
    body = svg.rrect(-32, -18, 64, 46, 10)
    out = [body.el(**glyph_style(6)), svg.rrect(-14, -28, 28, 14, 4).el(**glyph_style(5)),
           svg.circle(0, 5, 15).el(fill=pal.PLUM, stroke=OUTLINE, stroke_width=6),
           svg.circle(0, 5, 8).el(fill=pal.DUSK, stroke=OUTLINE, stroke_width=2),
           svg.circle(-3, 2, 3).el(fill=pal.WHITE, fill_opacity=0.8),
           svg.circle(22, -8, 3.5).el(fill=pal.PUMPKIN, stroke=OUTLINE, stroke_width=2)]
    return out


def g_bubble():
    """A speech bubble with a small bat: the short-message page."""
    d = "M -30 -24 Q -30 -30 -24 -30 L 24 -30 Q 30 -30 30 -24 L 30 8 Q 30 14 24 14 L -4 14 L -18 30 L -14 14 " \
        "L -24 14 Q -30 14 -30 8 Z"
    bat = ("M 0 -12 Q 4 -16 6 -12 L 8 -16 L 10 -10 Q 18 -16 24 -10 Q 18 -8 18 -2 Q 12 -6 8 -2 Q 4 -8 0 -2 "
           "Q -4 -8 -8 -2 Q -12 -6 -18 -2 Q -18 -8 -24 -10 Q -18 -16 -10 -10 L -8 -16 L -6 -12 Q -4 -16 0 -12 Z")
    return [path(d, **glyph_style(6)), path(bat, fill=pal.PLUM, transform="translate(0 2)")]


def g_check():
    d = "M -30 2 L -18 -10 L -6 4 L 20 -26 L 32 -14 L -6 28 Z"
    return [path(d, fill=pal.SLIME, stroke=OUTLINE, stroke_width=7, stroke_linejoin="round", paint_order="stroke")]


def g_padlock():
    out = [path("M -16 -2 L -16 -14 A 16 16 0 0 1 16 -14 L 16 -2", fill="none", stroke=OUTLINE, stroke_width=15),
           path("M -16 -2 L -16 -14 A 16 16 0 0 1 16 -14 L 16 -2", fill="none", stroke=pal.STONE_LIGHT,
                stroke_width=7),
           svg.rrect(-26, -4, 52, 38, 7).el(**glyph_style(6, pal.STONE)),
           path("M -22 4 L 22 4", stroke=pal.STONE_LIGHT, stroke_width=3, stroke_opacity=0.7),
           svg.circle(0, 12, 5.5).el(fill=OUTLINE), path("M -3 14 L 3 14 L 4 25 L -4 25 Z", fill=OUTLINE)]
    return out


def write(doc, rel, width=None, height=None):
    """Renders the drawing to assets/<rel> and says so."""
    out = os.path.join(ASSETS, rel)
    doc.render(out, width, height)
    print("wrote", rel)
