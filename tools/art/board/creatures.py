"""Creatures and magic on the board: orbs, the owl, the pest, the crawler, the cat, the Dracula piece, ghosts,
the bat that flies off, the title bats and a few older-scene images."""

import math
import random

from candies import kind_body
from common import image, lerp, pal, place, ring, svg
from obstacles import bat_head, bat_wing, line

g = svg.g
el = svg.el
P = svg.P


# ---- orbs: glowing crystal balls with swirls -------------------------------------------------------------------

@image("movingimg/orb.png", 128, 128, "orb: a glowing crystal ball with a violet-to-cyan swirl inside",
       "0.9 of the tile on an orb piece, rocking; tile size behind an orb key; the flying orb of the orb lightning")
def orb(doc):
    cx, cy, r = 64, 64, 54
    ball = svg.circle(cx, cy, r)
    doc.add(g(ball.el(fill=pal.CRYSTAL), filter=doc.glow(5, pal.CRYSTAL, 0.8)))
    body = doc.radial([(0, "#d8f6ff"), (0.35, pal.CRYSTAL), (0.75, "#5a3fc0"), (1, "#2a1466")], cx=0.38, cy=0.35,
                      r=0.75)
    doc.add(svg.piece(doc, ball, pal.CRYSTAL, fill=body, width=5, shadow=False, light_at=(0.3, 0.26)))
    clip = doc.clip(ball)
    swirls = []
    for i, (k, op) in enumerate(((1.0, 0.7), (0.7, 0.5), (0.45, 0.8))):
        pts = []
        for j in range(16):
            t = j / 15.0
            a = i * 2.1 + t * 4.2
            rr = r * k * (0.15 + 0.75 * t)
            pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
        swirls.append(svg.path(svg.curve(pts), fill="none", stroke=pal.WHITE, stroke_width=4.5 - i,
                               stroke_linecap="round", opacity=op))
    doc.add(g(swirls, clip_path=clip, filter=doc.glow(2, pal.WHITE, 0.8)))
    for x, y, s in ((cx + 22, cy + 18, 5), (cx - 20, cy + 26, 3.5), (cx + 8, cy - 28, 3)):
        doc.add(svg.polygon(svg.star_points(x, y, s, s * 0.35, 4)).el(fill=pal.WHITE))
    doc.add(ball.el(fill="none", stroke=pal.OUTLINE, stroke_width=5))


@image("movingimg/orb2.png", 128, 128, "orb glow: a white-cyan spiral of light, open in the middle",
       "0.8 of the tile at alpha 0.3 over an orb, turning 8 degrees a step with a pulse; tile size in front of an "
       "orb key")
def orb_glow(doc):
    cx, cy = 64, 64
    arms = []
    for i in range(3):
        pts = []
        for j in range(14):
            t = j / 13.0
            a = i * 2 * math.pi / 3 + t * 2.6
            rr = 20 + 32 * t
            pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
        d = svg.curve(pts)
        arms.append(svg.path(d, fill="none", stroke=pal.CRYSTAL, stroke_width=11, stroke_linecap="round",
                             opacity=0.7))
        arms.append(svg.path(d, fill="none", stroke=pal.WHITE, stroke_width=4, stroke_linecap="round"))
    doc.add(g(arms, filter=doc.glow(4, pal.CRYSTAL, 0.9)))
    doc.add(svg.circle(cx, cy, 54).el(fill="none", stroke=pal.WHITE, stroke_width=3, opacity=0.5,
                                      stroke_dasharray="18 14"))


@image("movingimg/orbbubble.png", 128, 128, "orb bubbles: a ring of sparkling bubbles around the ball",
       "tile size at alpha 0.3 over an orb, turning 5 degrees a step")
def orb_bubbles(doc):
    cx, cy = 64, 64
    rnd = random.Random(9)
    for i in range(14):
        a = 2 * math.pi * i / 14 + rnd.uniform(-0.1, 0.1)
        rr = rnd.uniform(52, 59)
        br = rnd.uniform(2.5, 5.5)
        x, y = cx + math.cos(a) * rr, cy + math.sin(a) * rr
        doc.add(svg.circle(x, y, br).el(fill=pal.WHITE, fill_opacity=0.3, stroke=pal.WHITE, stroke_width=1.6))
        doc.add(svg.circle(x - br * 0.35, y - br * 0.35, br * 0.3).el(fill=pal.WHITE))
    for i in range(4):
        a = 2 * math.pi * i / 4 + 0.4
        doc.add(svg.polygon(svg.star_points(cx + math.cos(a) * 50, cy + math.sin(a) * 50, 6, 2, 4)).el(
            fill=pal.WHITE))


# ---- the owl -----------------------------------------------------------------------------------------------------

OWL = "#8a5a3a"
OWL_LIGHT = "#c8905a"
OWL_DARK = "#4a2a16"
OWL_BELLY = "#ecd3a4"


def owl_wing(doc, cx, cy, s, side, lift):
    """lift: 1 wings raised, 0 spread level, -1 lowered."""
    sx = side
    root = (cx + sx * s * 0.2, cy + s * 0.02)
    tip = (cx + sx * s * (0.5 - abs(lift) * 0.08), cy - lift * s * 0.36)
    mid_top = (lerp(root[0], tip[0], 0.5), lerp(root[1], tip[1], 0.5) - s * 0.1)
    pts = [root, mid_top, tip]
    # feather tips back along the trailing edge
    for i in range(1, 5):
        t = i / 5.0
        bx = lerp(tip[0], root[0], t)
        by = lerp(tip[1], root[1] + s * 0.2, t) + s * 0.05
        pts.append((bx + sx * s * 0.02, by + s * 0.06 * (1 if i % 2 else 0.4)))
    pts.append((root[0], root[1] + s * 0.22))
    wing = svg.blob(pts, tension=0.6)
    out = svg.piece(doc, wing, OWL, OWL_LIGHT, OWL_DARK, width=s * 0.035, gloss=False, light_at=(0.4, 0.3))
    for i in range(1, 4):
        t = i / 4.0
        out.append(line(lerp(root[0], tip[0], 0.15), lerp(root[1], tip[1], 0.15) + s * 0.05,
                        lerp(tip[0], root[0], t), lerp(tip[1], root[1] + s * 0.2, t) + s * 0.08,
                        stroke=OWL_DARK, stroke_width=s * 0.012, opacity=0.6))
    return out


