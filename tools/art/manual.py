#!/usr/bin/env python3
"""Draws the 26 how-to-play pages, assets/manual/ins_page1.jpg .. ins_page26.jpg (600 x 800, shown 300 x 400).

    python3 tools/art/manual.py [page ...]

Each page teaches one thing with the game's own pictures: small boards built from the finished piece images of
assets/movingimg/ and the screen art of assets/skins/, a heading and a few short lines. Run it after the board and
screen generators; images that do not exist yet are drawn as marked gaps and listed at the end, so a run with gaps
exits 1.
"""

import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import manual_layout as ml  # noqa: E402
import palette as pal  # noqa: E402
import screens_common as sc  # noqa: E402
import svg  # noqa: E402
from manual_layout import board, burst, beam, caption, picture, step_arrow, swipe  # noqa: E402
from screens_common import fmt  # noqa: E402
from svg import el, g, path  # noqa: E402

W, H = 600, 800
OUTLINE = pal.OUTLINE
TEXT_TOP = 600  # first baseline of the page text
PAGES = []


def page(title, lower=0):
    """Registers a page; `lower` moves its pictures down to centre them over the text."""
    def register(fn):
        PAGES.append((title, fn, lower))
        return fn
    return register


def backdrop(doc, n):
    grad = doc.linear([(0, "#2f1850"), (0.55, pal.PLUM), (1, pal.MIDNIGHT)])
    out = [svg.rrect(0, 0, W, H, 0).el(fill=grad)]
    rng = random.Random(900 + n)
    for _ in range(60):
        out.append(svg.circle(rng.uniform(0, W), rng.uniform(0, H * 0.7), rng.choice((0.8, 1.1, 1.5))).el(
            fill=pal.WHITE, fill_opacity=fmt(rng.uniform(0.15, 0.5))))
    glow = doc.radial([(0, pal.DUSK, 0.7), (1, pal.DUSK, 0)], cx=0.5, cy=0.42, r=0.55)
    out.append(svg.rrect(0, 0, W, H, 0).el(fill=glow))
    # The text sits on a darker band so it reads over anything.
    out.append(svg.rrect(18, TEXT_TOP - 44, W - 36, H - TEXT_TOP + 26, 22).el(fill=pal.MIDNIGHT, fill_opacity=0.55,
                                                                              stroke=pal.BONE, stroke_opacity=0.25,
                                                                              stroke_width=2))
    border = svg.rrect(8, 8, W - 16, H - 16, 26)
    out.append(border.el(fill="none", stroke=pal.BONE, stroke_width=4, stroke_opacity=0.8))
    out.append(border.el(fill="none", stroke=OUTLINE, stroke_width=1.5))
    for cx in (40, W - 40):
        out += sc.bone(doc, cx - 20, 30, cx + 20, 30, 14)
    return out


def heading(text, size=44):
    return sc.label(W / 2, 84, text, size, outline_width=size * 0.2)


def body(text, size=25):
    items, _ = ml.paragraph(W / 2, TEXT_TOP, text, size, W - 80)
    return items


# ---- pages ---------------------------------------------------------------------------------------------------


@page("Welcome!", lower=20)
def welcome(doc):
    items = [picture("menuscreen/logo.png", W / 2, 205, 520, 187)]
    for i, k in enumerate(pal.KINDS):
        items.append(picture("movingimg/candy%s.png" % k, 75 + i * 90, 380, 80))
    items.append(caption(W / 2, 480, "six candies, one spooky night", 26, pal.BONE))
    text = ("Swap neighbouring candies to line up *three or more* of a kind. Every level sets its goals: meet them "
            "before your moves or your time run out.")
    return items, text


