"""Effect images: star, ray, smoke, fire and feather flashes and the small particle images of the bursts.

Several are tinted by the game (the stars green and red, the smoke green, the berry yellow), so those are drawn
pale: a tint multiplies, and only a light image takes it cleanly.
"""

import math
import random

from common import image, lerp, pal, place, ring, svg

g = svg.g
P = svg.P


@image("effects/colored_stars.png", 192, 192, "star flash: a cluster of pale glowing stars (white cores, faint "
       "candle, mint and rose tints) so game tints show", "particles sparks and sparksred at 40 pt, tinted; star "
       "flashes of 40 to 70 pt")
def colored_stars(doc):
    stars = [(96, 92, 52, pal.WHITE), (46, 56, 24, "#fff3c4"), (148, 60, 22, "#e6ffe0"), (56, 146, 20, "#ffe0ea"),
             (146, 142, 26, "#fff3c4"), (100, 28, 14, "#e6ffe0"), (24, 104, 12, pal.WHITE), (170, 104, 12, "#ffe0ea")]
    glow = doc.glow(5, pal.WHITE, 0.9)
    for x, y, r, col in stars:
        pts = svg.star_points(x, y, r, r * 0.45, 5)
        doc.add(g([svg.blob(pts, tension=0.25).el(fill=col, stroke=pal.WHITE, stroke_width=1.5)], filter=glow))
        doc.add(svg.circle(x, y, r * 0.22).el(fill=pal.WHITE))
    doc.add(svg.circle(96, 92, 30).el(fill=pal.WHITE, fill_opacity=0.5, filter=doc.blur(10)))


@image("effects/berry.png", 32, 32, "berry: a small pale berry-pink glowing ball (tinted yellow for angel dust)",
       "particles berry and angeldust at 8 x 8 pt")
def berry(doc):
    doc.add(svg.circle(16, 16, 14).el(fill=doc.radial([(0, pal.WHITE), (0.4, "#ffd6ea"), (0.8, "#ff9fc8", 0.8),
                                                       (1, "#ff9fc8", 0)])))
    doc.add(svg.circle(12, 11, 3).el(fill=pal.WHITE))


@image("effects/flake.png", 32, 32, "slime flake: a pale green six-point fleck", "particle flake at 8 x 8 pt when "
       "slime is freed or the crawler slimes a cell")
def flake(doc):
    doc.add(g([svg.polygon(svg.star_points(16, 16, 11, 4.5, 6)).el(fill="#e6ffd0", stroke=pal.SLIME, stroke_width=2)],
              filter=doc.glow(1.5, pal.TOXIC, 0.8)))
    doc.add(svg.circle(16, 16, 3).el(fill=pal.WHITE))


def splinter(doc, cx, cy, ln, wd, rot, tone):
    pts = [(-0.5, -0.35), (-0.2, -0.5), (0.3, -0.42), (0.5, -0.1), (0.38, 0.0), (0.5, 0.25), (0.1, 0.5),
           (-0.25, 0.4), (-0.5, 0.2)]
    sh = svg.polygon([(cx + x * ln * math.cos(math.radians(rot)) - y * wd * math.sin(math.radians(rot)),
                       cy + x * ln * math.sin(math.radians(rot)) + y * wd * math.cos(math.radians(rot)))
                      for x, y in pts])
    out = svg.piece(doc, sh, tone, pal.lighten(tone, 0.35), pal.darken(tone, 0.45), width=3.5, gloss=False)
    out.append(svg.path("M %s L %s" % (P(cx - ln * 0.3 * math.cos(math.radians(rot)), cy - ln * 0.3 * math.sin(math.radians(rot))),
                                       P(cx + ln * 0.3 * math.cos(math.radians(rot)), cy + ln * 0.3 * math.sin(math.radians(rot)))),
                        stroke=pal.WOOD_DARK, stroke_width=2, opacity=0.6))
    return out


@image("effects/bricks2.png", 96, 96, "crate splinter: one broken piece of plank", "particle bricks at 30 x 30 pt "
       "when a crate is hit")
def bricks2(doc):
    doc.add(splinter(doc, 48, 48, 78, 40, -20, pal.WOOD_LIGHT))
    doc.add(svg.circle(30, 42, 3.5).el(fill="#9a94a8", stroke=pal.OUTLINE, stroke_width=1.5))


@image("effects/bricks.png", 128, 128, "crate debris: three planks' worth of splinters and a nail",
       "loaded at start; no burst draws it")