def owl_head(doc, cx, cy, s, blink=False):
    out = []
    for side in (-1, 1):  # ear tufts
        tuft = svg.polygon([(cx + side * s * 0.08, cy - s * 0.16), (cx + side * s * 0.24, cy - s * 0.3),
                            (cx + side * s * 0.22, cy - s * 0.1)])
        out += svg.piece(doc, tuft, OWL, OWL_LIGHT, OWL_DARK, width=s * 0.03, shadow=False, gloss=False)
    head = svg.ellipse(cx, cy, s * 0.25, s * 0.2)
    out += svg.piece(doc, head, OWL, OWL_LIGHT, OWL_DARK, width=s * 0.035, shadow=False, gloss=False)
    for side in (-1, 1):
        ex = cx + side * s * 0.105
        disc = svg.circle(ex, cy + s * 0.01, s * 0.1)
        out.append(disc.el(fill=OWL_BELLY, stroke=OWL_DARK, stroke_width=s * 0.012))
        if blink:
            out.append(svg.path("M %s Q %s %s" % (P(ex - s * 0.06, cy), P(ex, cy + s * 0.04), P(ex + s * 0.06, cy)),
                                fill="none", stroke=pal.OUTLINE, stroke_width=s * 0.02, stroke_linecap="round"))
        else:
            out.append(svg.circle(ex, cy + s * 0.01, s * 0.072).el(fill=pal.CANDLE, stroke=pal.OUTLINE,
                                                                  stroke_width=s * 0.016))
            out.append(svg.circle(ex, cy + s * 0.015, s * 0.038).el(fill=pal.OUTLINE))
            out.append(svg.circle(ex - s * 0.015, cy - s * 0.005, s * 0.014).el(fill=pal.WHITE))
    beak = svg.polygon([(cx - s * 0.035, cy + s * 0.05), (cx + s * 0.035, cy + s * 0.05), (cx, cy + s * 0.13)])
    out.append(beak.el(fill=pal.EMBER, stroke=pal.OUTLINE, stroke_width=s * 0.014, stroke_linejoin="round"))
    return out


def owl(doc, cx, cy, s, lift, blink=False, wings=True):
    out = []
    if wings:
        for side in (-1, 1):
            out += owl_wing(doc, cx, cy, s, side, lift)
    body = svg.ellipse(cx, cy + s * 0.1, s * 0.22, s * 0.27)
    out += svg.piece(doc, body, OWL, OWL_LIGHT, OWL_DARK, width=s * 0.035, gloss=False)
    belly = svg.ellipse(cx, cy + s * 0.16, s * 0.14, s * 0.18)
    out.append(belly.el(fill=OWL_BELLY))
    for i in range(3):  # chevron marks on the belly
        yy = cy + s * (0.1 + i * 0.07)
        for j in (-1, 1) if i != 1 else (0,):
            xx = cx + j * s * 0.05
            out.append(svg.path("M %s L %s L %s" % (P(xx - s * 0.025, yy), P(xx, yy + s * 0.02), P(xx + s * 0.025, yy)),
                                fill="none", stroke=OWL, stroke_width=s * 0.012, stroke_linecap="round"))
    for side in (-1, 1):  # talons
        fx = cx + side * s * 0.06
        out.append(svg.ellipse(fx, cy + s * 0.37, s * 0.04, s * 0.025).el(fill=pal.EMBER, stroke=pal.OUTLINE,
                                                                         stroke_width=s * 0.012))
    out += owl_head(doc, cx, cy - s * 0.12, s, blink)
    return out


@image("movingimg/parrotsheet.png", 640, 160, "owl sheet: 4 frames of 160 x 160 in one row, the owl flapping "
       "(wings up, level, down, level with a blink)",
       "sprite sheet of 4 frames of (cwidth + 10) x (cheight + 10) pt, 300 ms a cycle")
def owl_sheet(doc):
    for i, (lift, blink) in enumerate(((1.0, False), (0.2, False), (-0.8, False), (0.3, True))):
        doc.add(svg.translate(160 * i, 0, owl(doc, 80, 80 + lift * 6, 150, lift, blink)))


@image("movingimg/parrotface4.png", 128, 128, "owl perched on a candy: head, folded wings and talons over its top "
       "half", "last child of the owl's candy at cwidth x cheight")
def owl_face(doc):
    s = 116
    cx, cy = 64, 52
    out = []
    for side in (-1, 1):
        wing = svg.blob([(cx + side * s * 0.15, cy - s * 0.05), (cx + side * s * 0.28, cy + s * 0.12),
                         (cx + side * s * 0.24, cy + s * 0.3), (cx + side * s * 0.12, cy + s * 0.22)])
        out += svg.piece(doc, wing, OWL, OWL_LIGHT, OWL_DARK, width=4, gloss=False)
    body = svg.ellipse(cx, cy + s * 0.1, s * 0.18, s * 0.2)
    out += svg.piece(doc, body, OWL, OWL_LIGHT, OWL_DARK, width=4, gloss=False)
    out.append(svg.ellipse(cx, cy + s * 0.14, s * 0.11, s * 0.13).el(fill=OWL_BELLY))
    for side in (-1, 1):
        for k in (-1, 0, 1):
            x = cx + side * s * 0.08 + k * s * 0.025
            out.append(svg.path("M %s Q %s %s" % (P(x, cy + s * 0.28), P(x + s * 0.01, cy + s * 0.34),
                                                  P(x - s * 0.005, cy + s * 0.37)),
                                fill="none", stroke=pal.OUTLINE, stroke_width=6, stroke_linecap="round"))
            out.append(svg.path("M %s Q %s %s" % (P(x, cy + s * 0.28), P(x + s * 0.01, cy + s * 0.34),
                                                  P(x - s * 0.005, cy + s * 0.37)),
                                fill="none", stroke=pal.EMBER, stroke_width=3, stroke_linecap="round"))
    out += owl_head(doc, cx, cy - s * 0.08, s * 1.05)
    doc.add(out)


@image("movingimg/parrotshadow.png", 128, 56, "owl shadow: a soft dark spread-wing shape",
       "cwidth x 0.43 cheight at scale 2, alpha 0.5, under the flying owl")
def owl_shadow(doc):
    pts = [(6, 26), (30, 12), (52, 18), (64, 8), (76, 18), (98, 12), (122, 26), (100, 34), (80, 32), (64, 48),
           (48, 32), (28, 34)]
    doc.add(svg.blob(pts, tension=0.7).el(fill=pal.BLACK, fill_opacity=0.85, filter=doc.blur(3)))


# ---- the pest: a winged bug on a jar ------------------------------------------------------------------------------

