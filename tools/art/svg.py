"""Shared SVG helpers for every Wraithfall image generator.

A drawing is built as a `Doc` (which hands out unique ids for gradients, filters and clips) from element strings
made by the small shape functions below, then rendered to PNG with rsvg-convert. `piece()` paints a silhouette in
the house style all board pieces and screen frames share: a faint drop shadow, a body lit from the top left, a
darker lower-right rim, a soft highlight and the dark plum outline. Standard library only.
"""

import math
import os
import subprocess
import tempfile

import palette as pal

RSVG = "rsvg-convert"
CONVERT = "/usr/bin/convert"


def _fmt(v):
    if isinstance(v, float):
        s = ("%.2f" % v).rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


def attrs(**kw):
    """Turns keyword arguments into SVG attributes; a trailing or inner '_' becomes '-' (stroke_width)."""
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        name = k.rstrip("_").replace("_", "-")
        out.append('%s="%s"' % (name, _fmt(v)))
    return (" " + " ".join(out)) if out else ""


class Shape:
    """A closed outline as path data plus its bounding box (x, y, w, h), so styles can place light on it."""

    def __init__(self, d, bbox):
        self.d = d
        self.bbox = bbox

    def el(self, **kw):
        return "<path d=\"%s\"%s/>" % (self.d, attrs(**kw))

    def moved(self, dx, dy):
        return '<g transform="translate(%s %s)">%s</g>' % (_fmt(dx), _fmt(dy), self.el())

    @property
    def centre(self):
        x, y, w, h = self.bbox
        return x + w / 2.0, y + h / 2.0


def P(x, y):
    return "%s %s" % (_fmt(float(x)), _fmt(float(y)))


def circle(cx, cy, r):
    d = "M %s A %s %s 0 1 0 %s A %s %s 0 1 0 %s Z" % (
        P(cx - r, cy), _fmt(float(r)), _fmt(float(r)), P(cx + r, cy), _fmt(float(r)), _fmt(float(r)), P(cx - r, cy))
    return Shape(d, (cx - r, cy - r, 2 * r, 2 * r))


def ellipse(cx, cy, rx, ry):
    d = "M %s A %s %s 0 1 0 %s A %s %s 0 1 0 %s Z" % (
        P(cx - rx, cy), _fmt(float(rx)), _fmt(float(ry)), P(cx + rx, cy), _fmt(float(rx)), _fmt(float(ry)),
        P(cx - rx, cy))
    return Shape(d, (cx - rx, cy - ry, 2 * rx, 2 * ry))


def rrect(x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    d = ("M %s L %s Q %s %s L %s Q %s %s L %s Q %s %s L %s Q %s %s Z" % (
        P(x + r, y), P(x + w - r, y), P(x + w, y), P(x + w, y + r), P(x + w, y + h - r), P(x + w, y + h),
        P(x + w - r, y + h), P(x + r, y + h), P(x, y + h), P(x, y + h - r), P(x, y + r), P(x, y), P(x + r, y)))
    return Shape(d, (x, y, w, h))


def polygon(points):
    d = "M " + " L ".join(P(x, y) for x, y in points) + " Z"
    return Shape(d, _bbox(points))


def _bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))


def blob(points, tension=1.0):
    """A smooth closed curve through the points (Catmull-Rom turned into cubic Beziers): organic silhouettes."""
    n = len(points)
    d = ["M " + P(*points[0])]
    t = tension / 6.0
    for i in range(n):
        p0, p1, p2, p3 = points[(i - 1) % n], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * t, p1[1] + (p2[1] - p0[1]) * t)
        c2 = (p2[0] - (p3[0] - p1[0]) * t, p2[1] - (p3[1] - p1[1]) * t)
        d.append("C %s %s %s" % (P(*c1), P(*c2), P(*p2)))
    return Shape(" ".join(d) + " Z", _bbox(points))


def curve(points, tension=1.0):
    """Path data for a smooth open curve through the points (for stems, tails, fuses, drips)."""
    n = len(points)
    d = ["M " + P(*points[0])]
    t = tension / 6.0
    for i in range(n - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) * t, p1[1] + (p2[1] - p0[1]) * t)
        c2 = (p2[0] - (p3[0] - p1[0]) * t, p2[1] - (p3[1] - p1[1]) * t)
        d.append("C %s %s %s" % (P(*c1), P(*c2), P(*p2)))
    return " ".join(d)