def bricks(doc):
    doc.add(splinter(doc, 44, 50, 70, 30, 25, pal.WOOD))
    doc.add(splinter(doc, 84, 74, 76, 34, -30, pal.WOOD_LIGHT))
    doc.add(splinter(doc, 50, 98, 54, 26, 5, pal.mix(pal.WOOD, pal.WOOD_LIGHT, 0.5)))
    doc.add(svg.path("M 96 24 L 112 40", stroke=pal.OUTLINE, stroke_width=7, stroke_linecap="round"))
    doc.add(svg.path("M 96 24 L 112 40", stroke="#9a94a8", stroke_width=3.5, stroke_linecap="round"))


@image("effects/rays.png", 256, 256, "light rays: a candle-yellow burst of tapering rays round a soft glow",
       "ray flashes of 50 to 150 pt (an egg popping out and landing, the owl taking off)")
def rays(doc):
    cx, cy = 128, 128
    rnd = random.Random(8)
    beams = []
    n = 16
    for i in range(n):
        a = 2 * math.pi * i / n + rnd.uniform(-0.05, 0.05)
        ln = rnd.uniform(0.75, 1.0) * 124 if i % 2 else rnd.uniform(0.5, 0.7) * 124
        w = 0.2 if i % 2 else 0.14
        beams.append(svg.polygon([(cx + math.cos(a - w) * 14, cy + math.sin(a - w) * 14),
                                  (cx + math.cos(a) * ln, cy + math.sin(a) * ln),
                                  (cx + math.cos(a + w) * 14, cy + math.sin(a + w) * 14)]).el(
            fill=doc.radial([(0, pal.WHITE, 1), (0.45, pal.CANDLE, 0.95), (1, pal.EMBER, 0.1)], cx=cx, cy=cy, r=124,
                            units="userSpaceOnUse")))
    doc.add(g(beams, filter=doc.blur(1.5)))
    doc.add(svg.circle(cx, cy, 56).el(fill=doc.radial([(0, pal.WHITE, 1), (0.4, pal.CANDLE, 0.8),
                                                       (1, pal.CANDLE, 0)])))


def puff(doc, cx, cy, r, seed, light=pal.WHITE, shade="#b9b2c8"):
    rnd = random.Random(seed)
    blobs = []
    for i in range(7):
        a = 2 * math.pi * i / 7 + rnd.uniform(-0.2, 0.2)
        rr = r * rnd.uniform(0.35, 0.55)
        d = r * rnd.uniform(0.35, 0.5)
        blobs.append(svg.circle(cx + math.cos(a) * d, cy + math.sin(a) * d, rr))
    blobs.append(svg.circle(cx, cy, r * 0.55))
    out = [g([b.el(fill=shade, fill_opacity=0.8) for b in blobs], transform="translate(4 6)", filter=doc.blur(r * 0.08))]
    out.append(g([b.el(fill=doc.radial([(0, light), (0.7, pal.mix(light, shade, 0.3)), (1, shade)], cx=0.4, cy=0.35))
                  for b in blobs], filter=doc.blur(r * 0.05)))
    return out


@image("effects/smoke.png", 160, 160, "smoke puff: a soft pale grey-white cloud (tinted green for the crawler)",
       "smoke flashes of 40 and 75 pt, rising and fading")
def smoke(doc):
    doc.add(g(puff(doc, 80, 80, 62, 3), opacity=0.9))


def fireball_art(doc, cx, cy, r, seed, tail=0.0):
    rnd = random.Random(seed)
    out = []
    flames = []
    for i in range(11):
        a = 2 * math.pi * i / 11 + rnd.uniform(-0.15, 0.15)
        ln = r * rnd.uniform(0.85, 1.15) * (1 + tail * max(0.0, -math.sin(a)))
        flames.append((cx + math.cos(a) * ln, cy + math.sin(a) * ln))
        a2 = a + math.pi / 11
        flames.append((cx + math.cos(a2) * r * 0.62, cy + math.sin(a2) * r * 0.62))
    outer = svg.blob(flames, tension=0.8)
    out.append(g([outer.el(fill=pal.BLOOD, fill_opacity=0.6)], filter=doc.blur(r * 0.08)))
    out.append(outer.el(fill=doc.radial([(0, pal.CANDLE), (0.45, pal.EMBER), (0.8, pal.PUMPKIN), (1, pal.BLOOD)]),
                        stroke=pal.OUTLINE, stroke_width=max(2.0, r * 0.05), stroke_opacity=0.6,
                        stroke_linejoin="round"))
    inner = svg.blob(ring(9, r * 0.45, r * 0.42, cx, cy + r * 0.05, wobble=lambda t: 1 + 0.15 * math.sin(4 * t + seed)))
    out.append(inner.el(fill=doc.radial([(0, pal.WHITE), (0.5, pal.CANDLE), (1, pal.EMBER)]), filter=doc.blur(r * 0.04)))
    for i in range(6):
        a = rnd.uniform(0, 2 * math.pi)
        d = r * rnd.uniform(1.1, 1.35)
        out.append(svg.circle(cx + math.cos(a) * d, cy + math.sin(a) * d, r * rnd.uniform(0.03, 0.06)).el(
            fill=pal.CANDLE, filter=doc.glow(2, pal.PUMPKIN)))
    return out