def bug(doc, cx, cy, s, wings=True):
    out = []
    if wings:
        for side in (-1, 1):
            w = svg.ellipse(cx + side * s * 0.26, cy - s * 0.1, s * 0.26, s * 0.13)
            out.append(w.el(fill="#dff6ff", fill_opacity=0.6, stroke=pal.OUTLINE, stroke_width=s * 0.035,
                            transform="rotate(%s %s %s)" % (side * -25, cx + side * s * 0.26, cy - s * 0.1)))
    body = svg.ellipse(cx, cy + s * 0.08, s * 0.18, s * 0.22)
    out += svg.piece(doc, body, "#5b9a2a", pal.TOXIC, "#24420e", width=s * 0.04, shadow=False)
    for i in (0, 1):
        yy = cy + s * (0.08 + 0.09 * i)
        out.append(line(cx - s * 0.15, yy, cx + s * 0.15, yy, stroke="#24420e", stroke_width=s * 0.03, opacity=0.7))
    head = svg.circle(cx, cy - s * 0.16, s * 0.13)
    out += svg.piece(doc, head, "#3c6a1c", "#7fdc3a", "#1a300a", width=s * 0.04, shadow=False, gloss=False)
    for side in (-1, 1):
        out.append(svg.path(svg.curve([(cx + side * s * 0.05, cy - s * 0.26), (cx + side * s * 0.12, cy - s * 0.4),
                                       (cx + side * s * 0.2, cy - s * 0.44)]), fill="none", stroke=pal.OUTLINE,
                            stroke_width=s * 0.035, stroke_linecap="round"))
        out.append(svg.circle(cx + side * s * 0.2, cy - s * 0.44, s * 0.04).el(fill=pal.TOXIC, stroke=pal.OUTLINE,
                                                                              stroke_width=s * 0.02))
        out.append(svg.circle(cx + side * s * 0.06, cy - s * 0.17, s * 0.045).el(fill=pal.BLOOD, stroke=pal.OUTLINE,
                                                                                stroke_width=s * 0.015))
    return out


@image("movingimg/pestframe2.png", 140, 140, "pest frame: a glass jar with a screw lid, a green winged bug on top",
       "(cwidth + 3) pt around the pest's candy (at 0.8); the hit count is written at its foot")
def pest_frame(doc):
    jar = svg.Shape("M 30 42 Q 14 48 14 68 L 14 114 Q 14 132 34 132 L 106 132 Q 126 132 126 114 L 126 68 "
                    "Q 126 48 110 42 Z", (14, 42, 112, 90))
    doc.add(jar.el(fill=doc.linear([(0, pal.ICE, 0.16), (1, pal.DUSK, 0.3)], 0, 0, 1, 0)))
    clip = doc.clip(jar)
    doc.add(g([svg.path("M 26 60 L 26 118", stroke=pal.WHITE, stroke_width=7, stroke_linecap="round", opacity=0.55),
               svg.path("M 38 50 L 38 56", stroke=pal.WHITE, stroke_width=5, stroke_linecap="round", opacity=0.5),
               svg.path("M 114 70 L 114 110", stroke=pal.WHITE, stroke_width=3, stroke_linecap="round",
                        opacity=0.35)], clip_path=clip))
    doc.add(jar.el(fill="none", stroke=pal.OUTLINE, stroke_width=5, stroke_linejoin="round"))
    lid = svg.rrect(24, 26, 92, 19, 6)
    doc.add(svg.piece(doc, lid, "#8a7a9a", "#c8bcd6", "#3f3552", width=4.5, gloss=False))
    for x in range(34, 112, 10):
        doc.add(line(x, 29, x, 42, stroke="#3f3552", stroke_width=2, opacity=0.6))
    doc.add(bug(doc, 70, 26, 44))


@image("movingimg/pestwing.png", 192, 192, "pest wings: two pairs of large veined, glassy insect wings",
       "2 x cwidth pt behind the pest as it lands, spinning away to scale 0.58 and fading")
def pest_wing(doc):
    cx, cy = 96, 96
    for side in (-1, 1):
        for k, (ang, ln, wd) in enumerate(((-28, 84, 30), (22, 70, 24))):
            a = math.radians(ang)
            ex, ey = cx + side * math.cos(a) * ln * 0.55, cy + math.sin(a) * ln * 0.55
            rot = side * ang if side > 0 else 180 - ang
            wing = svg.ellipse(ex, ey, ln * 0.55, wd * 0.55)
            t = "rotate(%s %s %s)" % (math.degrees(math.atan2(ey - cy, ex - cx)), ex, ey)
            doc.add(wing.el(fill=doc.radial([(0, pal.WHITE, 0.55), (1, pal.TOXIC, 0.35)]), stroke=pal.OUTLINE,
                            stroke_width=4, transform=t))
            veins = []
            for v in (-0.4, 0.0, 0.4):
                veins.append(line(ex - ln * 0.5, ey, ex + ln * 0.45, ey + v * wd * 0.5, stroke="#3f6a1c",
                                  stroke_width=1.8, opacity=0.7))
            doc.add(g(veins, transform=t))
            del rot, k
    doc.add(svg.ellipse(cx, cy, 9, 16).el(fill="#3c6a1c", stroke=pal.OUTLINE, stroke_width=3))


@image("movingimg/pestglow.png", 96, 96, "pest glow: a soft toxic-green light", "(cwidth - 10) pt over the top of "
       "the pest's jar, where the bug sits")
def pest_glow(doc):
    doc.add(svg.circle(48, 48, 44).el(fill=doc.radial([(0, pal.WHITE, 0.9), (0.25, pal.TOXIC, 0.7),
                                                       (0.6, pal.SLIME, 0.25), (1, pal.SLIME, 0)])))


@image("movingimg/pestbubbles.png", 88, 32, "pest bubbles: a strip of round bubbles (tinted black by the game)",
       "(cwidth - 10) x 8 pt on the pest's countdown fill, swaying sideways")
def pest_bubbles(doc):
    rnd = random.Random(4)
    x = 6
    while True:
        r = rnd.uniform(3.5, 7)
        if x + 2 * r > 84:
            break
        y = 32 - r - 3 - rnd.uniform(0, 6)
        doc.add(svg.circle(x + r, y, r).el(fill=pal.WHITE, fill_opacity=0.35, stroke=pal.WHITE, stroke_width=2))
        doc.add(svg.circle(x + r * 0.7, y - r * 0.3, r * 0.3).el(fill=pal.WHITE))
        x += 2 * r + rnd.uniform(1, 4)


# ---- the crawler: a frosted spider gripping its candy -------------------------------------------------------------

@image("movingimg/iceframe4.png", 140, 140, "crawler: a frosted spider clutching the candy, legs round its sides, "
       "an icy rim", "(cwidth + 3) pt around the crawler's candy (at 0.9); hit count and countdown at its foot")
