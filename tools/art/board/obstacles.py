"""Obstacles and cell art: crate, pies, net, slime splats, bats, keys, keyhole, bone frame, dynamite, and the
pulp tiles under the cells."""

import math
import random

from candies import kind_shape
from common import image, lerp, pal, place, ring, svg

g = svg.g
el = svg.el
P = svg.P


def line(x0, y0, x1, y1, **kw):
    return svg.path("M %s L %s" % (P(x0, y0), P(x1, y1)), **kw)


# ---- crate: a nailed wooden box ----------------------------------------------------------------------------------

def nail(x, y, r=4.2):
    return [svg.circle(x, y, r).el(fill="#9a94a8", stroke=pal.OUTLINE, stroke_width=2),
            svg.circle(x - r * 0.3, y - r * 0.3, r * 0.35).el(fill=pal.WHITE, fill_opacity=0.8)]


def plank(doc, x, y, w, h, tone, seed, width=4.5):
    rnd = random.Random(seed)
    sh = svg.rrect(x, y, w, h, min(w, h) * 0.18)
    out = svg.piece(doc, sh, tone, pal.lighten(tone, 0.3), pal.darken(tone, 0.4), width=width, shadow=False,
                    gloss=False, light_at=(0.3, 0.2))
    grain = []
    horizontal = w >= h
    for i in range(3):
        if horizontal:
            yy = y + h * (0.25 + 0.25 * i) + rnd.uniform(-2, 2)
            grain.append(svg.path(svg.curve([(x + w * 0.08, yy), (x + w * 0.4, yy + rnd.uniform(-3, 3)),
                                             (x + w * 0.7, yy + rnd.uniform(-3, 3)), (x + w * 0.92, yy)]),
                                  fill="none", stroke=pal.WOOD_DARK, stroke_width=1.6, opacity=0.5))
        else:
            xx = x + w * (0.25 + 0.25 * i) + rnd.uniform(-2, 2)
            grain.append(svg.path(svg.curve([(xx, y + h * 0.08), (xx + rnd.uniform(-3, 3), y + h * 0.5),
                                             (xx, y + h * 0.92)]),
                                  fill="none", stroke=pal.WOOD_DARK, stroke_width=1.6, opacity=0.5))
    out.append(g(grain, clip_path=doc.clip(sh)))
    return out


@image("movingimg/twirl2.png", 144, 136, "crate: a nailed wooden box with a cross brace",
       "piece at (tile width + 2) x tile height (36 x 34 pt)")
def crate(doc):
    W, H = 144, 136
    box = svg.rrect(6, 5, W - 13, H - 12, 12)
    doc.add(g(box.el(fill=pal.OUTLINE, fill_opacity=0.4), transform="translate(3 4)", filter=doc.blur(3)))
    doc.add(box.el(fill=pal.WOOD_DARK, stroke=pal.OUTLINE, stroke_width=5))
    inner = (24, 23, W - 48, H - 47)
    # the back boards seen between the frame
    for i in range(3):
        doc.add(plank(doc, inner[0], inner[1] + i * inner[3] / 3, inner[2], inner[3] / 3, pal.WOOD, 10 + i, 3.5))
    # the diagonal brace
    bx0, by0, bx1, by1 = inner[0] + 4, inner[1] + inner[3] - 4, inner[0] + inner[2] - 4, inner[1] + 4
    ang = math.degrees(math.atan2(by1 - by0, bx1 - bx0))
    ln = math.hypot(bx1 - bx0, by1 - by0)
    doc.add(svg.translate((bx0 + bx1) / 2, (by0 + by1) / 2, plank(doc, -ln / 2, -10, ln, 20, pal.WOOD_LIGHT, 5, 4),
                          rotate=ang))
    # the frame boards
    doc.add(plank(doc, 6, 5, W - 13, 20, pal.WOOD_LIGHT, 1))
    doc.add(plank(doc, 6, H - 27, W - 13, 20, pal.WOOD_LIGHT, 2))
    doc.add(plank(doc, 6, 22, 20, H - 46, pal.mix(pal.WOOD_LIGHT, pal.WOOD, 0.4), 3))
    doc.add(plank(doc, W - 27, 22, 20, H - 46, pal.mix(pal.WOOD_LIGHT, pal.WOOD, 0.4), 4))
    for x, y in ((16, 15), (W - 17, 15), (16, H - 17), (W - 17, H - 17), (W / 2, 15), (W / 2, H - 17)):
        doc.add(nail(x, y))
    doc.add(box.el(fill="none", stroke=pal.OUTLINE, stroke_width=5))


# ---- pies ------------------------------------------------------------------------------------------------------

