"""Layout helpers for the how-to pages: font metrics for wrapping text, embedded piece images, small boards,
swipe arrows and highlight rings. Sizes are pixels of the 600 x 800 page.
"""

import base64
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette as pal  # noqa: E402
import screens_common as sc  # noqa: E402
import svg  # noqa: E402
from screens_common import fmt  # noqa: E402
from svg import el, g, path  # noqa: E402

OUTLINE = pal.OUTLINE
FONT_FILES = {
    sc.FACE_READ: "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf",
    sc.FACE_DISPLAY: "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf",
}


class Metrics:
    """Advance widths of a TrueType or OpenType font, read from its cmap and hmtx tables."""

    def __init__(self, file):
        with open(file, "rb") as f:
            data = f.read()
        count, = struct.unpack(">H", data[4:6])
        tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
            tables[tag.decode("latin-1")] = (offset, length)
        head = tables["head"][0]
        self.units = struct.unpack(">H", data[head + 18: head + 20])[0]
        hhea = tables["hhea"][0]
        n_metrics, = struct.unpack(">H", data[hhea + 34: hhea + 36])
        hmtx = tables["hmtx"][0]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i: hmtx + 4 * i + 2])[0] for i in range(n_metrics)]
        self.glyphs = self._cmap(data, tables["cmap"][0])

    @staticmethod
    def _cmap(data, base):
        n, = struct.unpack(">H", data[base + 2: base + 4])
        best = None
        for i in range(n):
            platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i: base + 12 + 8 * i])
            fmt_, = struct.unpack(">H", data[base + offset: base + offset + 2])
            if platform in (0, 3) and fmt_ == 4 and best is None:
                best = base + offset
        table = {}
        segs = struct.unpack(">H", data[best + 6: best + 8])[0] // 2
        ends = struct.unpack(">%dH" % segs, data[best + 14: best + 14 + 2 * segs])
        starts_at = best + 16 + 2 * segs
        starts = struct.unpack(">%dH" % segs, data[starts_at: starts_at + 2 * segs])
        deltas = struct.unpack(">%dh" % segs, data[starts_at + 2 * segs: starts_at + 4 * segs])
        range_at = starts_at + 4 * segs
        ranges = struct.unpack(">%dH" % segs, data[range_at: range_at + 2 * segs])
        for s in range(segs):
            for code in range(starts[s], min(ends[s], 0x2FFF) + 1):
                if ranges[s] == 0:
                    glyph = (code + deltas[s]) & 0xFFFF
                else:
                    at = range_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                    glyph, = struct.unpack(">H", data[at: at + 2])
                    if glyph:
                        glyph = (glyph + deltas[s]) & 0xFFFF
                table[chr(code)] = glyph
        return table

    def width(self, text, size):
        total = 0
        for ch in text:
            glyph = self.glyphs.get(ch, 0)
            total += self.advances[min(glyph, len(self.advances) - 1)]
        return total * size / float(self.units)


_METRICS = {}


def metrics(face):
    if face not in _METRICS:
        _METRICS[face] = Metrics(FONT_FILES[face])
    return _METRICS[face]


def wrap(text, size, width, face=sc.FACE_READ):
    """Lines of at most `width` pixels; `*word*` marks are kept for the painter and take no room."""
    m = metrics(face)
    lines = []
    for para in text.split("\n"):
        line = ""
        for word in para.split():
            trial = (line + " " + word).strip()
            if line and m.width(trial.replace("*", ""), size) > width:
                lines.append(line)
                line = word
            else:
                line = trial
        lines.append(line)
    return lines


def rich_text(x, y, line, size, colour, accent, face=sc.FACE_READ, anchor="middle"):
    """One line of text; parts between asterisks are painted in the accent colour."""
    parts = line.split("*")
    spans = []
    for i, part in enumerate(parts):
        if part:
            part = part.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            spans.append('<tspan fill="%s">%s</tspan>' % (accent if i % 2 else colour, part))
    return el("text", "".join(spans), x=x, y=y, font_size=size, font_family=face, text_anchor=anchor,
              fill=colour, font_weight="600" if face == sc.FACE_READ else None,
              **{"xml:space": "preserve"})  # keeps the spaces at the ends of the spans