def crawler(doc):
    cx, cy, R = 70, 76, 52
    # a frosted rim round the candy
    doc.add(svg.circle(cx, cy, R).el(fill="none", stroke=pal.OUTLINE, stroke_width=10, opacity=0.8))
    doc.add(svg.circle(cx, cy, R).el(fill="none", stroke=pal.ICE, stroke_width=5.5, opacity=0.85))
    rnd = random.Random(17)
    for i in range(16):
        a = 2 * math.pi * i / 16 + rnd.uniform(-0.1, 0.1)
        x, y = cx + math.cos(a) * R, cy + math.sin(a) * R
        doc.add(svg.polygon(svg.star_points(x, y, rnd.uniform(5, 7.5), 2.2, 6, rot=rnd.uniform(0, 60))).el(
            fill=pal.WHITE, stroke=pal.ICE_DEEP, stroke_width=1.2))
    legs = []
    for side in (-1, 1):
        for i, ang in enumerate((38, 68, 100, 132)):
            a = math.radians(ang)
            foot = (cx + side * math.sin(a) * R, cy - math.cos(a) * R)
            ka = math.radians(ang - 16)
            knee = (cx + side * math.sin(ka) * (R + 9), cy - math.cos(ka) * (R + 9) - 5)
            hip = (cx + side * 9, cy - 40 + i * 4)
            d = "M %s L %s L %s" % (P(*hip), P(*knee), P(*foot))
            legs.append(svg.path(d, fill="none", stroke=pal.OUTLINE, stroke_width=10, stroke_linecap="round",
                                 stroke_linejoin="round"))
            legs.append(svg.path(d, fill="none", stroke="#4f7fc0", stroke_width=5, stroke_linecap="round",
                                 stroke_linejoin="round"))
            legs.append(svg.path("M %s L %s" % (P(*hip), P(*knee)), fill="none", stroke=pal.ICE, stroke_width=1.8,
                                 stroke_linecap="round", opacity=0.8))
            legs.append(svg.circle(*foot, 3.2).el(fill=pal.WHITE, stroke=pal.OUTLINE, stroke_width=1.5))
    doc.add(legs)
    abdomen = svg.ellipse(cx, cy - 52, 24, 18)
    doc.add(svg.piece(doc, abdomen, "#5f86b8", pal.ICE, "#24365e", width=4.5))
    head = svg.circle(cx, cy - 34, 12)
    doc.add(svg.piece(doc, head, "#4a6f9f", pal.ICE, "#1c2a4a", width=4, shadow=False, gloss=False))
    for x, y in ((cx - 5, cy - 35), (cx + 5, cy - 35), (cx - 9, cy - 39), (cx + 9, cy - 39)):
        doc.add(svg.circle(x, y, 2.6).el(fill=pal.CRYSTAL, filter=doc.glow(1.5, pal.CRYSTAL, 0.9)))
    for sx in (-1, 1):
        doc.add(svg.polygon([(cx + sx * 3, cy - 26), (cx + sx * 7, cy - 26), (cx + sx * 4, cy - 19)]).el(
            fill=pal.WHITE, stroke=pal.OUTLINE, stroke_width=1.5))
    for x, y, r in ((cx - 9, cy - 57, 6), (cx + 10, cy - 52, 5), (cx + 1, cy - 63, 4)):
        doc.add(svg.polygon(svg.star_points(x, y, r, r * 0.35, 6)).el(fill=pal.WHITE, fill_opacity=0.9))


# ---- the black cat ------------------------------------------------------------------------------------------------

CAT = "#2c2140"
CAT_LIGHT = "#7a66a6"
CAT_DARK = "#0e0818"


@image("movingimg/cat_face1.png", 96, 96, "black cat's head: pointed ears, big green-gold slit eyes, whiskers",
       "child 3 of the cat piece, (cwidth - 10) pt at (-5, -3), bobbing")
def cat_face(doc):
    cx, cy = 48, 54
    for side in (-1, 1):
        ear = svg.blob([(cx + side * 14, cy - 22), (cx + side * 36, cy - 44), (cx + side * 38, cy - 12)], tension=0.4)
        doc.add(svg.piece(doc, ear, CAT, CAT_LIGHT, CAT_DARK, width=4, gloss=False))
        doc.add(svg.polygon([(cx + side * 20, cy - 22), (cx + side * 33, cy - 36), (cx + side * 33, cy - 18)]).el(
            fill="#c77fa0", opacity=0.75))
    head = svg.blob(ring(14, 40, 32, cx, cy, wobble=lambda t: 1 + 0.06 * math.cos(2 * t)))
    doc.add(svg.piece(doc, head, CAT, CAT_LIGHT, CAT_DARK, width=4.5, light_at=(0.3, 0.25)))
    for side in (-1, 1):
        ex = cx + side * 15
        eye = svg.ellipse(ex, cy - 3, 10, 11)
        doc.add(eye.el(fill=doc.radial([(0, pal.CANDLE), (0.6, pal.TOXIC), (1, "#3f8f1a")]), stroke=pal.OUTLINE,
                       stroke_width=3, filter=doc.glow(2, pal.TOXIC, 0.6)))
        doc.add(svg.ellipse(ex + side * 1, cy - 3, 2.6, 8.5).el(fill=pal.OUTLINE))
        doc.add(svg.circle(ex - 3.5, cy - 7, 2.5).el(fill=pal.WHITE))
    doc.add(svg.polygon([(cx - 4, cy + 10), (cx + 4, cy + 10), (cx, cy + 14)]).el(fill="#ff8fb0", stroke=pal.OUTLINE,
                                                                                 stroke_width=1.5))
    doc.add(svg.path("M %s Q %s %s Q %s %s" % (P(cx - 7, cy + 17), P(cx - 3, cy + 21), P(cx, cy + 16),
                                               P(cx + 3, cy + 21), P(cx + 7, cy + 17)), fill="none",
                     stroke=CAT_LIGHT, stroke_width=2, stroke_linecap="round"))
    for side in (-1, 1):
        for k in (-1, 1):
            doc.add(line(cx + side * 12, cy + 13 + k * 2, cx + side * 44, cy + 10 + k * 7, stroke=pal.BONE,
                         stroke_width=1.6, stroke_linecap="round", opacity=0.8))


@image("movingimg/cat_body.png", 96, 96, "black cat's sitting body: chest tuft and two front paws",
       "child 2 of the cat piece, (cwidth - 10) pt at (-2, 5)")
