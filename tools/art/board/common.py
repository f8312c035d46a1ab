"""What every board-art module shares: where images go, the registry that also writes the image list, and the
small geometry helpers that place unit-sized outlines on a canvas."""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.dirname(HERE)
REPO = os.path.dirname(os.path.dirname(ART))
ASSETS = os.path.join(REPO, "assets")
if ART not in sys.path:
    sys.path.insert(0, ART)

import palette as pal  # noqa: E402
import svg  # noqa: E402

# Every image the board generator makes: (path under assets/, width px, height px, what it is, where it is drawn,
# the function that paints it). Filled by @image below, in the order the modules declare them.
REGISTRY = []


def image(path, w, h, what, where):
    """Declares one generated image; the decorated function takes a fresh Doc of w x h and paints into it."""

    def wrap(fn):
        REGISTRY.append((path, w, h, what, where, fn))
        return fn

    return wrap


def build(path, w, h, fn, out_root=ASSETS):
    doc = svg.Doc(w, h, name=os.path.splitext(os.path.basename(path))[0].replace("_", ""))
    fn(doc)
    doc.render(os.path.join(out_root, path), w, h)


def place(points, cx, cy, s, rot=0.0, sx=1.0, sy=1.0):
    """Maps unit-space points (about -0.5..0.5, y down) to the canvas: scaled by s, turned by rot degrees."""
    a = math.radians(rot)
    ca, sa = math.cos(a), math.sin(a)
    out = []
    for x, y in points:
        x, y = x * sx, y * sy
        out.append((cx + s * (x * ca - y * sa), cy + s * (x * sa + y * ca)))
    return out


def ring(n, rx, ry, cx=0.0, cy=0.0, start=0.0, wobble=None):
    """n points on an ellipse in unit space; wobble(t) may scale the radius at angle t."""
    pts = []
    for i in range(n):
        t = start + 2 * math.pi * i / n
        k = wobble(t) if wobble else 1.0
        pts.append((cx + rx * k * math.cos(t), cy + ry * k * math.sin(t)))
    return pts


def lerp(a, b, t):
    return a + (b - a) * t