@page("Swipe to swap", lower=40)
def swipe_page(doc):
    before = ["d b a c", "a a d e", "c e b d"]
    after = ["d b d c", "a a a e", "c e b d"]
    items, at = board(doc, 30, 190, before, cell=58)
    items += swipe(at(2, 0), at(2, 1))
    more, _ = board(doc, 338, 190, after, cell=58, rings=[(0, 1), (1, 1), (2, 1)])
    items += more + step_arrow(300, 277)
    items.append(caption(146, 420, "swipe", 24, pal.BONE))
    items.append(caption(454, 420, "three in a row!", 24, pal.BONE))
    text = ("Touch a candy and swipe it onto a neighbour: *up, down, left or right*. The two trade places. A swap "
            "that makes no match slides back and costs no move.")
    return items, text


@page("Burst and fall", lower=50)
def fall_page(doc):
    before = ["d b d c", "a a a e", "c e b d"]
    after = ["f c e c", "d b d e", "c e b d"]
    items, at = board(doc, 30, 200, before, cell=58)
    for c in range(3):
        items += burst(doc, *at(c, 1), 26)
    more, at2 = board(doc, 338, 200, after, cell=58, dim=[(0, 0), (1, 0), (2, 0)])
    items += more + step_arrow(300, 287)
    for c in range(3):
        x, y = at2(c, 0)
        items.append(path("M %s l 0 26" % svg.P(x, y - 72), stroke=pal.CANDLE, stroke_width=5, stroke_linecap="round"))
        items.append(path("M %s l -9 -10 l 18 0 Z" % svg.P(x, y - 36), fill=pal.CANDLE))
    text = ("Three or more of a kind in a *row or a column* burst. The candies above fall into the gaps and new ones "
            "drop in from the top.")
    return items, text


@page("Cascades", lower=10)
def cascade_page(doc):
    rows = ["b e c a d", "b c a d e", "b d b a c", "e d a c b"]
    items, at = board(doc, 155, 160, rows, cell=58, rings=[(0, 0), (0, 1), (0, 2)])
    x, y = at(0, 0)
    items.append(path("M %s l 0 34" % svg.P(x, y - 80), stroke=pal.CANDLE, stroke_width=6, stroke_linecap="round"))
    items.append(path("M %s l -11 -12 l 22 0 Z" % svg.P(x, y - 34), fill=pal.CANDLE))
    items.append(picture("skins/dropbar.png", W / 2, 450, 480, 27))
    banner = svg.rrect(60, 462, 480, 46, 8)
    items.append(banner.el(fill=pal.DUSK, fill_opacity=0.85, stroke=OUTLINE, stroke_width=4))
    items.append(caption(W / 2, 497, "Spook-tacular!", 32))
    text = ("Falling candies can line up on their own: a *cascade*. Every cascade scores again, and a big one makes "
            "the spirits cheer.")
    return items, text


@page("Four in a row", lower=40)
def four_page(doc):
    before = ["d e c b", "c c a c", "b a c e"]
    after = ["f a c d", "d e c1 b", "b a a e"]
    items, at = board(doc, 30, 200, before, cell=58)
    items += swipe(at(2, 2), at(2, 1))
    more, _ = board(doc, 338, 200, after, cell=58, rings=[(2, 1)], dim=[(0, 0), (1, 0), (3, 0)])
    items += more + step_arrow(300, 287)
    items.append(caption(146, 430, "four of a kind", 24, pal.BONE))
    items.append(caption(454, 430, "a line candy", 24, pal.BONE))
    text = ("Line up *four* and they leave a striped *line candy* where your move was. Its stripes follow the way "
            "you swiped.")
    return items, text


@page("Line candy", lower=40)
def line_page(doc):
    rows = ["a d e b", "c b1 f d", "e a c e", "d c a f"]
    items, at = board(doc, 40, 170, rows, cell=56)
    x, y0 = at(1, 0)
    _, y1 = at(1, 3)
    items += beam(x, y0 - 30, x, y1 + 30)
    rows2 = ["a d e b", "c b d f", "e a1h a a", "d c f e"]
    more, at2 = board(doc, 336, 170, rows2, cell=56)
    items += more
    x0, y = at2(0, 2)
    x1, _ = at2(3, 2)
    items += beam(x0 - 30, y, x1 + 30, y)
    items.append(caption(152, 440, "clears its column", 22, pal.BONE))
    items.append(caption(448, 440, "clears its row", 22, pal.BONE))
    text = ("Match a line candy and it clears its whole *row or column*. Standing stripes clear the column, lying "
            "stripes the row.")
    return items, text