def cat_body(doc):
    # the haunch behind, then the upright chest in front of it, then the paws
    haunch = svg.blob([(60, 40), (80, 58), (84, 80), (70, 88), (46, 87), (44, 62)])
    doc.add(svg.piece(doc, haunch, CAT, CAT_LIGHT, CAT_DARK, width=4.5, light_at=(0.4, 0.3)))
    doc.add(svg.path("M 58 56 Q 76 62 74 86", fill="none", stroke=CAT_LIGHT, stroke_width=2.5, opacity=0.6,
                     stroke_linecap="round"))
    chest = svg.blob([(36, 8), (56, 14), (62, 46), (58, 80), (40, 86), (20, 80), (16, 46), (22, 16)])
    doc.add(svg.piece(doc, chest, CAT, CAT_LIGHT, CAT_DARK, width=4.5, light_at=(0.3, 0.2)))
    doc.add(svg.blob([(38, 28), (46, 40), (44, 58), (38, 66), (32, 58), (30, 40)]).el(fill="#4a3a66", opacity=0.8))
    for x in (28, 50):
        paw = svg.ellipse(x, 83, 11, 6.5)
        doc.add(svg.piece(doc, paw, "#3a2c52", CAT_LIGHT, CAT_DARK, width=3.5, shadow=False, gloss=False))
        for k in (-4, 0, 4):
            doc.add(line(x + k, 79, x + k, 84, stroke=CAT_DARK, stroke_width=1.5, opacity=0.8))


def tail_path():
    return svg.curve([(54, 96), (50, 80), (64, 62), (76, 42), (66, 22), (48, 20), (46, 33), (58, 35)])


@image("movingimg/cat_tail.png", 108, 108, "black cat's tail, rising from the bottom centre and curling at the tip",
       "child 1 of the cat piece, (cwidth - 5) pt, its bottom edge at (10, 10), swaying")
def cat_tail(doc):
    d = tail_path()
    doc.add(svg.path(d, fill="none", stroke=pal.OUTLINE, stroke_width=19, stroke_linecap="round"))
    doc.add(svg.path(d, fill="none", stroke=CAT, stroke_width=11, stroke_linecap="round"))
    doc.add(svg.path(d, fill="none", stroke=CAT_LIGHT, stroke_width=3, stroke_linecap="round", opacity=0.7,
                     transform="translate(-2.5 -2)"))


def leaping_cat(doc, cx, cy, s, flat=None):
    """A cat in mid-leap, facing right; flat paints it as one dark shape (for its shadow)."""
    def part(shape, **kw):
        if flat:
            return [shape.el(fill=flat)]
        return svg.piece(doc, shape, CAT, CAT_LIGHT, CAT_DARK, width=s * 0.028, gloss=False, **kw)

    out = []
    tail = svg.curve([(cx - s * 0.28, cy + s * 0.02), (cx - s * 0.4, cy - s * 0.1), (cx - s * 0.44, cy - s * 0.3),
                      (cx - s * 0.36, cy - s * 0.38)])
    if flat:
        out.append(svg.path(tail, fill="none", stroke=flat, stroke_width=s * 0.07, stroke_linecap="round"))
    else:
        out.append(svg.path(tail, fill="none", stroke=pal.OUTLINE, stroke_width=s * 0.1, stroke_linecap="round"))
        out.append(svg.path(tail, fill="none", stroke=CAT, stroke_width=s * 0.05, stroke_linecap="round"))
    for (x0, y0, x1, y1) in ((-0.2, 0.06, -0.42, 0.22), (-0.12, 0.08, -0.3, 0.3), (0.16, 0.04, 0.4, 0.16),
                             (0.2, 0.0, 0.44, 0.05)):
        leg = "M %s L %s" % (P(cx + x0 * s, cy + y0 * s), P(cx + x1 * s, cy + y1 * s))
        if flat:
            out.append(svg.path(leg, stroke=flat, stroke_width=s * 0.07, stroke_linecap="round"))
        else:
            out.append(svg.path(leg, stroke=pal.OUTLINE, stroke_width=s * 0.1, stroke_linecap="round"))
            out.append(svg.path(leg, stroke=CAT, stroke_width=s * 0.05, stroke_linecap="round"))
    body = svg.blob([(cx - s * 0.3, cy), (cx - s * 0.1, cy - s * 0.12), (cx + s * 0.18, cy - s * 0.1),
                     (cx + s * 0.26, cy + s * 0.02), (cx + s * 0.08, cy + s * 0.1), (cx - s * 0.22, cy + s * 0.1)])
    out += part(body)
    hx, hy = cx + s * 0.3, cy - s * 0.14
    for k in (-1, 1):
        ear = svg.polygon([(hx + k * s * 0.05 - s * 0.02, hy - s * 0.06), (hx + k * s * 0.07, hy - s * 0.17),
                           (hx + k * s * 0.09 + s * 0.02, hy - s * 0.03)])
        out += part(ear)
    head = svg.ellipse(hx, hy, s * 0.12, s * 0.1)
    out += part(head)
    if not flat:
        out.append(svg.ellipse(hx + s * 0.05, hy - s * 0.01, s * 0.03, s * 0.035).el(
            fill=pal.TOXIC, stroke=pal.OUTLINE, stroke_width=s * 0.01, filter=doc.glow(1.5, pal.TOXIC, 0.7)))
        out.append(svg.ellipse(hx + s * 0.055, hy - s * 0.01, s * 0.008, s * 0.025).el(fill=pal.OUTLINE))
        out.append(svg.path("M %s Q %s %s" % (P(hx + s * 0.06, hy + s * 0.05), P(hx + s * 0.09, hy + s * 0.08),
                                              P(hx + s * 0.12, hy + s * 0.04)), fill="none", stroke=pal.BONE,
                            stroke_width=s * 0.01))
    return out


@image("movingimg/cat_jump.png", 160, 160, "black cat leaping out, legs stretched, tail high",
       "50 x 50 pt when a cat reaches the bottom and jumps off")
def cat_jump(doc):
    doc.add(leaping_cat(doc, 82, 86, 150))


@image("movingimg/cat_jump_shadow.png", 192, 192, "the leaping cat's shadow: its silhouette, soft and dark",
       "75 x 75 pt at alpha 0.5 under the jumping cat")
def cat_jump_shadow(doc):
    doc.add(g(leaping_cat(doc, 98, 104, 176, flat=pal.BLACK), filter=doc.blur(3), opacity=0.9))


@image("movingimg/ing.png", 128, 128, "candy cane: the red and white striped hook that stands in for the cat in "
       "the older board scenes", "piece at cwidth x cheight, swaying, in the older board scenes")