def paragraph(x, y, text, size, width, colour=pal.BONE, accent=pal.CANDLE, leading=1.32, anchor="middle"):
    """Wrapped text whose first baseline is at y; returns (elements, y below the last line)."""
    out = []
    lines = wrap(text, size, width)
    # An accent that runs over a line break is closed at the end of one line and reopened on the next.
    accent_open = False
    for i, line in enumerate(lines):
        if accent_open:
            line = "*" + line
        accent_open = line.count("*") % 2 == 1
        if accent_open:
            line += "*"
        out.append(rich_text(x, y + i * size * leading, line, size, colour, accent, anchor=anchor))
    return out, y + (len(lines) - 1) * size * leading + size * 0.4


# ---- images --------------------------------------------------------------------------------------------------

_DATA = {}
MISSING = set()


def image_uri(rel):
    """The asset as a data URI (rsvg-convert will not read files outside the drawing's own folder)."""
    if rel not in _DATA:
        full = os.path.join(sc.ASSETS, rel)
        if not os.path.exists(full):
            MISSING.add(rel)
            _DATA[rel] = None
        else:
            with open(full, "rb") as f:
                mime = "image/jpeg" if rel.endswith(".jpg") else "image/png"
                _DATA[rel] = "data:%s;base64,%s" % (mime, base64.b64encode(f.read()).decode("ascii"))
    return _DATA[rel]


def picture(rel, cx, cy, w, h=None, rotate=0, opacity=None):
    """An asset image centred at (cx, cy), w x h pixels; a marked gap where the file is not made yet."""
    h = h or w
    uri = image_uri(rel)
    if uri is None:
        return svg.rrect(cx - w / 2, cy - h / 2, w, h, 6).el(fill=pal.BLOOD, fill_opacity=0.5, stroke=pal.CANDLE,
                                                             stroke_dasharray="4 3")
    item = el("image", href=uri, x=cx - w / 2, y=cy - h / 2, width=w, height=h, preserveAspectRatio="none",
              opacity=opacity)
    if rotate:
        item = g(item, transform="rotate(%s %s %s)" % (fmt(rotate), fmt(cx), fmt(cy)))
    return item


# ---- pieces on a small board ---------------------------------------------------------------------------------


def candy(kind, cx, cy, s, special=""):
    rot = 0
    if special == "1h":
        special, rot = "1", 90
    return picture("movingimg/candy%s%s.png" % (kind, special), cx, cy, s, rotate=rot)