def pie_base(doc, cx, cy, r):
    out = [g(svg.circle(cx, cy, r).el(fill=pal.OUTLINE, fill_opacity=0.4), transform="translate(3 5)",
             filter=doc.blur(3))]
    crust = svg.blob(ring(48, r, r, cx, cy, wobble=lambda t: 0.97 + 0.03 * abs(math.cos(6 * t))))
    out += svg.piece(doc, crust, "#dc9a48", "#f7cf8c", "#8a4f1c", width=5, shadow=False, gloss=False,
                     light_at=(0.35, 0.3))
    # the fluted rim: a thumbprint in every flute
    for i in range(12):
        a = 2 * math.pi * (i + 0.5) / 12
        x, y = cx + math.cos(a) * r * 0.86, cy + math.sin(a) * r * 0.86
        out.append(svg.ellipse(x, y, r * 0.075, r * 0.045).el(fill="#a8642a", fill_opacity=0.55,
                                                              transform="rotate(%s %s %s)" % (
                                                                  math.degrees(a) + 90, x, y)))
    return out


@image("movingimg/icing2.png", 128, 128, "pie: a pumpkin pie with a crimped crust and a dollop of cream",
       "piece at tile size (34 pt)")
def pie(doc):
    cx, cy, r = 64, 63, 55
    doc.add(pie_base(doc, cx, cy, r))
    filling = svg.circle(cx, cy, r * 0.74)
    doc.add(svg.piece(doc, filling, "#e8741c", "#ffa552", "#a4460c", width=4, shadow=False, gloss=False,
                      light_at=(0.35, 0.3)))
    # a spice swirl and the cream on top
    doc.add(svg.path(svg.curve([(cx - 26, cy + 8), (cx - 14, cy + 26), (cx + 14, cy + 24), (cx + 28, cy + 4),
                                (cx + 22, cy - 22)]), fill="none", stroke="#b5520f", stroke_width=3,
                     stroke_linecap="round", opacity=0.6))
    cream = svg.blob(svg.star_points(cx, cy, 21, 16, 10, rot=-90), tension=1.1)
    doc.add(svg.piece(doc, cream, pal.BONE, pal.WHITE, "#c9b998", width=3.5, light_at=(0.35, 0.3)))
    for i in range(10):  # the piping ridges run into the middle
        a = 2 * math.pi * i / 10 - math.pi / 2
        doc.add(line(cx + math.cos(a) * 5, cy + math.sin(a) * 5, cx + math.cos(a) * 15, cy + math.sin(a) * 15,
                     stroke="#c9b998", stroke_width=2, stroke_linecap="round", opacity=0.8))
    doc.add(svg.circle(cx - 1, cy - 2, 4).el(fill=pal.WHITE))


@image("movingimg/icing.png", 128, 128, "pie of the older board scenes: a lattice-topped pumpkin pie",
       "piece at tile size (34 pt) in the older board scenes")
def lattice_pie(doc):
    cx, cy, r = 64, 63, 55
    doc.add(pie_base(doc, cx, cy, r))
    filling = svg.circle(cx, cy, r * 0.76)
    doc.add(svg.piece(doc, filling, "#e8741c", "#ffa552", "#a4460c", width=4, shadow=False, light_at=(0.35, 0.3)))
    strips = []
    offs = (-30, 0, 30)
    vert = lambda o: svg.rrect(cx + o - 9, cy - r, 18, 2 * r, 7)
    horiz = lambda o: svg.rrect(cx - r, cy + o - 9, 2 * r, 18, 7)
    for o in offs:
        strips.append(vert(o).el(fill="#e6a55a", stroke="#7a4318", stroke_width=3))
    for o in offs:
        strips.append(horiz(o).el(fill="#efb56c", stroke="#7a4318", stroke_width=3))
    # weave: every other crossing the upright strip lies on top
    for i, ox in enumerate(offs):
        for j, oy in enumerate(offs):
            if (i + j) % 2 == 0:
                strips.append(svg.rrect(cx + ox - 9, cy + oy - 12, 18, 24, 4).el(fill="#e6a55a"))
                strips.append(line(cx + ox - 9, cy + oy - 12, cx + ox - 9, cy + oy + 12, stroke="#7a4318",
                                   stroke_width=3))
                strips.append(line(cx + ox + 9, cy + oy - 12, cx + ox + 9, cy + oy + 12, stroke="#7a4318",
                                   stroke_width=3))
    doc.add(g(strips, clip_path=doc.clip(filling)))
    doc.add(filling.el(fill="none", stroke=pal.OUTLINE, stroke_width=4))


