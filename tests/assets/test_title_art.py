"""The title scene's smoke strips scroll sideways and jump a copy from one end of the row to the other each cycle,
so the strip's picture must fade out towards both ends: a hard vertical edge shows every time it enters."""

import os
import struct
import sys
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SMOKE = os.path.join(ROOT, "assets", "menuscreen", "landscapesmoke3.png")


def read_alpha(path):
    """(width, height, rows of alpha values) of an 8-bit RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("expected an 8-bit RGBA PNG without interlacing")
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line[3::4])
        prev = line
    return width, height, rows


class SmokeStrip(unittest.TestCase):
    def test_its_ends_fade_out_over_a_wide_span(self):
        width, height, rows = read_alpha(SMOKE)
        column_peak = [max(row[x] for row in rows) for x in range(width)]
        peak = max(column_peak)
        self.assertGreater(peak, 40, "the strip holds visible smoke")
        edge = max(1, width // 100)
        for x in list(range(edge)) + list(range(width - edge, width)):
            self.assertEqual(column_peak[x], 0, "column %d at the very end still shows smoke" % x)
        # Across the outer tenth on each side the smoke stays faint: no column there reaches a fifth of the
        # strongest, so the end of a copy never reads as an edge.
        span = width // 10
        for x in list(range(span)) + list(range(width - span, width)):
            self.assertLessEqual(column_peak[x], peak / 5, "column %d is too strong for the fading end" % x)


if __name__ == "__main__":
    sys.exit(unittest.main())