def piece(token, cx, cy, s):
    """The look of one cell by a short token: 'a'..'f' candies, 'a1' line (a1h lying), 'a2' wrapped, 'z' Dracula,
    'am' flask, 'ab' eye ball, 'ea' egg, 'crate', 'pie', 'w1'..'w3' bats, 'keyhole', 'frame:a', 'orb', 'cat',
    and attachments over a candy: 'N:a' net, 'S:a' slime, 'K:a' key, 'O:a' orb key, 'owl:a', 'pest:a',
    'crawl:a', 'bomb:a'; 'P:a' and 'PP:a' stand on one or three layers of dark pulp."""
    if ":" in token:
        what, inner = token.split(":", 1)
    else:
        what, inner = token, ""
    out = []
    if what in ("P", "PP"):
        out.append(picture("movingimg/jelly2.png", cx, cy, s * 1.12, opacity=0.55 if what == "P" else 1.0))
        return out + piece(inner, cx, cy, s)
    if what == "N":
        return piece(inner, cx, cy, s) + [picture("movingimg/net2.png", cx, cy, s * 1.08)]
    if what == "S":
        return piece(inner, cx, cy, s) + [picture("movingimg/splat2.png", cx, cy, s * 1.12, opacity=0.9)]
    if what == "K":
        return [candy(inner, cx, cy - s * 0.06, s * 0.88), picture("movingimg/key2.png", cx, cy + s * 0.05, s)]
    if what == "O":
        return [picture("movingimg/orb.png", cx, cy, s), candy(inner, cx, cy, s * 0.8),
                picture("movingimg/orb2.png", cx, cy, s, opacity=0.3)]
    if what == "owl":
        return piece(inner, cx, cy, s) + [picture("movingimg/parrotface4.png", cx, cy, s)]
    if what == "pest":
        return piece(inner, cx, cy, s) + [picture("movingimg/pestwing.png", cx, cy, s * 1.5),
                                          picture("movingimg/pestframe2.png", cx, cy, s),
                                          picture("movingimg/pestglow.png", cx, cy, s, opacity=0.6)]
    if what == "crawl":
        return piece(inner, cx, cy, s) + [picture("movingimg/iceframe4.png", cx, cy + s * 0.03, s * 1.08)]
    if what == "bomb":
        return piece(inner, cx, cy, s) + [picture("movingimg/dynamite2.png", cx, cy + s * 0.1, s * 1.05, s * 0.9)]
    if what == "frame":
        return [picture("movingimg/boneframe.png", cx, cy, s * 1.12), candy(inner, cx, cy, s * 0.68)]
    if what == "crate":
        return [picture("movingimg/twirl2.png", cx, cy, s * 1.04, s)]
    if what == "pie":
        return [picture("movingimg/icing2.png", cx, cy, s)]
    if what in ("w1", "w2", "w3"):
        return [picture("movingimg/worm%s.png" % what[1], cx, cy, s)]
    if what == "keyhole":
        return [picture("movingimg/keyhole.png", cx, cy, s)]
    if what == "orb":
        return [picture("movingimg/orbbubble.png", cx, cy, s, opacity=0.35), picture("movingimg/orb.png", cx, cy, s * 0.9),
                picture("movingimg/orb2.png", cx, cy, s * 0.8, opacity=0.35)]
    if what == "cat":
        return [picture("movingimg/cat_tail.png", cx + s * 0.16, cy + s * 0.1, s * 0.9),
                picture("movingimg/cat_body.png", cx - s * 0.03, cy + s * 0.08, s * 0.8),
                picture("movingimg/cat_face1.png", cx - s * 0.08, cy - s * 0.05, s * 0.8)]
    if what == "z":
        return [picture("movingimg/smokespin.png", cx, cy, s * 1.2, opacity=0.6),
                picture("movingimg/dracula_eyes.png", cx, cy, s * 1.05), picture("movingimg/dracula.png", cx, cy, s)]
    if what in ("", ".", "x"):
        return out
    kind, rest = what[0], what[1:]
    if rest == "m":
        return [candy(kind, cx, cy, s, "m"), picture("movingimg/flaskbubble.png", cx, cy, s, opacity=0.5)]
    if rest == "b":
        return [candy(kind, cx, cy, s * 0.86, "b")]
    if what.startswith("e") and len(what) == 2 and what[1] in pal.KINDS:
        return [picture("movingimg/egg%s.png" % what[1], cx, cy, s)]
    return [candy(kind, cx, cy, s, rest)]


def board(doc, x, y, rows, cell=64, rings=(), dim=(), holes=()):
    """A small board whose top-left corner is (x, y). `rows` are strings of space-separated tokens, top row
    first; `rings` cells (col, row) get a glowing ring, `dim` cells are greyed, `holes` show no tile.
    Returns (elements, centre function)."""
    grid = [r.split() for r in rows]
    n_rows, n_cols = len(grid), max(len(r) for r in grid)
    w, h = n_cols * cell, n_rows * cell
    pad = cell * 0.14
    frame = svg.rrect(x - pad, y - pad, w + 2 * pad, h + 2 * pad, cell * 0.22)
    out = [g(frame.el(fill=OUTLINE, fill_opacity=0.6), transform="translate(3 6)", filter=doc.blur(5)),
           frame.el(fill=pal.MIDNIGHT, fill_opacity=0.85, stroke=pal.BONE, stroke_width=3, stroke_opacity=0.8)]

    def centre(c, r):
        return x + (c + 0.5) * cell, y + (r + 0.5) * cell

    for r in range(n_rows):
        for c in range(n_cols):
            if (c, r) in holes or (r < len(grid) and c < len(grid[r]) and grid[r][c] == "-"):
                continue
            shade = pal.PLUM if (r + c) % 2 == 0 else pal.mix(pal.PLUM, pal.DUSK, 0.45)
            out.append(svg.rrect(x + c * cell + 2, y + r * cell + 2, cell - 4, cell - 4, cell * 0.12).el(
                fill=shade, fill_opacity=0.9))
    for (c, r) in rings:
        cx, cy = centre(c, r)
        out.append(svg.circle(cx, cy, cell * 0.5).el(fill=doc.radial([(0, pal.TOXIC, 0.0), (0.7, pal.TOXIC, 0.15),
                                                                      (1, pal.TOXIC, 0.55)])))
    for r, row in enumerate(grid):
        for c, token in enumerate(row):
            if token in ("-", "."):
                continue
            cx, cy = centre(c, r)
            items = piece(token, cx, cy, cell * 0.92)
            if (c, r) in dim:
                items = [g(items, opacity=0.35)]
            out += items
    for (c, r) in rings:
        cx, cy = centre(c, r)
        out.append(svg.rrect(cx - cell * 0.47, cy - cell * 0.47, cell * 0.94, cell * 0.94, cell * 0.2).el(
            fill="none", stroke=pal.TOXIC, stroke_width=3.5, stroke_dasharray="7 4"))
    return out, centre