def candy_cane(doc):
    d = svg.curve([(50, 108), (50, 68), (52, 38), (66, 20), (86, 20), (98, 36), (96, 50)])
    doc.add(g(svg.path(d, fill="none", stroke=pal.OUTLINE, stroke_width=30, stroke_linecap="round"),
              transform="translate(3 4)", opacity=0.35, filter=doc.blur(3)))
    doc.add(svg.path(d, fill="none", stroke=pal.OUTLINE, stroke_width=30, stroke_linecap="round"))
    doc.add(svg.path(d, fill="none", stroke=pal.WHITE, stroke_width=20, stroke_linecap="round"))
    doc.add(svg.path(d, fill="none", stroke=pal.BLOOD, stroke_width=20, stroke_dasharray="9 9"))
    doc.add(svg.path(d, fill="none", stroke=pal.WHITE, stroke_width=5, stroke_linecap="round", opacity=0.55,
                     transform="translate(-4 -2)"))


# ---- the Dracula piece --------------------------------------------------------------------------------------------

DRAC_EYES = ((66, 80), (102, 80))  # eye centres on the 168 canvas, shared by the face and its eyes


@image("movingimg/dracula.png", 168, 168, "Dracula: a pale fanged face with a widow's peak and a high red-lined "
       "collar; the eyes are holes so dracula_eyes.png glows through",
       "(cwidth + 10) pt over the eyes, inside two spinning smoke rings")
def dracula(doc):
    cx = 84
    out = []
    collar = svg.blob([(20, 150), (14, 96), (34, 112), (50, 132), (84, 140), (118, 132), (134, 112), (154, 96),
                       (148, 150), (84, 162)], tension=0.5)
    out += svg.piece(doc, collar, "#1e1030", "#4b2a7a", "#05020a", width=5, gloss=False)
    lining = svg.blob([(28, 142), (24, 108), (40, 120), (56, 136), (84, 144), (112, 136), (128, 120), (144, 108),
                       (140, 142), (84, 152)], tension=0.5)
    out += svg.piece(doc, lining, pal.BLOOD, "#ff4a5a", "#5a0010", width=3, shadow=False, gloss=False)
    for side in (-1, 1):
        ear = svg.blob([(cx + side * 46, 74), (cx + side * 66, 50), (cx + side * 56, 96)], tension=0.5)
        out += svg.piece(doc, ear, "#cfe6c6", "#f2fbee", "#7d9a86", width=4.5, gloss=False)
    face = svg.blob([(cx, 30), (cx + 40, 42), (cx + 48, 80), (cx + 36, 118), (cx, 138), (cx - 36, 118), (cx - 48, 80),
                     (cx - 40, 42)], tension=0.9)
    out += svg.piece(doc, face, "#cfe6c6", "#f2fbee", "#7d9a86", width=5, light_at=(0.35, 0.25), gloss=False)
    hair = svg.blob([(cx - 48, 70), (cx - 52, 40), (cx - 26, 18), (cx, 14), (cx + 26, 18), (cx + 52, 40), (cx + 48, 70),
                     (cx + 38, 48), (cx + 14, 44), (cx, 62), (cx - 14, 44), (cx - 38, 48)], tension=0.6)
    out += svg.piece(doc, hair, "#1a1028", "#5a4a7a", "#05020a", width=5, shadow=False, light_at=(0.4, 0.2))
    for side in (-1, 1):  # brows
        ex, ey = DRAC_EYES[0 if side < 0 else 1]
        out.append(svg.path("M %s L %s" % (P(ex - side * 14, ey - 20), P(ex + side * 12, ey - 12)),
                            stroke=pal.OUTLINE, stroke_width=6, stroke_linecap="round"))
        out.append(svg.ellipse(ex, ey + 3, 15, 11).el(fill="#7d9a86", opacity=0.5))
    out.append(svg.path("M %s Q %s %s" % (P(cx - 4, 92), P(cx, 104), P(cx + 5, 96)), fill="none", stroke="#7d9a86",
                        stroke_width=3, stroke_linecap="round"))
    mouth = svg.Shape("M %s Q %s %s Q %s %s Z" % (P(cx - 20, 110), P(cx, 124), P(cx + 20, 110), P(cx, 116),
                                                  P(cx - 20, 110)), (cx - 20, 110, 40, 14))
    out.append(mouth.el(fill="#5a0010", stroke=pal.OUTLINE, stroke_width=3.5, stroke_linejoin="round"))
    for side in (-1, 1):
        fx = cx + side * 10
        out.append(svg.polygon([(fx - 4, 113), (fx + 4, 113), (fx, 128)]).el(fill=pal.WHITE, stroke=pal.OUTLINE,
                                                                            stroke_width=2.2, stroke_linejoin="round"))
    out.append(svg.path("M %s Q %s %s" % (P(cx + 11, 128), P(cx + 12, 134), P(cx + 10, 138)), fill="none",
                        stroke=pal.BLOOD, stroke_width=3, stroke_linecap="round"))
    # punch the eye holes through everything
    holes = [svg.ellipse(x, y, 11, 8).el(fill=pal.BLACK, transform="rotate(%d %d %d)" % (12 if x < cx else -12, x, y))
             for x, y in DRAC_EYES]
    m = doc.mask([svg.rrect(0, 0, 168, 168, 0).el(fill=pal.WHITE)] + holes)
    doc.add(g(out, mask=m))
    for x, y in DRAC_EYES:
        doc.add(svg.ellipse(x, y, 11, 8).el(fill="none", stroke=pal.OUTLINE, stroke_width=3.5,
                                            transform="rotate(%d %d %d)" % (12 if x < cx else -12, x, y)))


@image("movingimg/dracula_eyes.png", 168, 168, "Dracula's eyes: two glowing red eyes in dark sockets, placed behind "
       "the face's eye holes", "(cwidth + 11) pt under dracula.png, jittering a point every 2 s")
def dracula_eyes(doc):
    for x, y in DRAC_EYES:
        doc.add(svg.ellipse(x, y, 18, 14).el(fill="#2a0008"))
        doc.add(svg.ellipse(x, y, 9, 8).el(fill=doc.radial([(0, pal.CANDLE), (0.45, "#ff3030"), (1, pal.BLOOD)]),
                                           filter=doc.glow(4, "#ff2020", 1.0)))
        doc.add(svg.ellipse(x, y, 2.2, 6).el(fill=pal.OUTLINE))


@image("movingimg/smokespin.png", 208, 208, "smoke ring: white swirling wisps round an open middle (tinted black "
       "and red by the game)", "(cwidth + 20) pt black ring and (cwidth + 8) pt red ring behind the Dracula, "
       "turning")