# ---- net: a spider web laid over the candy -----------------------------------------------------------------------

@image("movingimg/net2.png", 148, 148, "net: a pale spider web over the candy, mostly transparent (flies off tinted "
       "red)", "attachment at (tile + 3) pt, centred on the candy")
def net(doc):
    cx, cy = 74, 74
    spokes = 10
    rnd = random.Random(21)
    angles = [2 * math.pi * i / spokes + rnd.uniform(-0.12, 0.12) for i in range(spokes)]
    reach = [rnd.uniform(66, 72) for _ in range(spokes)]
    threads = []
    for a, r in zip(angles, reach):
        threads.append("M %s L %s" % (P(cx, cy), P(cx + math.cos(a) * r, cy + math.sin(a) * r)))
    for rr in (14, 27, 40, 53, 65):
        pts = []
        for i in range(spokes + 1):
            a0, a1 = angles[i % spokes], angles[(i + 1) % spokes] + (2 * math.pi if i + 1 >= spokes else 0)
            r0 = min(rr, reach[i % spokes] - 2)
            p0 = (cx + math.cos(a0) * r0, cy + math.sin(a0) * r0)
            if i < spokes:
                r1 = min(rr, reach[(i + 1) % spokes] - 2)
                p1 = (cx + math.cos(a1) * r1, cy + math.sin(a1) * r1)
                am = (a0 + a1) / 2
                sag = (cx + math.cos(am) * r0 * 0.88, cy + math.sin(am) * r0 * 0.88)
                threads.append("M %s Q %s %s" % (P(*p0), P(*sag), P(*p1)))
    d = " ".join(threads)
    doc.add(svg.path(d, fill="none", stroke=pal.OUTLINE, stroke_width=5.5, stroke_linecap="round", opacity=0.55))
    doc.add(svg.path(d, fill="none", stroke=pal.BONE, stroke_width=2.6, stroke_linecap="round", opacity=0.95))
    # dew on the threads
    for i in range(7):
        a = angles[rnd.randrange(spokes)]
        rr = rnd.choice((27, 40, 53))
        doc.add(svg.circle(cx + math.cos(a) * rr, cy + math.sin(a) * rr, 2.6).el(fill=pal.WHITE,
                                                                                 stroke=pal.OUTLINE, stroke_width=1))


# ---- slime splats ------------------------------------------------------------------------------------------------

def splat(doc, seed):
    rnd = random.Random(seed)
    cx, cy = 78, 74
    lobes = rnd.randint(6, 9)
    phase = rnd.uniform(0, 6.3)
    bumps = [(2 * math.pi * j / lobes + phase, rnd.uniform(0.0, 0.12), 0.3) for j in range(lobes)]
    # drips: narrow tongues hanging from the lower edge
    drips = [(math.pi / 2 + rnd.uniform(-0.75, 0.75), rnd.uniform(0.14, 0.2), 0.08) for _ in range(rnd.randint(2, 3))]
    pts = []
    n = 90
    for i in range(n):
        t = 2 * math.pi * i / n
        k = 1.0
        for a, amp, wd in bumps + drips:
            dd = math.atan2(math.sin(t - a), math.cos(t - a))
            k += amp * math.exp(-(dd / wd) ** 2)
        pts.append((cx + math.cos(t) * 60 * k, cy + math.sin(t) * 56 * k))
    body = svg.blob(pts)
    drops = []
    for a, amp, _ in drips:  # a drop about to fall from each drip
        rr = 56 * (1 + amp) + 8
        drops.append(svg.circle(cx + math.cos(a) * rr * 1.05, min(cy + math.sin(a) * rr, 142), rnd.uniform(4.5, 6)))
    for j in range(rnd.randint(2, 3)):
        a = rnd.uniform(math.pi, 2 * math.pi)
        rr = rnd.uniform(64, 68)
        drops.append(svg.circle(cx + math.cos(a) * rr, max(cy + math.sin(a) * rr * 0.95, 12), rnd.uniform(3.5, 6)))
    fill = doc.radial([(0, pal.TOXIC, 0.3), (0.5, pal.SLIME, 0.45), (0.8, "#4fae22", 0.8), (1, "#2f7a12", 0.95)],
                      cx=0.5, cy=0.45, r=0.55)
    out = []
    for s in [body] + drops:
        out.append(g(s.el(fill=pal.OUTLINE, fill_opacity=0.25), transform="translate(2 3)", filter=doc.blur(2)))
    out.append(body.el(fill=fill, stroke=pal.OUTLINE, stroke_width=4.5, stroke_linejoin="round"))
    out.append(g([body.el(fill="none", stroke=pal.TOXIC, stroke_width=4, opacity=0.5, transform="translate(3 3)")],
                 clip_path=doc.clip(body)))
    for s in drops:
        out += svg.piece(doc, s, pal.SLIME, pal.TOXIC, "#2f7a12", width=3.5, shadow=False, gloss=False)
    for i in range(3):
        a = rnd.uniform(3.5, 4.3)
        rr = rnd.uniform(24, 42)
        x, y = cx + math.cos(a) * rr, cy + math.sin(a) * rr
        out.append(svg.ellipse(x, y, rnd.uniform(6, 11), rnd.uniform(3, 4.5)).el(
            fill=pal.WHITE, fill_opacity=0.6, transform="rotate(-35 %s %s)" % (x, y)))
    for s in drops:
        x, y, w, h = s.bbox
        out.append(svg.circle(x + w * 0.35, y + h * 0.35, w * 0.14).el(fill=pal.WHITE, fill_opacity=0.8))
    return out