def star_points(cx, cy, r_out, r_in, n, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def el(tag, children="", **kw):
    """Any SVG element; children is a string or a list of strings."""
    if isinstance(children, (list, tuple)):
        children = "".join(children)
    if children:
        return "<%s%s>%s</%s>" % (tag, attrs(**kw), children, tag)
    return "<%s%s/>" % (tag, attrs(**kw))


def g(children, **kw):
    return el("g", children, **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def translate(x, y, children, scale=None, rotate=None):
    t = "translate(%s %s)" % (_fmt(float(x)), _fmt(float(y)))
    if rotate is not None:
        t += " rotate(%s)" % _fmt(float(rotate))
    if scale is not None:
        t += " scale(%s)" % _fmt(float(scale))
    return g(children, transform=t)


def text(x, y, s, size, family, fill, outline=None, outline_width=0, anchor="middle", weight=None, **kw):
    """Text with an optional outline painted beneath the fill (paint-order), so the letters keep their weight."""
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return el("text", s, x=x, y=y, font_size=size, font_family=family, fill=fill, text_anchor=anchor,
              font_weight=weight, stroke=outline, stroke_width=outline_width if outline else None,
              stroke_linejoin="round" if outline else None, paint_order="stroke" if outline else None, **kw)


class Doc:
    """One SVG drawing: a canvas of width x height user units, with definitions gathered as they are used."""

    def __init__(self, width, height, name="img"):
        self.width = width
        self.height = height
        self.name = name
        self._defs = []
        self._body = []
        self._n = 0

    def uid(self, prefix):
        self._n += 1
        return "%s%s%d" % (self.name, prefix, self._n)

    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self._body.extend(it)
            else:
                self._body.append(it)

    def linear(self, stops, x1=0.0, y1=0.0, x2=0.0, y2=1.0, units=None):
        """A linear gradient; stops are (offset, colour) or (offset, colour, opacity). Returns the fill url."""
        i = self.uid("lg")
        st = "".join(_stop(s) for s in stops)
        self._defs.append('<linearGradient id="%s"%s>%s</linearGradient>' % (
            i, attrs(x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), gradientUnits=units), st))
        return "url(#%s)" % i

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
        i = self.uid("rg")
        st = "".join(_stop(s) for s in stops)
        self._defs.append('<radialGradient id="%s"%s>%s</radialGradient>' % (
            i, attrs(cx=float(cx), cy=float(cy), r=float(r), fx=None if fx is None else float(fx),
                     fy=None if fy is None else float(fy), gradientUnits=units), st))
        return "url(#%s)" % i

    def blur(self, std):
        """A Gaussian blur filter with room around the shape; returns the filter url."""
        i = self.uid("bl")
        self._defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                          '<feGaussianBlur stdDeviation="%s"/></filter>' % (i, _fmt(float(std))))
        return "url(#%s)" % i

    def glow(self, std, colour, opacity=1.0):
        """A coloured halo behind the element it is applied to."""
        i = self.uid("gw")
        self._defs.append(
            '<filter id="%s" x="-60%%" y="-60%%" width="220%%" height="220%%">'
            '<feGaussianBlur in="SourceAlpha" stdDeviation="%s" result="b"/>'
            '<feFlood flood-color="%s" flood-opacity="%s"/><feComposite in2="b" operator="in" result="c"/>'
            '<feMerge><feMergeNode in="c"/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
            % (i, _fmt(float(std)), colour, _fmt(float(opacity))))
        return "url(#%s)" % i

    def clip(self, *shapes):
        """A clip path from shapes (Shape objects or element strings); returns the clip url."""
        i = self.uid("cp")
        body = "".join(s.el() if isinstance(s, Shape) else s for s in shapes)
        self._defs.append('<clipPath id="%s">%s</clipPath>' % (i, body))
        return "url(#%s)" % i

    def mask(self, children):
        i = self.uid("mk")
        if isinstance(children, (list, tuple)):
            children = "".join(children)
        self._defs.append('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%s" height="%s">%s</mask>'
                          % (i, self.width, self.height, children))
        return "url(#%s)" % i

    def svg(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
                '<defs>%s</defs>%s</svg>\n' % (self.width, self.height, self.width, self.height,
                                                "".join(self._defs), "".join(self._body)))

    def render(self, out_png, width=None, height=None):
        """Writes the drawing as a stripped PNG of width x height pixels (the canvas size by default)."""
        render_svg(self.svg(), out_png, width or self.width, height or self.height)