def smokespin(doc):
    cx, cy = 104, 104
    wisps = []
    rnd = random.Random(13)
    for i in range(7):
        a0 = 2 * math.pi * i / 7
        pts = []
        for j in range(8):
            t = j / 7.0
            a = a0 + t * 1.6
            rr = 84 - 26 * t + rnd.uniform(-3, 3)
            pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
        wd = rnd.uniform(12, 20)
        wisps.append(svg.path(svg.curve(pts), fill="none", stroke=pal.WHITE, stroke_width=wd, stroke_linecap="round",
                              opacity=rnd.uniform(0.45, 0.75)))
    doc.add(g(wisps, filter=doc.blur(4)))
    thin = []
    for i in range(7):
        a0 = 2 * math.pi * (i + 0.5) / 7
        pts = [(cx + math.cos(a0 + t * 1.3) * (80 - 22 * t), cy + math.sin(a0 + t * 1.3) * (80 - 22 * t))
               for t in (0, 0.33, 0.66, 1.0)]
        thin.append(svg.path(svg.curve(pts), fill="none", stroke=pal.WHITE, stroke_width=4, stroke_linecap="round",
                             opacity=0.8))
    doc.add(g(thin, filter=doc.blur(1.2)))


def flat_bat(cx, cy, s, rot, colour, flap=0.0):
    """A small bat silhouette for bursts and the title sky."""
    up = flap
    pts = [(0, -0.1), (0.12, -0.18 - up * 0.1), (0.3, -0.28 - up * 0.25), (0.5, -0.12 - up * 0.35),
           (0.42, -0.02 - up * 0.2), (0.34, 0.02 - up * 0.1), (0.26, 0.0), (0.18, 0.08), (0.1, 0.04), (0, 0.14),
           (-0.1, 0.04), (-0.18, 0.08), (-0.26, 0.0), (-0.34, 0.02 - up * 0.1), (-0.42, -0.02 - up * 0.2),
           (-0.5, -0.12 - up * 0.35), (-0.3, -0.28 - up * 0.25), (-0.12, -0.18 - up * 0.1)]
    body = svg.polygon(place(pts, cx, cy, s, rot=rot))
    ears = svg.polygon(place([(-0.07, -0.14), (-0.05, -0.24), (-0.01, -0.16), (0.01, -0.16), (0.05, -0.24),
                              (0.07, -0.14)], cx, cy, s, rot=rot))
    return [body.el(fill=colour, stroke_linejoin="round"), ears.el(fill=colour)]


@image("movingimg/draculaout.png", 256, 256, "Dracula burst: a blood-red blast of smoke with bats flying out",
       "50 x 50 pt at a spent Dracula, growing to scale 12 as it fades")
def draculaout(doc):
    cx, cy = 128, 128
    doc.add(svg.circle(cx, cy, 120).el(fill=doc.radial([(0, pal.CANDLE, 0.9), (0.25, "#ff3030", 0.85),
                                                        (0.6, pal.BLOOD, 0.55), (1, "#3a0010", 0)])))
    spikes = svg.polygon(svg.star_points(cx, cy, 112, 50, 12, rot=-90))
    doc.add(spikes.el(fill=pal.BLOOD, fill_opacity=0.55, filter=doc.blur(5)))
    rnd = random.Random(66)
    for i in range(10):
        a = 2 * math.pi * i / 10 + rnd.uniform(-0.15, 0.15)
        rr = rnd.uniform(60, 96)
        x, y = cx + math.cos(a) * rr, cy + math.sin(a) * rr
        doc.add(g(flat_bat(x, y, rnd.uniform(34, 48), math.degrees(a) + 90, "#12040a", flap=rnd.uniform(-0.3, 0.6))))
    doc.add(svg.circle(cx, cy, 24).el(fill=pal.WHITE, fill_opacity=0.8, filter=doc.blur(8)))


@image("movingimg/piratesheet.png", 672, 168, "caped Dracula sheet: 4 frames of 168 x 168, the cape sweeping open "
       "and shut", "the older board scenes' Dracula sprite (4 frames, 500 ms a cycle); frame size of our choosing")
def dracula_sheet(doc):
    for i, spread in enumerate((0.0, 0.5, 1.0, 0.5)):
        out = []
        cx, cy = 84, 84
        for side in (-1, 1):
            reach = 26 + 38 * spread
            pts = [(cx + side * 8, cy - 28), (cx + side * (16 + reach * 0.6), cy - 40 - 14 * spread),
                   (cx + side * (14 + reach), cy - 30 - 20 * spread)]
            for j in range(1, 4):  # scallops between the cape's ribs, down and inwards
                t = j / 3.0
                px = cx + side * (14 + reach * (1 - t))
                py = cy - 30 - 20 * spread * (1 - t) + 96 * t
                pts.append((px + side * reach * 0.12, py - 18))
                pts.append((px, py))
            pts.append((cx + side * 4, cy + 66))
            cape = svg.polygon(pts)
            out += svg.piece(doc, cape, "#1e1030", "#4b2a7a", "#05020a", width=5, gloss=False)
            out.append(svg.path("M %s L %s" % (P(cx + side * 10, cy - 26), P(cx + side * (10 + reach * 0.55), cy + 40)),
                                stroke=pal.BLOOD, stroke_width=4, opacity=0.7, stroke_linecap="round"))
        face = svg.translate(cx - 84 * 0.55, cy - 30 - 84 * 0.55, [], scale=0.55)
        del face
        body = svg.rrect(cx - 18, cy - 20, 36, 86, 14)
        out += svg.piece(doc, body, "#1e1030", "#4b2a7a", "#05020a", width=5, gloss=False)
        out.append(svg.polygon([(cx - 8, cy - 20), (cx + 8, cy - 20), (cx, cy + 10)]).el(fill=pal.WHITE,
                                                                                        stroke=pal.OUTLINE,
                                                                                        stroke_width=2))
        head = svg.circle(cx, cy - 42, 22)
        out += svg.piece(doc, head, "#cfe6c6", "#f2fbee", "#7d9a86", width=4.5, gloss=False)
        hair = svg.blob([(cx - 23, cy - 40), (cx - 20, cy - 60), (cx, cy - 68), (cx + 20, cy - 60), (cx + 23, cy - 40),
                         (cx + 12, cy - 54), (cx, cy - 46), (cx - 12, cy - 54)], tension=0.6)
        out += svg.piece(doc, hair, "#1a1028", "#5a4a7a", "#05020a", width=4, shadow=False, gloss=False)
        for sx in (-1, 1):
            out.append(svg.ellipse(cx + sx * 8, cy - 42, 4, 3).el(fill="#ff3030", filter=doc.glow(2, "#ff2020")))
            out.append(svg.polygon([(cx + sx * 5 - 2, cy - 30), (cx + sx * 5 + 2, cy - 30), (cx + sx * 5, cy - 24)]).el(
                fill=pal.WHITE, stroke=pal.OUTLINE, stroke_width=1))
        doc.add(svg.translate(168 * i, 0, out))


