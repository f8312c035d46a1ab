#!/usr/bin/env python3
"""Draws the menu and HUD art: assets/skins/ (panels, plates, buttons, switches, HUD boxes, level tiles, social
icons, the maker's mark), the promotion tile's frame assets/promoteframe.png and its ribbons promote_*.png.

    python3 tools/art/screens.py [name ...]

Without names every image is drawn; with names (e.g. `btnplay exitbox`) only those. Each image is drawn at two to
four times the size the game shows it at, so it stays sharp when scaled to the screen. Also writes the size table
tools/art/screens/images.txt that the asset check holds these files to.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette as pal  # noqa: E402
import screens_common as sc  # noqa: E402
import svg  # noqa: E402
from screens_common import fmt  # noqa: E402
from svg import el, g, path  # noqa: E402

OUTLINE = pal.OUTLINE
IMAGES = {}  # rel path -> (width, height, what, drawing function)


def image(rel, width, height, what):
    def register(fn):
        IMAGES[rel] = (width, height, what, fn)
        return fn
    return register


# ---- panels --------------------------------------------------------------------------------------------------


def panel(doc, w, h, seed, border=None, radius=None, title_bar=False):
    border = border or min(w, h) * 0.065
    radius = radius or border * 2.2
    items, inner = sc.frame(doc, w, h, border, radius, seed, inset=border * 0.35)
    if title_bar:
        # A faint candle-lit band at the top of the face where the screen puts its heading.
        x, y, iw, ih = inner.bbox
        glow = doc.radial([(0, pal.EMBER, 0.28), (1, pal.EMBER, 0)], cx=0.5, cy=0.0, r=0.6)
        items.append(g(svg.rrect(x, y, iw, ih * 0.3, 0).el(fill=glow), clip_path=doc.clip(inner)))
    # Cobwebs in the two upper corners of the face.
    x, y, iw, ih = inner.bbox
    items += cobweb(x, y, min(iw, ih) * 0.16, 1)
    items += cobweb(x + iw, y, min(iw, ih) * 0.16, -1)
    doc.add(items)


def cobweb(x, y, r, direction):
    """A quarter web in a corner, spreading right (1) or left (-1) and down."""
    out = []
    spokes = [math.radians(a) for a in (8, 30, 52, 74)]
    ends = [(x + direction * r * math.cos(a), y + r * math.sin(a)) for a in spokes]
    for ex, ey in ends:
        out.append(path("M %s L %s" % (svg.P(x, y), svg.P(ex, ey)), stroke=pal.BONE, stroke_width=fmt(r * 0.025),
                        stroke_opacity=0.35))
    for k in (0.35, 0.6, 0.85):
        pts = [(x + (ex - x) * k, y + (ey - y) * k) for ex, ey in ends]
        d = "M " + svg.P(*pts[0])
        for a, b in zip(pts, pts[1:]):
            mx, my = (a[0] + b[0]) / 2 - direction * r * 0.04 * k, (a[1] + b[1]) / 2 - r * 0.04 * k
            d += " Q %s %s" % (svg.P(mx + (x - mx) * 0.12, my + (y - my) * 0.12), svg.P(*b))
        out.append(path(d, fill="none", stroke=pal.BONE, stroke_width=fmt(r * 0.02), stroke_opacity=0.3))
    return out


@image("skins/menuback.png", 620, 900, "objective panel, shown 310x450")
def menuback(doc):
    panel(doc, doc.width, doc.height, 11, title_bar=True)


@image("skins/menubacklevel.png", 620, 680, "level chooser panel, shown 310x340")
def menubacklevel(doc):
    panel(doc, doc.width, doc.height, 12, title_bar=True)


@image("skins/optionsback.png", 600, 860, "options, about and completion panel, shown 290x400 to 300x450")
def optionsback(doc):
    panel(doc, doc.width, doc.height, 13, title_bar=True)


@image("skins/exitbox.png", 600, 400, "exit dialog and game-over box, shown 290x195 and 300x200")
def exitbox(doc):
    panel(doc, doc.width, doc.height, 14, border=30, radius=60)


@image("skins/bigwhitebox.png", 400, 120, "mode chooser plate, shown 200x60")
def bigwhitebox(doc):
    w, h = doc.width, doc.height
    items, inner = sc.frame(doc, w, h, 14, 30, 15, inset=6, studs=False, corner_bones=False)
    for x in (16, w - 16):
        for y in (16, h - 16):
            items.append(sc.stud(doc, x, y, 4.5))
    doc.add(items)


@image("skins/indent.png", 520, 44, "recessed plate behind a line of text, shown 260x22, turned")
def indent(doc):
    doc.add(sc.plate(doc, doc.width, doc.height, 16))


@image("skins/bonuspanel.png", 520, 50, "bonus line plate, tinted at random by the game, shown 260x25")
def bonuspanel(doc):
    # Nearly white so the game's random tint shows true; the shading stays grey.
    w, h = doc.width, doc.height
    shape = svg.rrect(3, 3, w - 6, h - 6, (h - 6) / 2)
    grad = doc.linear([(0, pal.WHITE), (0.5, "#e6e6e6"), (1, "#a8a8a8")])
    doc.add(shape.el(fill=grad), shape.el(fill="none", stroke="#3a3a3a", stroke_width=3))
    for x in (h * 0.5, w - h * 0.5):
        doc.add(svg.circle(x, h / 2, h * 0.16).el(fill="#c8c8c8", stroke="#3a3a3a", stroke_width=2))


@image("skins/dropbar.png", 630, 36, "trim along the voice-line banner, shown 315x18, also turned")
def dropbar(doc):
    w, h = doc.width, doc.height
    band = svg.rrect(4, 4, w - 8, h * 0.5, h * 0.22)
    grad = doc.linear([(0, pal.CANDLE), (0.5, pal.PUMPKIN), (1, "#a33c00")])
    items = [band.el(fill=grad)]
    rng = random.Random(17)
    # Slime drips hanging from the bar.
    x = 20
    while x < w - 20:
        length = rng.uniform(0.2, 0.45) * h
        width = rng.uniform(6, 12)
        top = 4 + h * 0.42
        d = "M %s C %s %s %s C %s %s %s Z" % (svg.P(x - width, top), svg.P(x - width * 0.3, top),
                                               svg.P(x - width * 0.45, top + length), svg.P(x, top + length),
                                               svg.P(x + width * 0.45, top + length), svg.P(x + width * 0.3, top),
                                               svg.P(x + width, top))
        items.append(path(d, fill=pal.PUMPKIN, stroke=OUTLINE, stroke_width=2.5))
        x += rng.uniform(40, 80)
    items.append(band.el(fill="none", stroke=OUTLINE, stroke_width=3))
    items.append(path("M %s L %s" % (svg.P(14, 8), svg.P(w - 14, 8)), stroke=pal.WHITE, stroke_width=2.5,
                      stroke_opacity=0.6, stroke_linecap="round"))
    # Bone studs along the bar.
    for i in range(9):
        cx = 35 + (w - 70) * i / 8.0
        items.append(sc.stud(doc, cx, 4 + h * 0.25, h * 0.12))
    doc.add(items)


# ---- HUD -----------------------------------------------------------------------------------------------------


def hud_box(doc, slime):
    w, h = doc.width, doc.height
    m = 4
    body = svg.rrect(m, m, w - 2 * m, h - 2 * m, 16)
    items = sc.wood_fill(doc, body, 21, grain=5)
    # Upper label strip in bone (the game writes a dark label there), lower window in plum for the white value.
    label = svg.rrect(m + 6, m + 5, w - 2 * m - 12, h * 0.42, 10)
    items.append(label.el(fill=doc.linear([(0, pal.WHITE), (1, pal.BONE)])))
    win = svg.rrect(m + 12, h * 0.5, w - 2 * m - 24, h * 0.42 - m, 9)
    items.append(win.el(fill=doc.linear([(0, pal.MIDNIGHT), (1, pal.PLUM)])))
    items.append(win.el(fill="none", stroke=OUTLINE, stroke_width=2.5))
    items.append(label.el(fill="none", stroke=OUTLINE, stroke_width=2.5))
    items.append(body.el(fill="none", stroke=OUTLINE, stroke_width=4))
    if slime:
        rng = random.Random(22)
        goo = []
        x = 14
        while x < w - 14:
            wd = rng.uniform(7, 12)
            ln = rng.uniform(4, 9)
            goo.append("M %s Q %s %s Q %s %s Z" % (svg.P(x - wd, m), svg.P(x - wd * 0.5, m + ln * 0.9),
                                                   svg.P(x, m + ln), svg.P(x + wd * 0.5, m + ln * 0.9),
                                                   svg.P(x + wd, m)))
            x += rng.uniform(22, 34)
        cap = svg.rrect(m, m, w - 2 * m, 9, 6)
        d = cap.d + " " + " ".join(goo)
        items.append(path(d, fill=pal.SLIME, stroke=OUTLINE, stroke_width=2.5, stroke_linejoin="round"))
        items.append(path(d, fill=pal.SLIME))
        items.append(path("M %s L %s" % (svg.P(16, m + 3), svg.P(w - 16, m + 3)), stroke=pal.TOXIC, stroke_width=2.5,
                          stroke_linecap="round"))
    doc.add(items)


@image("skins/hudbox2.png", 234, 75, "HUD box, label on the bone strip, value in the window; shown 78x25")
def hudbox2(doc):
    hud_box(doc, False)


@image("skins/hudbox2_slime.png", 234, 75, "the Slime HUD box, dripping; shown 78x25")
def hudbox2_slime(doc):
    hud_box(doc, True)


@image("skins/checked.png", 80, 60, "tick on a met goal's HUD box, shown 20x15")
def checked(doc):
    doc.add(g(sc.g_check(), transform="translate(40 30) scale(0.85 0.8)"))


@image("skins/btnsettings2.png", 435, 75, "wide settings button for a crowded HUD, shown 145x25")
def btnsettings2(doc):
    doc.add(sc.pill_button(doc, doc.width, doc.height, sc.g_gear(), "Settings", 23))


# ---- round buttons -------------------------------------------------------------------------------------------


def button(glyph, seed, **kw):
    def draw(doc):
        doc.add(sc.round_button(doc, doc.width, glyph(), seed, **kw))
    return draw


@image("skins/btnplay.png", 192, 192, "play button, shown 90x90 and 60x60")
def btnplay(doc):
    s = doc.width
    glyph = [g(sc.g_play(), transform="translate(-3 -9) scale(0.78)"),
             sc.label(0, 37, "PLAY", 21, outline_width=5)]
    doc.add(sc.round_button(doc, s, glyph, 31, face_top=pal.PUMPKIN, face_bottom="#8a2f00"))


image("skins/btnsettings.png", 128, 128, "settings button, shown 45x45")(button(sc.g_gear, 32))
image("skins/btnlevel.png", 128, 128, "level screen button, shown 45x45")(button(sc.g_levels, 33))
image("skins/btnnext.png", 128, 128, "next level button, shown 45x45")(button(sc.g_next, 34))
image("skins/btnrestart.png", 128, 128, "restart button, shown 45x45")(button(sc.g_restart, 35))
image("skins/homebtn.png", 128, 128, "home button, shown 45x45")(button(sc.g_home, 36))
image("skins/homebtn2.png", 128, 128, "back arrow: the choosers' home and previous page; about 45x45")(
    button(lambda: sc.g_arrow(-1), 37))
image("skins/rightarrow.png", 128, 128, "next page arrow of the level chooser; about 45x45")(button(lambda: sc.g_arrow(1), 38))
image("skins/exit.png", 128, 128, "close, exit and resume button, shown 25x25 (the main screen's exit about 30x30)")(
    button(sc.g_cross, 39, face_top=pal.BLOOD, face_bottom="#5a0010"))
image("skins/speakon.png", 128, 128, "sound and music switch, on; about 40x40")(button(lambda: sc.g_speaker(True), 40))
image("skins/speakoff.png", 128, 128, "sound and music switch, off; about 40x40")(
    button(lambda: sc.g_speaker(False), 40, face_top=pal.STONE_DARK, face_bottom=pal.MIDNIGHT))
image("skins/lighton.png", 128, 128, "hint switch, on: a lit candle; about 40x40")(button(lambda: sc.g_candle(True), 41))
image("skins/lightoff.png", 128, 128, "hint switch, off: a snuffed candle; about 40x40")(
    button(lambda: sc.g_candle(False), 41, face_top=pal.STONE_DARK, face_bottom=pal.MIDNIGHT))
image("skins/fblike.png", 128, 128, "social page link: a thumbs-up, shown 30x30 and 45x45")(
    button(sc.g_thumb, 42, face_top=pal.NIGHT_BLUE, face_bottom=pal.MIDNIGHT))
image("skins/insta.png", 128, 128, "photo profile link: a camera, shown 30x30 and 45x45")(
    button(sc.g_camera, 43, face_top=pal.GRAPE, face_bottom=pal.GRAPE_DEEP))
image("skins/twit.png", 128, 128, "short-message page link: a speech bubble, shown 30x30")(
    button(sc.g_bubble, 44, face_top="#1e6f7a", face_bottom=pal.MIDNIGHT))


# ---- level tiles ---------------------------------------------------------------------------------------------


def tile(doc, seed, locked):
    s = doc.width
    m = s * 0.06
    body = svg.rrect(m, m, s - 2 * m, s - 2 * m, s * 0.16)
    items = [g(body.el(fill=OUTLINE, fill_opacity=0.5), transform="translate(2 4)", filter=doc.blur(3))]
    if locked:
        grad = doc.linear([(0, pal.STONE_LIGHT), (0.5, pal.STONE), (1, pal.STONE_DARK)], x1=0, y1=0, x2=0.4, y2=1)
        items.append(body.el(fill=grad))
        rng = random.Random(seed)
        for _ in range(3):
            x0, y0 = rng.uniform(0.2, 0.8) * s, rng.uniform(0.15, 0.3) * s
            pts = [(x0, y0)]
            for _ in range(3):
                pts.append((pts[-1][0] + rng.uniform(-10, 10), pts[-1][1] + rng.uniform(6, 14)))
            items.append(path("M " + " L ".join(svg.P(*p) for p in pts), fill="none", stroke=pal.STONE_DARK,
                              stroke_width=2, stroke_opacity=0.7))
        items.append(g(sc.g_padlock(), transform="translate(%s %s) scale(%s)" % (fmt(s / 2), fmt(s / 2 + 2),
                                                                                   fmt(s / 115.0))))
        items.append(body.el(fill="none", stroke=OUTLINE, stroke_width=4))
    else:
        items += sc.wood_fill(doc, body, seed, grain=6)
        face = svg.rrect(m + s * 0.09, m + s * 0.09, s - 2 * m - s * 0.18, s - 2 * m - s * 0.18, s * 0.1)
        items.append(face.el(fill=doc.radial([(0, pal.DUSK), (0.7, pal.PLUM), (1, pal.MIDNIGHT)], cx=0.35, cy=0.3,
                                             r=0.9)))
        items.append(face.el(fill="none", stroke=pal.BONE, stroke_width=3))
        # A small pumpkin-glow at the top so every open tile looks warm and tappable.
        items.append(el("ellipse", cx=s / 2, cy=m + s * 0.12, rx=s * 0.28, ry=s * 0.06, fill=pal.EMBER,
                        fill_opacity=0.35, filter=doc.blur(4)))
        items.append(body.el(fill="none", stroke=OUTLINE, stroke_width=4))
        sheen = doc.linear([(0, pal.WHITE, 0.3), (1, pal.WHITE, 0)])
        items.append(el("ellipse", cx=s * 0.38, cy=s * 0.26, rx=s * 0.26, ry=s * 0.1, fill=sheen,
                        transform="rotate(-20 %s %s)" % (fmt(s * 0.38), fmt(s * 0.26))))
    doc.add(items)


@image("skins/tunlocked2.png", 128, 128, "open level tile; the game writes the number and score on it; 53x53")
def tunlocked2(doc):
    tile(doc, 51, False)


@image("skins/tlocked.png", 128, 128, "locked level tile, shown 53x53")
def tlocked(doc):
    tile(doc, 52, True)


# ---- the maker's mark and the promotion tile -----------------------------------------------------------------


@image("skins/quendrix2.png", 200, 120, "the maker's logo, shown 50x30")
def quendrix2(doc):
    w, h = doc.width, doc.height
    badge = svg.rrect(4, 4, w - 8, h - 8, 22)
    items = [badge.el(fill=doc.linear([(0, pal.DUSK), (1, pal.MIDNIGHT)])),
             badge.el(fill="none", stroke=pal.BONE, stroke_width=5),
             badge.el(fill="none", stroke=OUTLINE, stroke_width=2)]
    # A crescent moon over the name.
    moon = path("M 100 12 A 22 22 0 1 0 122 40 A 17 17 0 1 1 100 12 Z", fill=pal.CANDLE, stroke=OUTLINE,
                stroke_width=2.5, transform="translate(-10 0)")
    items.append(moon)
    items.append(sc.label(w / 2, 92, "Quendrix", 40, family=sc.FACE_GOTHIC, outline_width=6))
    doc.add(items)


@image("promoteframe.png", 352, 182, "frame around the 164x79 promotion tile, shown 176x91")
def promoteframe(doc):
    w, h = doc.width, doc.height
    outer = svg.rrect(2, 2, w - 4, h - 4, 18)
    # The window: 164x79 points inside 176x91, centred 2 points up and left.
    win = svg.rrect(2 * 4, 2 * 4, 2 * 164, 2 * 79, 8)
    ring = svg.Shape(outer.d + " " + win.d, outer.bbox)
    items = [g(sc.wood_fill(doc, outer, 61, grain=8), clip_path=doc.clip(path(ring.d, clip_rule="evenodd")))]
    items.append(path(ring.d, fill=doc.linear([(0, pal.WHITE, 0.35), (0.5, pal.WHITE, 0), (1, OUTLINE, 0.4)]),
                      fill_rule="evenodd"))
    items.append(outer.el(fill="none", stroke=OUTLINE, stroke_width=4))
    items.append(win.el(fill="none", stroke=OUTLINE, stroke_width=5))
    items.append(win.el(fill="none", stroke=pal.BONE, stroke_width=2.5))
    for x, y in ((12, 12), (w - 12, 12), (12, h - 12), (w - 12, h - 12)):
        items.append(sc.stud(doc, x, y, 5))
    doc.add(items)


def ribbon(word, colour, seed):
    def draw(doc):
        s = doc.width
        c = s / 2
        pts = svg.star_points(c, c, s * 0.47, s * 0.39, 14, rot=-90)
        burst = svg.polygon(pts)
        rng = random.Random(seed)
        items = svg.piece(doc, burst, colour, width=4, gloss=False, highlight=False)
        items.append(svg.circle(c, c, s * 0.33).el(fill="none", stroke=pal.BONE, stroke_width=3,
                                                   stroke_dasharray="6 5"))
        size = s * (0.3 if len(word) <= 3 else 0.25)
        items.append(g(sc.label(c, c + size * 0.36, word, size, outline_width=size * 0.2),
                       transform="rotate(%s %s %s)" % (fmt(-14 + rng.uniform(-2, 2)), fmt(c), fmt(c))))
        doc.add(items)
    return draw


image("promote_new.png", 128, 128, "promotion ribbon NEW, shown 58x58")(ribbon("NEW", pal.SLIME, 71))
image("promote_hot.png", 128, 128, "promotion ribbon HOT, shown 58x58")(ribbon("HOT", pal.BLOOD, 72))
image("promote_sale.png", 128, 128, "promotion ribbon SALE, shown 58x58")(ribbon("SALE", pal.PUMPKIN, 73))
image("promote_free.png", 128, 128, "promotion ribbon FREE, shown 58x58")(ribbon("FREE", pal.GRAPE, 74))


# ---- driver --------------------------------------------------------------------------------------------------


def write_size_table():
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screens", "images.txt")
    os.makedirs(os.path.dirname(table), exist_ok=True)
    import screens_title  # noqa: E402  (its images share the table)
    rows = dict(IMAGES)
    rows.update(screens_title.IMAGES)
    with open(table, "w", encoding="utf-8") as f:
        f.write("# path, size in pixels, what it is; written by tools/art/screens.py\n")
        for rel in sorted(rows):
            w, h, what = rows[rel][:3]
            f.write("%-32s %dx%-8d %s\n" % (rel, w, h, what))


def main(names):
    chosen = [rel for rel in sorted(IMAGES) if not names or os.path.splitext(os.path.basename(rel))[0] in names]
    for rel in chosen:
        w, h, _, fn = IMAGES[rel]
        doc = svg.Doc(w, h, name=os.path.splitext(os.path.basename(rel))[0].replace("_", ""))
        fn(doc)
        sc.write(doc, rel)
    write_size_table()


if __name__ == "__main__":
    main(sys.argv[1:])