@image("effects/fireball3.png", 192, 192, "fireball: a ragged pumpkin-orange flame ball with a white-hot core and "
       "sparks", "a 50 pt flash sinking then rising to scale 3 as a bat takes its last hit")
def fireball3(doc):
    doc.add(fireball_art(doc, 96, 98, 66, 2))


@image("effects/fireball_medium.png", 128, 128, "smaller fireball with a flame tail streaming up",
       "loaded at start; no effect on screen draws it")
def fireball_medium(doc):
    doc.add(fireball_art(doc, 64, 74, 36, 5, tail=0.9))


@image("effects/flame_sparks.png", 64, 64, "flame spark: a short glowing ember streak", "loaded at start; no effect "
       "on screen draws it")
def flame_sparks(doc):
    doc.add(g([svg.ellipse(32, 32, 24, 7).el(fill=pal.EMBER, transform="rotate(-35 32 32)"),
               svg.ellipse(34, 30, 14, 3.5).el(fill=pal.CANDLE, transform="rotate(-35 34 30)"),
               svg.circle(40, 25, 3).el(fill=pal.WHITE)], filter=doc.glow(4, pal.PUMPKIN, 1.0)))


def feather(doc, cx, cy, ln, rot, tone):
    pts = [(0, -0.5), (0.16, -0.3), (0.18, 0.05), (0.1, 0.35), (0, 0.42), (-0.1, 0.35), (-0.18, 0.05), (-0.16, -0.3)]
    vane = svg.blob(place(pts, cx, cy, ln, rot=rot), tension=0.8)
    out = svg.piece(doc, vane, tone, pal.lighten(tone, 0.4), pal.darken(tone, 0.45), width=3, gloss=False,
                    shadow=False)
    a = math.radians(rot)
    top = (cx + math.sin(a) * ln * 0.48, cy - math.cos(a) * ln * 0.48)
    bot = (cx - math.sin(a) * ln * 0.55, cy + math.cos(a) * ln * 0.55)
    out.append(svg.path("M %s L %s" % (P(*top), P(*bot)), stroke=pal.BONE, stroke_width=2.5, stroke_linecap="round"))
    for k in (-0.25, -0.05, 0.15):  # notches in the vane
        px, py = cx + math.sin(a) * ln * k, cy - math.cos(a) * ln * k
        out.append(svg.path("M %s L %s" % (P(px, py), P(px + math.cos(a) * ln * 0.17, py + math.sin(a) * ln * 0.17 + 4)),
                            stroke=pal.darken(tone, 0.5), stroke_width=1.6, opacity=0.8))
    return out


@image("effects/feathers.png", 128, 128, "owl feathers: three soft brown-and-cream feathers drifting apart",
       "a 25 pt flash, rising to scale 3, when the owl lands")
def feathers(doc):
    doc.add(feather(doc, 36, 44, 58, -40, "#8a5a3a"))
    doc.add(feather(doc, 94, 42, 52, 35, "#c8905a"))
    doc.add(feather(doc, 66, 96, 48, 95, "#ecd3a4"))


@image("effects/snow.png", 64, 64, "snowflake: a white six-armed crystal", "loaded at start; the snow flashes that "
       "would use it are never asked for")
def snow(doc):
    cx, cy = 32, 32
    arms = []
    for i in range(6):
        a = math.radians(60 * i - 90)
        x, y = cx + math.cos(a) * 24, cy + math.sin(a) * 24
        arms.append("M %s L %s" % (P(cx, cy), P(x, y)))
        for k in (0.55,):
            bx, by = cx + math.cos(a) * 24 * k, cy + math.sin(a) * 24 * k
            for s in (-1, 1):
                b = a + s * math.radians(45)
                arms.append("M %s L %s" % (P(bx, by), P(bx + math.cos(b) * 9, by + math.sin(b) * 9)))
    d = " ".join(arms)
    doc.add(svg.path(d, stroke=pal.ICE_DEEP, stroke_width=7, stroke_linecap="round"))
    doc.add(svg.path(d, stroke=pal.WHITE, stroke_width=3.5, stroke_linecap="round"))


@image("effects/ball.png", 64, 64, "ball: a small glossy orange ball, a crumb of burst pie",
       "loaded at start; the older board scenes burst a hit pie in ball particles")
def ball(doc):
    doc.add(svg.piece(doc, svg.circle(32, 32, 24), "#e8741c", "#ffb870", "#8a3a08", width=3.5))