for _i, _seed in enumerate((101, 202, 303, 404), 1):
    image("movingimg/splat%d.png" % _i, 156, 156, "slime splat %d: translucent green slime with drips, the candy "
          "showing through" % _i, "attachment at (tile + 5) pt over a slimed candy, turned by a multiple of 90")(
        lambda doc, s=_seed: doc.add(splat(doc, s)))


# ---- bats: three strengths ----------------------------------------------------------------------------------------

BAT_BODY = "#4a3a6e"
BAT_WING = "#6a4f9a"


def bat_wing(doc, cx, cy, s, side, up=0.0, torn=0, seed=0):
    """One wing, spread to the side (side -1 left, 1 right); up lifts the tip; torn cuts holes and notches."""
    rnd = random.Random(seed)
    sx = side
    tip_y = cy - s * (0.22 + up)
    pts = [(cx + sx * s * 0.08, cy - s * 0.1), (cx + sx * s * 0.25, cy - s * 0.2 - up * s * 0.5),
           (cx + sx * s * 0.47, tip_y), (cx + sx * s * 0.5, cy + s * 0.02 - up * s * 0.3),
           (cx + sx * s * 0.42, cy + s * 0.1 - up * s * 0.2), (cx + sx * s * 0.35, cy + s * 0.04 - up * s * 0.15),
           (cx + sx * s * 0.3, cy + s * 0.17 - up * s * 0.1), (cx + sx * s * 0.2, cy + s * 0.1),
           (cx + sx * s * 0.14, cy + s * 0.2), (cx + sx * s * 0.06, cy + s * 0.08)]
    wing = svg.blob(pts, tension=0.55)
    out = svg.piece(doc, wing, BAT_WING, "#a78ad6", "#2e1f4a", width=s * 0.04, gloss=False, light_at=(0.4, 0.3))
    bones = []
    for fx, fy in ((0.47, None), (0.42, 0.1), (0.3, 0.17)):
        ty = tip_y if fy is None else cy + s * fy - up * s * 0.15
        bones.append(line(cx + sx * s * 0.1, cy - s * 0.08, cx + sx * s * fx, ty, stroke="#2e1f4a",
                          stroke_width=s * 0.018, stroke_linecap="round", opacity=0.8))
    out += bones
    holes = []
    for i in range(torn):
        hx = cx + sx * s * rnd.uniform(0.22, 0.4)
        hy = cy + s * rnd.uniform(-0.12, 0.04) - up * s * 0.2
        holes.append(svg.blob(ring(7, s * rnd.uniform(0.025, 0.045), s * rnd.uniform(0.02, 0.04), hx, hy,
                                   wobble=lambda t: 1 + 0.3 * math.sin(3 * t + i))))
    return out, holes