@page("Crossing runs", lower=40)
def cross_page(doc):
    before = ["f e a c", "b e d a", "e a e e", "d c b a"]
    after = ["f d f b", "b c a c", "a e2 d a", "d c b a"]
    items, at = board(doc, 36, 180, before, cell=56)
    items += swipe(at(0, 2), at(1, 2))
    more, _ = board(doc, 340, 180, after, cell=56, rings=[(1, 2)], dim=[(1, 0), (1, 1), (2, 0), (3, 0)])
    items += more + step_arrow(300, 292)
    items.append(caption(148, 440, "a row meets a column", 22, pal.BONE))
    items.append(caption(452, 440, "a wrapped candy", 22, pal.BONE))
    text = ("When a row and a column of one kind *cross*, an L or a T, the candy where they meet becomes a "
            "*wrapped candy*.")
    return items, text


@page("Wrapped candy", lower=45)
def wrapped_page(doc):
    rows = ["d b e c a", "c a f d b", "e f d2 a c", "a d b e f", "b c a f d"]
    ring = [(c, r) for c in (1, 2, 3) for r in (1, 2, 3)]
    items, at = board(doc, 155, 150, rows, cell=58, rings=ring)
    items += burst(doc, *at(2, 2), 70, pal.EMBER)
    text = ("Match a wrapped candy and it *blasts* the eight candies around it. Then it wobbles and blasts *once "
            "more* as the board settles.")
    return items, text


@page("Five in a row")
def five_page(doc):
    before = ["c e d a f", "b b e b b", "a d b c e"]
    after = ["d b d c a", "c e z a f", "a d e c e"]
    items, at = board(doc, 155, 150, before, cell=56)
    items += swipe(at(2, 2), at(2, 1))
    more, _ = board(doc, 155, 360, after, cell=56, rings=[(2, 1)])
    items += more
    items += [g(step_arrow(300, 340, 0.8), transform="rotate(90 300 340)")]
    text = "Line up *five* and they summon *Dracula*, the rarest piece of all. He matches nothing; swap him instead."
    return items, text


@page("Dracula", lower=60)
def dracula_page(doc):
    rows = ["e c a c b", "a e c d e", "c b z c a", "d c a e c"]
    items, at = board(doc, 155, 160, rows, cell=58)
    items += swipe(at(2, 2), at(3, 2))
    for c, r in ((1, 0), (3, 0), (2, 1), (0, 2), (3, 2), (1, 3), (4, 3)):
        x0, y0 = at(2, 2)
        x1, y1 = at(c, r)
        items.append(path("M %s L %s" % (svg.P(x0, y0), svg.P(x1, y1)), stroke=pal.CRYSTAL, stroke_width=3,
                          stroke_opacity=0.8, stroke_dasharray="10 5"))
        items.append(svg.circle(x1, y1, 27).el(fill="none", stroke=pal.CRYSTAL, stroke_width=4))
    text = ("Swap Dracula with any candy: lightning strikes and *every candy of that kind* on the board is gone.")
    return items, text


@page("Specials together", lower=40)
def combo_one(doc):
    items, at = board(doc, 40, 170, ["a c e d", "e a1 b1h c", "d b c e", "c e a b"], cell=54)
    x, y = at(2, 1)
    items += beam(x, 150, x, 170 + 4 * 54 + 20) + beam(20, y, 40 + 4 * 54 + 20, y)
    more, at2 = board(doc, 340, 170, ["a c e d", "e a1 d2 c", "d b c e", "c e a b"], cell=54)
    items += more
    for k in (-1, 0, 1):
        x, y = at2(2, 1)
        items += beam(x + k * 54, 150, x + k * 54, 170 + 4 * 54 + 20, pal.EMBER, 12)
        items += beam(320, y + k * 54, 340 + 4 * 54 + 20, y + k * 54, pal.EMBER, 12)
    items.append(caption(148, 440, "line + line", 24, pal.BONE))
    items.append(caption(448, 440, "line + wrapped", 24, pal.BONE))
    text = ("Swap two specials into each other for more. *Line + line* clears a row and a column; *line + wrapped* "
            "clears three rows and three columns.")
    return items, text