def _stop(s):
    if len(s) == 2:
        return '<stop offset="%s" stop-color="%s"/>' % (_fmt(float(s[0])), s[1])
    return '<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (_fmt(float(s[0])), s[1], _fmt(float(s[2])))


def render_svg(svg_text, out_png, width, height):
    """Renders SVG text to a PNG (or a JPEG, by the file's extension), then strips metadata so a rebuild gives
    byte-identical files. The intermediate files live in a temporary folder, never beside the output."""
    os.makedirs(os.path.dirname(os.path.abspath(out_png)), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        raw = os.path.join(tmp, "raw.png")
        with open(src, "w") as f:
            f.write(svg_text)
        subprocess.run([RSVG, "-w", str(int(width)), "-h", str(int(height)), "-o", raw, src], check=True)
        optimise(raw, out_png)


def optimise(src, dst, extra=()):
    """Strips metadata and recompresses, deterministically: PNGs keep their alpha; JPEGs (by extension) are
    flattened onto black at quality 90."""
    if dst.lower().endswith((".jpg", ".jpeg")):
        subprocess.run([CONVERT, src, *extra, "-background", "black", "-flatten", "-strip", "-quality", "90",
                        "-sampling-factor", "4:2:0", "JPEG:" + dst], check=True)
        return
    subprocess.run([CONVERT, src, *extra, "-strip", "-define", "png:compression-level=9",
                    "-define", "png:exclude-chunks=date,time", "PNG32:" + dst], check=True)


def piece(doc, shape, base, light=None, dark=None, outline=pal.OUTLINE, width=5.0, shadow=True, rim=True,
          highlight=True, light_at=(0.32, 0.28), gloss=True, fill=None, opacity=None):
    """The house style for one silhouette: drop shadow, body lit from the top left, lower-right rim, soft
    highlight and the dark plum outline. Returns the element strings, back to front."""
    x, y, w, h = shape.bbox
    s = max(w, h)
    light = light or pal.lighten(base, 0.45)
    dark = dark or pal.darken(base, 0.45)
    out = []
    if shadow:
        out.append(g(shape.el(fill=pal.OUTLINE, fill_opacity=0.35),
                     transform="translate(%s %s)" % (_fmt(s * 0.03), _fmt(s * 0.05)), filter=doc.blur(s * 0.025)))
    body = fill or doc.radial([(0.0, light), (0.45, base), (1.0, dark)], cx=light_at[0], cy=light_at[1], r=0.85,
                              fx=light_at[0], fy=light_at[1])
    out.append(shape.el(fill=body, fill_opacity=opacity))
    clip = doc.clip(shape)
    inner = []
    if rim:
        k = s * 0.09
        bx, by = x - s, y - s
        frame = "M %s h %s v %s h %s Z " % (P(bx, by), _fmt(3.0 * s), _fmt(3.0 * s), _fmt(-3.0 * s))
        inner.append(g(path(frame + shape.d, fill=dark, fill_rule="evenodd", fill_opacity=0.55,
                            transform="translate(%s %s)" % (_fmt(-k), _fmt(-k))), filter=doc.blur(s * 0.04)))
    if highlight:
        hx, hy = x + w * light_at[0], y + h * light_at[1]
        inner.append(el("ellipse", cx=hx, cy=hy, rx=w * 0.26, ry=h * 0.17, fill=pal.WHITE, fill_opacity=0.35,
                        transform="rotate(-30 %s %s)" % (_fmt(hx), _fmt(hy)), filter=doc.blur(s * 0.04)))
        if gloss:
            gx, gy = x + w * (light_at[0] - 0.06), y + h * (light_at[1] - 0.04)
            inner.append(el("ellipse", cx=gx, cy=gy, rx=w * 0.09, ry=h * 0.05, fill=pal.WHITE, fill_opacity=0.8,
                            transform="rotate(-35 %s %s)" % (_fmt(gx), _fmt(gy)), filter=doc.blur(s * 0.008)))
    if inner:
        out.append(g(inner, clip_path=clip))
    if outline and width:
        out.append(shape.el(fill="none", stroke=outline, stroke_width=width, stroke_linejoin="round"))
    return out


def outlined(shape, fill, outline=pal.OUTLINE, width=5.0, **kw):
    """A flat-filled shape with the house outline, for small details (eyes, nails, fangs)."""
    return shape.el(fill=fill, stroke=outline, stroke_width=width, stroke_linejoin="round", **kw)