def bat_head(doc, cx, cy, s, mood):
    out = []
    for side in (-1, 1):
        ear = svg.polygon([(cx + side * s * 0.05, cy - s * 0.1), (cx + side * s * 0.16, cy - s * 0.32),
                           (cx + side * s * 0.17, cy - s * 0.06)])
        if mood == "battered" and side == 1:
            ear = svg.polygon([(cx + s * 0.05, cy - s * 0.1), (cx + s * 0.24, cy - s * 0.2), (cx + s * 0.17, cy - s * 0.04)])
        out += svg.piece(doc, ear, BAT_BODY, "#8a76b6", "#221636", width=s * 0.035, shadow=False, gloss=False)
        out.append(svg.polygon([(cx + side * s * 0.08, cy - s * 0.1), (cx + side * s * 0.14, cy - s * 0.24),
                                (cx + side * s * 0.145, cy - s * 0.08)]).el(fill="#c77fa0", opacity=0.7))
    body = svg.ellipse(cx, cy + s * 0.06, s * 0.17, s * 0.2)
    out += svg.piece(doc, body, BAT_BODY, "#8a76b6", "#221636", width=s * 0.04, shadow=False)
    eye_y = cy - s * 0.0
    for side in (-1, 1):
        ex = cx + side * s * 0.07
        if mood == "battered":
            k = s * 0.03
            out.append(svg.path("M %s L %s M %s L %s" % (P(ex - k, eye_y - k), P(ex + k, eye_y + k), P(ex + k, eye_y - k),
                                                          P(ex - k, eye_y + k)),
                                stroke=pal.CANDLE, stroke_width=s * 0.025, stroke_linecap="round"))
        elif mood == "hurt" and side == 1:
            out.append(svg.path("M %s Q %s %s" % (P(ex - s * 0.035, eye_y), P(ex, eye_y + s * 0.03),
                                                  P(ex + s * 0.035, eye_y)), fill="none", stroke=pal.CANDLE,
                                stroke_width=s * 0.025, stroke_linecap="round"))
        else:
            out.append(svg.circle(ex, eye_y, s * 0.042).el(fill=pal.CANDLE, stroke=pal.OUTLINE, stroke_width=s * 0.015,
                                                           filter=doc.glow(s * 0.02, pal.EMBER, 0.9)))
            out.append(svg.circle(ex + s * 0.008, eye_y + s * 0.005, s * 0.018).el(fill=pal.OUTLINE))
    my = cy + s * 0.1
    if mood == "battered":
        out.append(svg.path("M %s Q %s %s Q %s %s" % (P(cx - s * 0.06, my + s * 0.01), P(cx - s * 0.03, my - s * 0.02),
                                                      P(cx, my + s * 0.01), P(cx + s * 0.03, my + s * 0.03),
                                                      P(cx + s * 0.06, my)), fill="none", stroke=pal.OUTLINE,
                            stroke_width=s * 0.02, stroke_linecap="round"))
    else:
        out.append(svg.path("M %s Q %s %s" % (P(cx - s * 0.06, my), P(cx, my + s * 0.04), P(cx + s * 0.06, my)),
                            fill="none", stroke=pal.OUTLINE, stroke_width=s * 0.02, stroke_linecap="round"))
    fangs = [(-0.035, 1), (0.035, 1)] if mood != "battered" else [(-0.035, 1)]
    for fx, _ in fangs:
        x = cx + fx * s
        out.append(svg.polygon([(x - s * 0.016, my + s * 0.012), (x + s * 0.016, my + s * 0.012),
                                (x, my + s * 0.06)]).el(fill=pal.WHITE, stroke=pal.OUTLINE, stroke_width=s * 0.01))
    return out


def bandage(cx, cy, s, rot):
    band = svg.rrect(cx - s * 0.09, cy - s * 0.03, s * 0.18, s * 0.06, s * 0.02)
    return g([band.el(fill=pal.BONE, stroke=pal.OUTLINE, stroke_width=s * 0.015),
              line(cx - s * 0.03, cy - s * 0.02, cx - s * 0.03, cy + s * 0.02, stroke="#c9b998", stroke_width=2),
              line(cx + s * 0.03, cy - s * 0.02, cx + s * 0.03, cy + s * 0.02, stroke="#c9b998", stroke_width=2)],
             transform="rotate(%s %s %s)" % (rot, cx, cy))


def bat(doc, strength):
    s, cx, cy = 112, 64, 68
    mood = {3: "whole", 2: "hurt", 1: "battered"}[strength]
    torn = {3: 0, 2: 1, 1: 3}[strength]
    out = []
    for side in (-1, 1):
        w, holes = bat_wing(doc, cx, cy, s, side, up=0.02 if strength > 1 else -0.02,
                            torn=torn if (side == 1 or strength == 1) else 0, seed=strength * 7 + side)
        if holes:
            m = doc.mask([svg.rrect(0, 0, 128, 128, 0).el(fill=pal.WHITE)] +
                         [h.el(fill=pal.BLACK) for h in holes])
            out.append(g(w, mask=m))
            out += [h.el(fill="none", stroke=pal.OUTLINE, stroke_width=2.5) for h in holes]
        else:
            out += w
    out += bat_head(doc, cx, cy, s, mood)
    if strength <= 2:
        out.append(bandage(cx - s * 0.06, cy - s * 0.13, s, -25))
    if strength == 1:
        out.append(bandage(cx + s * 0.3, cy - s * 0.02, s, 35))
        glow = doc.glow(1.5, pal.CANDLE, 0.8)
        for i, (x, y) in enumerate(((cx - 20, cy - 40), (cx + 4, cy - 46), (cx + 24, cy - 38))):
            out.append(svg.polygon(svg.star_points(x, y, 6, 2.6, 5, rot=-90 + i * 20)).el(
                fill=pal.CANDLE, stroke=pal.OUTLINE, stroke_width=1.4, filter=glow))
    return out