@page("Big combinations", lower=15)
def combo_two(doc):
    items = []
    pairs = [(("c2", "f2"), "wrapped + wrapped", "a 7 x 7 blast"),
             (("z", "e1"), "Dracula + special", "all of its kind turn special"),
             (("z", "z"), "Dracula + Dracula", "the whole board")]
    for i, ((p, q), name, what) in enumerate(pairs):
        y = 190 + i * 128
        items.append(svg.rrect(40, y - 52, 520, 108, 20).el(fill=pal.MIDNIGHT, fill_opacity=0.6, stroke=pal.BONE,
                                                            stroke_opacity=0.4, stroke_width=2))
        items += ml.piece(p, 100, y, 72)
        items.append(caption(148, y + 12, "+", 36))
        items += ml.piece(q, 196, y, 72)
        items.append(caption(395, y - 6, name, 25))
        items.append(ml.rich_text(395, y + 28, what, 22, pal.BONE, pal.CANDLE))
    text = "Two wrapped candies blast a huge square. Dracula with a special turns every candy of its kind into that special, and two Draculas clear *everything*."
    return items, text


@page("Your goals", lower=25)
def goals_page(doc):
    items = []
    boxes = [("Score", "12,400"), ("Moves Left", "17"), ("Time left", "01:30"), ("Dark Pulp", "8 / 20"),
             ("Bat", "2 / 4"), ("Cat", "1 / 1")]
    for i, (label, value) in enumerate(boxes):
        cx, cy = 130 + (i % 3) * 170, 190 + (i // 3) * 96
        items += hud_box(cx, cy, label, value, ticked=(label == "Cat"))
    items.append(picture("skins/btnsettings.png", 300, 420, 84))
    items.append(caption(300, 490, "settings: pause, switches, restart", 22, pal.BONE))
    text = ("The boxes at the top count your score, your *moves or time* left and each goal. A goal that is met "
            "gets a *tick*. When every goal is ticked, the level is won.")
    return items, text


def hud_box(cx, cy, label, value, ticked=False):
    w, h = 150, 48
    out = [picture("skins/hudbox2.png", cx, cy, w, h)]
    if ticked:
        out.insert(0, svg.rrect(cx - w / 2 - 4, cy - h / 2 - 4, w + 8, h + 8, 14).el(fill=pal.TOXIC, fill_opacity=0.5))
    out.append(el("text", label, x=cx, y=cy - 5, font_size=17, font_family=sc.FACE_READ, font_weight="600",
                  text_anchor="middle", fill="#1a1a1a"))
    out.append(el("text", value, x=cx, y=cy + 19, font_size=19, font_family=sc.FACE_READ, font_weight="bold",
                  text_anchor="middle", fill=pal.WHITE))
    if ticked:
        out.append(picture("skins/checked.png", cx - 52, cy + 2, 40, 30))
    return out


@page("Before you play", lower=10)
def objective_page(doc):
    items = [picture("skins/menuback.png", W / 2, 320, 300, 400)]
    items.append(sc.label(W / 2, 170, "Medium Level - 7", 24, fill="#cccccc", outline_width=4))
    items.append(picture("skins/indent.png", W / 2, 205, 250, 22, rotate=180, opacity=0.8))
    items.append(sc.label(W / 2, 213, "Objective", 22, fill="#cccc00", outline_width=4))
    for i, line in enumerate(("1. Must score 25,000 points.", "2. Remove 20 dark pulps.", "3. Collect 4 bats.")):
        items.append(el("text", line, x=190, y=250 + i * 26, font_size=19, font_family=sc.FACE_READ,
                        font_weight="600", fill=pal.WHITE))
    items.append(picture("skins/indent.png", W / 2, 345, 250, 22, rotate=180, opacity=0.8))
    items.append(sc.label(W / 2, 353, "Challenge", 22, fill="#cccc00", outline_width=4))
    items.append(el("text", "1. Limited to 30 swaps.", x=190, y=390, font_size=19, font_family=sc.FACE_READ,
                    font_weight="600", fill=pal.WHITE))
    items.append(picture("skins/btnplay.png", W / 2, 478, 76))
    text = ("Each level opens with its *objectives* and its *challenge*: the moves or the time you have. Press play "
            "when you are ready.")
    return items, text


@page("Dark pulp", lower=40)
def pulp_page(doc):
    before = ["P:c P:a P:c", "PP:e c P:d", "P:f PP:b P:e"]
    after = ["e b f", "PP:e a P:d", "P:f PP:b P:e"]
    items, at = board(doc, 50, 200, before, cell=64)
    items += swipe(at(1, 1), at(1, 0))
    more, _ = board(doc, 358, 200, after, cell=64, rings=[(0, 0), (1, 0), (2, 0)])
    items += more + step_arrow(300, 296)
    items.append(caption(300, 460, "darker pulp has more layers", 22, pal.BONE))
    text = ("*Dark pulp* lies under some cells. Burst candies on top of it: each match there peels one layer away. "
            "Clear all the pulp to win the goal.")
    return items, text


@page("Crates and pies", lower=60)
def crate_page(doc):
    rows = ["a crate e d", "c c a e", "d pie c b"]
    items, at = board(doc, 160, 180, rows, cell=70, rings=[(0, 1), (1, 1)])
    items += swipe(at(2, 2), at(2, 1))
    for c, r in ((1, 0), (1, 2)):
        items += burst(doc, *at(c, r), 30, pal.EMBER)
    text = ("*Crates* and *pumpkin pies* cannot be moved. Make matches right next to them to break them. A broken "
            "crate leaves dark pulp behind.")
    return items, text


@page("Spider webs", lower=60)
def net_page(doc):
    rows = ["d N:a e", "a N:a b", "b c a"]
    items, at = board(doc, 70, 190, rows, cell=68)
    items += swipe(at(2, 2), at(1, 2))
    more, _ = board(doc, 360, 190, ["d a e", "a a b", "b a c"], cell=68, rings=[(1, 0), (1, 1), (1, 2)])
    items += more + step_arrow(322, 292)
    text = ("A *web* holds a candy in its place: it cannot be swiped. Match that candy where it stands to cut it "
            "free.")
    return items, text


@page("Slime and creatures", lower=20)
def creature_page(doc):
    items = []
    rows = [("S:e", "Slime", "Glues a candy: it cannot move or match. Burst candies next to it to wash it off."),
            ("crawl:c", "Frosted spider", "Slimes candies when its count runs out. Hit it in matches to squash it."),
            ("pest:b", "Pest", "Expert only: hops about, leaving black holes. Hit it before it eats the board.")]
    for i, (token, name, what) in enumerate(rows):
        y = 170 + i * 128
        items.append(svg.rrect(36, y - 56, 528, 114, 22).el(fill=pal.MIDNIGHT, fill_opacity=0.6, stroke=pal.BONE,
                                                            stroke_opacity=0.4, stroke_width=2))
        items += ml.piece(token, 100, y, 86)
        items.append(sc.label(170, y - 18, name, 26, anchor="start", outline_width=5))
        lines, _ = ml.paragraph(170, y + 12, what, 19, 380, anchor="start")
        items += lines
    text = ("The number on a creature is the hits it takes. With one hit left it is *charged*: the last hit blasts "
            "its row, its column and its neighbours.")
    return items, text


@page("Bats")
def bat_page(doc):
    items = []
    for i, (img, label) in enumerate((("worm3", "3 hits"), ("worm2", "2 hits"), ("worm1", "1 hit"))):
        x = 140 + i * 160
        items.append(picture("movingimg/%s.png" % img, x, 230, 120))
        items.append(caption(x, 330, label, 24, pal.BONE))
        if i < 2:
            items += step_arrow(x + 80, 230, 0.6)
    rows = ["a w3 c", "e e d", "b c e"]
    more, at = board(doc, 207, 350, rows, cell=62, rings=[(0, 1), (1, 1)])
    items += more + swipe(at(2, 2), at(2, 1))
    text = ("*Bats* never move. Each match right next to one is a hit, and it grows weaker. After three hits it "
            "flies off: collect them all.")
    return items, text


@page("Keys and the bone frame", lower=60)
def key_page(doc):
    rows = ["K:a b keyhole", "c K:e a", "d c b"]
    items, at = board(doc, 40, 180, rows, cell=70)
    for c, r in ((0, 0), (1, 1)):
        x0, y0 = at(c, r)
        x1, y1 = at(2, 0)
        items.append(path("M %s Q %s %s" % (svg.P(x0, y0), svg.P((x0 + x1) / 2, y0 - 60), svg.P(x1, y1)),
                          fill="none", stroke=pal.BONE, stroke_width=3, stroke_dasharray="8 6"))
    items += step_arrow(330, 285)
    items += ml.piece("frame:e", 460, 285, 110)
    items.append(caption(460, 380, "bone frame", 24, pal.BONE))
    text = ("Clear the candies that carry *bone keys*; each key flies to the *keyhole*. With every key in, it turns "
            "into a *bone frame*: set it off to win.")
    return items, text


@page("Orbs", lower=55)
def orb_page(doc):
    rows = ["orb c d", "b O:a e", "d e orb"]
    items, at = board(doc, 140, 170, rows, cell=80)
    x0, y0 = at(1, 1)
    for c, r in ((0, 0), (2, 2)):
        x1, y1 = at(c, r)
        pts = [(x0 + (x1 - x0) * t / 6 + (8 if t % 2 else -8), y0 + (y1 - y0) * t / 6) for t in range(7)]
        items.append(path("M " + " L ".join(svg.P(*p) for p in pts), fill="none", stroke=pal.CRYSTAL,
                          stroke_width=4, stroke_linejoin="round"))
    text = ("*Orbs* cannot be matched. Clear the candy that holds the *orb key*: lightning jumps to an orb, which "
            "turns into a candy with the key. Pass it to every orb.")
    return items, text


@page("The owl", lower=35)
def owl_page(doc):
    rows = ["e d b", "a owl:e e", "b c a"]
    items, at = board(doc, 130, 200, rows, cell=84, rings=[(1, 1), (2, 1)])
    items += swipe(at(0, 0), at(0, 1))
    x0, y0 = at(1, 1)
    items.append(path("M %s Q %s %s" % (svg.P(x0 + 20, y0 - 30), svg.P(x0 + 150, y0 - 150), svg.P(505, 190)),
                      fill="none", stroke=pal.BONE, stroke_width=3, stroke_dasharray="8 6"))
    items.append(picture("movingimg/parrotface4.png", 505, 170, 70))
    text = ("An *owl* perches on a candy. Burst that candy and the owl takes off, then lands on another. Make it "
            "skip as often as the goal asks.")
    return items, text


@page("Eye balls and flasks", lower=20)
def flask_page(doc):
    items = []
    rows = [("ab", "Eye ball", "Matches like its candy. Remove them all."),
            ("cm", "Mystery flask", "Match it to open it: a special, a trap... or a candy egg."),
            ("ec", "Candy egg", "Found in flasks. Burst it to collect it.")]
    for i, (token, name, what) in enumerate(rows):
        y = 175 + i * 128
        items.append(svg.rrect(36, y - 56, 528, 114, 22).el(fill=pal.MIDNIGHT, fill_opacity=0.6, stroke=pal.BONE,
                                                            stroke_opacity=0.4, stroke_width=2))
        items += ml.piece(token, 100, y, 88)
        items.append(sc.label(170, y - 14, name, 26, anchor="start", outline_width=5))
        lines, _ = ml.paragraph(170, y + 18, what, 19, 380, anchor="start")
        items += lines
    text = "Eye balls and candy eggs are goals of their own; the HUD shows how many are left to find."
    return items, text


@page("Dynamite and cats", lower=30)
def bomb_page(doc):
    items = []
    rows = [("bomb:a", "Dynamite", "Ticks down while the board is still. Clear its candy in time, or it turns "
                                   "into a crate, a pie, a web or a bat."),
            ("cat", "Cats", "Bring them down to the bottom row and they leap free. Clear the candies below them.")]
    for i, (token, name, what) in enumerate(rows):
        y = 200 + i * 170
        items.append(svg.rrect(36, y - 70, 528, 150, 22).el(fill=pal.MIDNIGHT, fill_opacity=0.6, stroke=pal.BONE,
                                                            stroke_opacity=0.4, stroke_width=2))
        items += ml.piece(token, 110, y, 100)
        items.append(sc.label(200, y - 26, name, 28, anchor="start", outline_width=5))
        lines, _ = ml.paragraph(200, y + 8, what, 20, 340, anchor="start")
        items += lines
    text = "Dynamite only comes in Medium, Hard and Expert. Gaps in the board are holes: candies fall past them."
    return items, text


@page("Five ways to play")
def modes_page(doc):
    items = []
    modes = [("a", "RELAXED", "most moves, no timer"), ("b", "EASY", "extra moves, no timer"),
             ("c", "MEDIUM", "the standard game"), ("f", "HARD", "fewer moves, less time"),
             ("e", "EXPERT", "fewest moves, and the pest")]
    for i, (k, name, what) in enumerate(modes):
        y = 160 + i * 84
        items.append(picture("skins/bigwhitebox.png", W / 2, y, 340, 96))
        items.append(picture("movingimg/candy%s.png" % k, 178, y, 56))
        items.append(sc.label(215, y - 3, name, 24, anchor="start", outline_width=5))
        items.append(ml.rich_text(215, y + 22, what, 16, pal.BONE, pal.CANDLE, anchor="start"))
    text = ("Every mode has its own 60 levels and keeps its own best scores. Win a level to unlock the next one.")
    return items, text


@page("Hints and tips", lower=15)
def tips_page(doc):
    items = []
    tips = [("skins/lighton.png", "Stuck? Wait a moment and a possible move *pulses*."),
            ("movingimg/candyd.png", "No move left? The board *reshuffles* by itself."),
            ("skins/btnsettings.png", "Settings pauses the clock; switch sound, music, banners and hints."),
            ("skins/checked.png", "Moves and time left over at the end pay a *bonus*.")]
    for i, (img, line) in enumerate(tips):
        y = 165 + i * 98
        items.append(picture(img, 90, y, 72))
        lines, _ = ml.paragraph(148, y - 6, line, 22, 400, anchor="start")
        items += lines
    text = "Plan ahead, let cascades work for you... and have a *Happy Halloween!*"
    return items, text


# ---- driver --------------------------------------------------------------------------------------------------


def draw(n):
    title, fn, lower = PAGES[n - 1]
    doc = svg.Doc(W, H, name="p%d" % n)
    doc.add(backdrop(doc, n))
    items, text = fn(doc)
    doc.add(heading(title, 44 if len(title) < 17 else 36), g(items, transform="translate(0 %d)" % lower), body(text))
    rel = "manual/ins_page%d.jpg" % n
    out = os.path.join(sc.ASSETS, rel)
    tmp = out + ".tmp.png"
    svg.render_svg(doc.svg(), tmp, W, H)
    try:
        subprocess.run([svg.CONVERT, tmp, "-strip", "-quality", "88", "-sampling-factor", "2x2", out], check=True)
    finally:
        os.unlink(tmp)
    print("wrote", rel)


def main(args):
    assert len(PAGES) == 26, "the book has 26 pages, not %d" % len(PAGES)
    chosen = [int(a) for a in args] or range(1, 27)
    for n in chosen:
        draw(n)
    if ml.MISSING:
        print("drawn with gaps; not made yet: " + ", ".join(sorted(ml.MISSING)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