# ---- ghosts -----------------------------------------------------------------------------------------------------

def ghost_figure(doc, variant):
    cx, cy = 64, 60
    if variant == 1:
        pts = [(cx - 30, cy + 40), (cx - 34, cy - 4), (cx - 54, cy - 26), (cx - 44, cy - 32), (cx - 28, cy - 22),
               (cx - 20, cy - 46), (cx, cy - 54), (cx + 20, cy - 46), (cx + 28, cy - 22), (cx + 44, cy - 32),
               (cx + 54, cy - 26), (cx + 34, cy - 4), (cx + 30, cy + 40), (cx + 18, cy + 52), (cx + 10, cy + 40),
               (cx, cy + 54), (cx - 10, cy + 40), (cx - 18, cy + 52)]
    else:
        pts = [(cx - 10, cy + 50), (cx - 32, cy + 20), (cx - 36, cy - 18), (cx - 20, cy - 46), (cx + 4, cy - 54),
               (cx + 28, cy - 44), (cx + 38, cy - 16), (cx + 34, cy + 14), (cx + 22, cy + 34), (cx + 24, cy + 46),
               (cx + 38, cy + 54), (cx + 14, cy + 58)]
    body = svg.blob(pts, tension=0.8)
    out = svg.piece(doc, body, pal.MARSH, pal.WHITE, pal.MARSH_SHADE, width=5, light_at=(0.32, 0.22))
    if variant == 1:
        for sx in (-1, 1):
            out.append(svg.ellipse(cx + sx * 12, cy - 22, 6, 9).el(fill=pal.OUTLINE))
        out.append(svg.ellipse(cx, cy + 2, 9, 12).el(fill=pal.OUTLINE))
        out.append(svg.ellipse(cx, cy + 7, 5, 5).el(fill="#ff8fb0"))
    else:
        out.append(svg.ellipse(cx - 8, cy - 20, 6, 8).el(fill=pal.OUTLINE))
        out.append(svg.path("M %s Q %s %s" % (P(cx + 8, cy - 20), P(cx + 14, cy - 26), P(cx + 20, cy - 20)),
                            fill="none", stroke=pal.OUTLINE, stroke_width=4, stroke_linecap="round"))
        out.append(svg.path("M %s Q %s %s" % (P(cx - 10, cy - 4), P(cx + 4, cy + 8), P(cx + 16, cy - 4)),
                            fill="none", stroke=pal.OUTLINE, stroke_width=4, stroke_linecap="round"))
    return out


image("movingimg/ghost1.png", 128, 128, "marshmallow ghost rising, arms up, mouth open in a boo",
      "cwidth x cheight at alpha 0.5 floating up to scale 2 from a removed candy of kind d")(
    lambda doc: doc.add(ghost_figure(doc, 1)))
image("movingimg/ghost2.png", 128, 128, "marshmallow ghost rising, winking, its tail trailing",
      "cwidth x cheight at alpha 0.5 floating up to scale 2 from a removed candy of kind d")(
    lambda doc: doc.add(ghost_figure(doc, 2)))


# ---- the bat that flies off, and the title bats -------------------------------------------------------------------

def flying_bat(doc, flat=None):
    s, cx, cy = 154, 84, 90
    out = []
    for side in (-1, 1):
        w, _ = bat_wing(doc, cx, cy, s, side, up=0.18)
        out += w if not flat else []
    if flat:
        sil = flat_bat(cx, cy, s * 1.0, 0, flat, flap=0.6)
        return [g(sil, filter=doc.blur(3))]
    out += bat_head(doc, cx, cy + 4, s * 0.9, "whole")
    return out


@image("movingimg/scarabfly.png", 168, 168, "bat in flight, wings raised, flying off its cell",
       "(cwidth + 10) pt spiralling up and growing when a bat takes its last hit")
def scarab_fly(doc):
    doc.add(flying_bat(doc))


@image("movingimg/scarabshadow.png", 168, 168, "the flying bat's shadow: a soft black bat silhouette",
       "(cwidth + 10) pt at alpha 0.2 below the flying bat")
def scarab_shadow(doc):
    doc.add(flying_bat(doc, flat=pal.BLACK))


@image("movingimg/bat_film3.png", 800, 100, "title bat sheet: 4 frames of 200 x 100 in one row, a black bat flapping "
       "(wings up, level, down, level) with glowing eyes", "sprite sheet of 4 frames of 50 x 25 pt, 300 ms a cycle, "
       "eight bats in the title sky")
def bat_film(doc):
    for i, flap in enumerate((0.45, 0.1, -0.45, 0.1)):
        cx, cy = 100 + 200 * i, 60 + flap * 6
        sil = flat_bat(cx, cy, 144, 0, "#0c0614", flap=flap)
        doc.add(g([g(sil, filter=doc.glow(2.5, pal.DUSK, 0.9))]))
        for sx in (-1, 1):
            doc.add(svg.circle(cx + sx * 3.9, cy - 14, 2.4).el(fill=pal.EMBER, filter=doc.glow(1.5, pal.PUMPKIN)))


@image("movingimg/fan.png", 128, 128, "lace fan: a folding black fan with bone ribs and a web print",
       "loaded with the crawler's frame at start; not drawn by any board scene")
def fan(doc):
    cx, cy = 64, 104
    n = 9
    for i in range(n):
        a0 = math.radians(-160 + 140 * i / n)
        a1 = math.radians(-160 + 140 * (i + 1) / n)
        seg = svg.polygon([(cx, cy), (cx + math.cos(a0) * 58, cy + math.sin(a0) * 58),
                           (cx + math.cos(a1) * 58, cy + math.sin(a1) * 58)])
        doc.add(seg.el(fill="#1e1030" if i % 2 else "#2b1546", stroke=pal.OUTLINE, stroke_width=3))
    for rr in (24, 38, 51):
        doc.add(svg.path("M %s A %s %s 0 0 1 %s" % (P(cx + math.cos(math.radians(-160)) * rr,
                                                      cy + math.sin(math.radians(-160)) * rr), rr, rr,
                                                    P(cx + math.cos(math.radians(-20)) * rr,
                                                      cy + math.sin(math.radians(-20)) * rr)),
                         fill="none", stroke=pal.BONE, stroke_width=1.6, opacity=0.6))
    for i in range(n + 1):
        a = math.radians(-160 + 140 * i / n)
        doc.add(line(cx, cy, cx + math.cos(a) * 60, cy + math.sin(a) * 60, stroke=pal.BONE, stroke_width=3.5,
                     stroke_linecap="round"))
    doc.add(svg.circle(cx, cy, 8).el(fill=pal.BLOOD, stroke=pal.OUTLINE, stroke_width=3))