for _n, _what in ((3, "whole: wings spread, bright eyes"), (2, "hurt: a torn wing, a bandage, one eye shut"),
                  (1, "battered: holed wings, bandages, dizzy eyes, a bent ear, stars")):
    image("movingimg/worm%d.png" % _n, 128, 128, "bat of strength %d, %s" % (_n, _what),
          "piece at tile size (34 pt)")(lambda doc, n=_n: doc.add(bat(doc, n)))


# ---- keys, keyhole and the bone frame ---------------------------------------------------------------------------

def bone(doc, x0, y0, x1, y1, t, tone=pal.BONE):
    """A bone from (x0, y0) to (x1, y1), shaft thickness t, with knobbed ends."""
    ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
    ln = math.hypot(x1 - x0, y1 - y0)
    k = t * 0.62
    pts = [(-ln / 2 + k * 0.9, -t / 2), (ln / 2 - k * 0.9, -t / 2)]
    d = ("M %s L %s A %s %s 0 1 1 %s A %s %s 0 1 1 %s L %s A %s %s 0 1 1 %s A %s %s 0 1 1 %s Z" % (
        P(-ln / 2 + k * 0.9, -t / 2), P(ln / 2 - k * 0.9, -t / 2), k, k, P(ln / 2, 0), k, k, P(ln / 2 - k * 0.9, t / 2),
        P(-ln / 2 + k * 0.9, t / 2), k, k, P(-ln / 2, 0), k, k, P(-ln / 2 + k * 0.9, -t / 2)))
    sh = svg.Shape(d, (-ln / 2 - k, -t / 2 - k, ln + 2 * k, t + 2 * k))
    body = svg.piece(doc, sh, tone, pal.WHITE, "#b9a77f", width=max(2.5, t * 0.22), shadow=False, gloss=False,
                     light_at=(0.4, 0.2))
    del pts
    return svg.translate((x0 + x1) / 2, (y0 + y1) / 2, body, rotate=ang)


def skull(doc, cx, cy, r, tone=pal.BONE):
    head = svg.blob([(cx - r, cy - r * 0.1), (cx - r * 0.8, cy - r * 0.8), (cx, cy - r * 1.05), (cx + r * 0.8, cy - r * 0.8),
                     (cx + r, cy - r * 0.1), (cx + r * 0.6, cy + r * 0.45), (cx + r * 0.45, cy + r * 0.85),
                     (cx - r * 0.45, cy + r * 0.85), (cx - r * 0.6, cy + r * 0.45)], tension=0.9)
    out = svg.piece(doc, head, tone, pal.WHITE, "#b9a77f", width=max(2.5, r * 0.16), shadow=False, gloss=False)
    for sx in (-1, 1):
        out.append(svg.ellipse(cx + sx * r * 0.38, cy - r * 0.05, r * 0.26, r * 0.3).el(fill=pal.OUTLINE))
    out.append(svg.polygon([(cx, cy + r * 0.25), (cx - r * 0.1, cy + r * 0.45), (cx + r * 0.1, cy + r * 0.45)]).el(
        fill=pal.OUTLINE))
    for i in (-1, 0, 1):
        out.append(line(cx + i * r * 0.18, cy + r * 0.6, cx + i * r * 0.18, cy + r * 0.82, stroke=pal.OUTLINE,
                        stroke_width=max(1.2, r * 0.08)))
    return out


def bone_key(doc, cx, cy, s, rot=0.0):
    """A bone key: a little skull for its bow, a bone shaft, notched bone teeth."""
    out = []
    shaft_y = 0
    out.append(bone(doc, -s * 0.12, shaft_y, s * 0.44, shaft_y, s * 0.13))
    teeth = []
    for i, (x, h) in enumerate(((0.24, 0.2), (0.36, 0.14))):
        tooth = svg.rrect(s * x - s * 0.045, shaft_y, s * 0.09, s * h, s * 0.025)
        teeth += svg.piece(doc, tooth, pal.BONE, pal.WHITE, "#b9a77f", width=max(2.2, s * 0.03), shadow=False,
                           gloss=False)
    out = teeth + out
    out += skull(doc, -s * 0.3, shaft_y - s * 0.02, s * 0.2)
    return svg.translate(cx, cy, out, rotate=rot)