# ---- arrows and marks ----------------------------------------------------------------------------------------


def swipe(a, b, finger=True):
    """A swipe from point a to point b: a fingertip on a and a fat arrow towards b."""
    (x0, y0), (x1, y1) = a, b
    dx, dy = x1 - x0, y1 - y0
    n = (dx * dx + dy * dy) ** 0.5 or 1.0
    ux, uy = dx / n, dy / n
    px, py = -uy, ux
    sx, sy = x0 + ux * n * 0.18, y0 + uy * n * 0.18
    ex, ey = x1 - ux * n * 0.12, y1 - uy * n * 0.12
    hw, head = 7.0, 20.0
    bx, by = ex - ux * head, ey - uy * head
    pts = [(sx + px * hw, sy + py * hw), (bx + px * hw, by + py * hw), (bx + px * hw * 2.4, by + py * hw * 2.4),
           (ex, ey), (bx - px * hw * 2.4, by - py * hw * 2.4), (bx - px * hw, by - py * hw),
           (sx - px * hw, sy - py * hw)]
    out = [svg.polygon(pts).el(fill=pal.CANDLE, stroke=OUTLINE, stroke_width=5, stroke_linejoin="round",
                               paint_order="stroke")]
    if finger:
        out.insert(0, svg.circle(x0, y0, 17).el(fill=pal.WHITE, fill_opacity=0.35, stroke=pal.WHITE, stroke_width=3))
    return out


def step_arrow(cx, cy, size=1.0):
    """The big arrow between a 'before' and an 'after' picture."""
    s = size
    pts = [(cx - 22 * s, cy - 10 * s), (cx + 2 * s, cy - 10 * s), (cx + 2 * s, cy - 22 * s), (cx + 24 * s, cy),
           (cx + 2 * s, cy + 22 * s), (cx + 2 * s, cy + 10 * s), (cx - 22 * s, cy + 10 * s)]
    return [svg.polygon(pts).el(fill=pal.PUMPKIN, stroke=OUTLINE, stroke_width=5, stroke_linejoin="round",
                                paint_order="stroke")]


def burst(doc, cx, cy, r, colour=pal.CANDLE):
    """A starry flash where pieces burst."""
    pts = svg.star_points(cx, cy, r, r * 0.45, 8, rot=-90)
    return [svg.circle(cx, cy, r * 1.1).el(fill=doc.radial([(0, colour, 0.7), (1, colour, 0)])),
            svg.polygon(pts).el(fill=colour, fill_opacity=0.85)]


def beam(x0, y0, x1, y1, colour=pal.CANDLE, width=18):
    """A glowing line clear across a row or column."""
    return [path("M %s L %s" % (svg.P(x0, y0), svg.P(x1, y1)), stroke=colour, stroke_width=width, stroke_opacity=0.35,
                 stroke_linecap="round"),
            path("M %s L %s" % (svg.P(x0, y0), svg.P(x1, y1)), stroke=pal.WHITE, stroke_width=width * 0.3,
                 stroke_opacity=0.85, stroke_linecap="round")]


def caption(x, y, text, size=22, colour=pal.CANDLE):
    return sc.label(x, y, text, size, fill=colour, outline_width=size * 0.22)