@image("movingimg/key2.png", 128, 128, "key on a candy: a bone key with a skull bow lying across the candy's foot",
       "attachment at tile size, centred 2 pt low, the candy above it at 0.9")
def key_on_candy(doc):
    doc.add(g(bone_key(doc, 66, 96, 104, rot=-8), filter=doc.glow(2.5, pal.MIDNIGHT, 0.6)))


@image("movingimg/key.png", 128, 128, "bone key turning in the keyhole", "tile size - 10 (24 pt) over the keyhole")
def key_alone(doc):
    doc.add(g(bone_key(doc, 64, 66, 104, rot=-35), filter=doc.glow(3, pal.CANDLE, 0.55)))


def tombstone_shape(cx, top, w, bottom):
    r = w / 2
    d = "M %s L %s A %s %s 0 0 1 %s L %s Z" % (P(cx - r, bottom), P(cx - r, top + r), r, r * 0.9, P(cx + r, top + r),
                                              P(cx + r, bottom))
    return svg.Shape(d, (cx - r, top, w, bottom - top))


@image("movingimg/keyhole.png", 128, 128, "keyhole: a carved tombstone lock with a glowing keyhole, moss and cracks",
       "over the keyhole candy at tile size; rocks by 20 degrees while a key turns")
def keyhole(doc):
    stone = tombstone_shape(64, 6, 96, 112)
    doc.add(svg.piece(doc, stone, pal.STONE, pal.STONE_LIGHT, pal.STONE_DARK, width=5, light_at=(0.32, 0.22)))
    base = svg.rrect(8, 104, 112, 18, 6)
    doc.add(svg.piece(doc, base, pal.STONE_DARK, pal.STONE, "#2c2840", width=5, shadow=False, gloss=False))
    # carved rim
    inner = tombstone_shape(64, 16, 76, 104)
    doc.add(inner.el(fill="none", stroke=pal.STONE_DARK, stroke_width=3, opacity=0.8))
    doc.add(inner.el(fill="none", stroke=pal.STONE_LIGHT, stroke_width=2, opacity=0.5, transform="translate(1.5 1.5)"))
    # the keyhole, lit from within
    hole = svg.Shape("M 64 36 A 13 13 0 0 1 72 59 L 77 86 L 51 86 L 56 59 A 13 13 0 0 1 64 36 Z", (51, 36, 26, 50))
    doc.add(g(hole.el(fill=pal.EMBER), filter=doc.glow(4, pal.PUMPKIN, 0.9)))
    doc.add(hole.el(fill=doc.radial([(0, pal.CANDLE), (0.5, pal.PUMPKIN), (1, "#7a2a00")], cx=0.5, cy=0.35, r=0.7),
                    stroke=pal.OUTLINE, stroke_width=4, stroke_linejoin="round"))
    doc.add(svg.path("M 88 28 L 82 40 L 88 48 L 84 58", fill="none", stroke=pal.STONE_DARK, stroke_width=2.5,
                     stroke_linecap="round", stroke_linejoin="round"))
    for x, y, r in ((22, 100, 9), (32, 104, 7), (98, 102, 8), (106, 98, 6)):
        doc.add(svg.blob(ring(7, r, r * 0.7, x, y, wobble=lambda t: 1 + 0.25 * math.sin(3 * t))).el(
            fill=pal.SLIME, stroke=pal.OUTLINE, stroke_width=2))


@image("movingimg/boneframe.png", 156, 156, "bone frame: a ring of bones with a skull at the top, open in the middle",
       "(tile + 5) pt around the freed candy at scale 0.7")
def boneframe(doc):
    cx, cy, R = 78, 82, 52
    n = 8
    items = []
    for i in range(n):
        a0 = -math.pi / 2 + 2 * math.pi * (i + 0.5) / n - 0.33
        a1 = -math.pi / 2 + 2 * math.pi * (i + 0.5) / n + 0.33
        items.append(bone(doc, cx + math.cos(a0) * R, cy + math.sin(a0) * R, cx + math.cos(a1) * R,
                          cy + math.sin(a1) * R, 15))
    doc.add(g(items, filter=doc.glow(2.5, pal.MIDNIGHT, 0.7)))
    doc.add(skull(doc, cx, cy - R - 2, 17))


# ---- dynamite -----------------------------------------------------------------------------------------------------

@image("movingimg/dynamite2.png", 136, 128, "dynamite: two red sticks strapped across the candy's foot, a lit fuse",
       "attachment at (cwidth + 2) x cheight, centred 4 pt low; the countdown is written over the sticks")
def dynamite(doc):
    out = []
    for i, y in enumerate((78, 98)):
        stick = svg.rrect(10, y, 108, 22, 10)
        out += svg.piece(doc, stick, "#d8202e", "#ff6b6b", "#7a0618", width=4.5, shadow=(i == 1), gloss=False,
                         light_at=(0.3, 0.25))
        out.append(svg.ellipse(115, y + 11, 5, 9).el(fill="#f2c29b", stroke=pal.OUTLINE, stroke_width=3))
    for x in (34, 96):
        strap = svg.rrect(x, 74, 12, 50, 4)
        out += svg.piece(doc, strap, "#3a2a1a", "#6a5238", "#1a100a", width=3.5, shadow=False, gloss=False)
    fuse = svg.curve([(117, 86), (126, 72), (114, 60), (118, 46)])
    out.append(svg.path(fuse, fill="none", stroke=pal.OUTLINE, stroke_width=7, stroke_linecap="round"))
    out.append(svg.path(fuse, fill="none", stroke="#c9b998", stroke_width=3.5, stroke_linecap="round",
                        stroke_dasharray="4 3"))
    glow = doc.glow(5, pal.PUMPKIN, 1.0)
    out.append(g([svg.polygon(svg.star_points(118, 40, 12, 5, 8)).el(fill=pal.EMBER),
                  svg.polygon(svg.star_points(118, 40, 7, 3, 6, rot=-70)).el(fill=pal.CANDLE),
                  svg.circle(118, 40, 2.5).el(fill=pal.WHITE)], filter=glow))
    doc.add(out)


# ---- pulp: the jelly under the cells ------------------------------------------------------------------------------

@image("movingimg/jelly2.png", 152, 152, "cell tile / dark pulp: a translucent lilac jelly tile (the game darkens it "
       "by tint for 1 to 3 pulp layers)", "under every cell at (tile + 4) pt, alpha 0.9 without pulp")
def jelly_tile(doc):
    tile = svg.rrect(5, 5, 142, 142, 26)
    doc.add(tile.el(fill=doc.radial([(0, "#b49be0", 0.6), (0.7, "#8a6cc0", 0.52), (1, "#6a4c9e", 0.7)],
                                    cx=0.38, cy=0.32, r=0.85)))
    doc.add(g([svg.ellipse(50, 40, 40, 20).el(fill=pal.WHITE, fill_opacity=0.2, transform="rotate(-25 50 40)",
                                              filter=doc.blur(6))], clip_path=doc.clip(tile)))
    rnd = random.Random(5)
    for _ in range(5):
        x, y, r = rnd.uniform(30, 125), rnd.uniform(60, 125), rnd.uniform(3, 7)
        doc.add(svg.circle(x, y, r).el(fill=pal.WHITE, fill_opacity=0.18, stroke=pal.WHITE, stroke_width=1.2,
                                       stroke_opacity=0.35))
    doc.add(tile.el(fill="none", stroke="#e6dcfa", stroke_width=3, stroke_opacity=0.55))
    doc.add(tile.el(fill="none", stroke="#3b2366", stroke_width=2, stroke_opacity=0.5, transform="translate(1.5 2)",
                    clip_path=doc.clip(tile)))


@image("movingimg/pulp.png", 136, 136, "pulp flash: a soft white rounded glow (tinted yellow by the game)",
       "tile size over each pulp cell, alpha 0.2 on pulp, flashed on a hit")
def pulp_flash(doc):
    tile = svg.rrect(10, 10, 116, 116, 24)
    doc.add(tile.el(fill=doc.radial([(0, pal.WHITE, 0.95), (0.7, pal.WHITE, 0.7), (1, pal.WHITE, 0.25)]),
                    filter=doc.blur(4)))


@image("movingimg/jelly.png", 132, 132, "dark-pulp blob: a wobbly translucent purple jelly leaping off a cell",
       "33 x 33 pt when a pulp layer is removed")
def jelly_blob(doc):
    pts = ring(12, 52, 46, 66, 70, wobble=lambda t: 1 + 0.08 * math.sin(3 * t + 0.5) + 0.05 * math.cos(5 * t))
    blob = svg.blob(pts)
    doc.add(svg.piece(doc, blob, pal.PULP, "#c48cff", "#3a0f5e", width=5, opacity=0.85, light_at=(0.33, 0.28)))
    for x, y, r in ((84, 84, 6), (58, 92, 4), (92, 60, 3.5)):
        doc.add(svg.circle(x, y, r).el(fill=pal.WHITE, fill_opacity=0.25, stroke=pal.WHITE, stroke_width=1.3,
                                       stroke_opacity=0.6))
