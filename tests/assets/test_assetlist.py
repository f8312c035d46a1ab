"""The asset checker must flag the faults that break the game at run time: a missing file, a file that is not
what its name says, a truncated image, an image of the wrong size, a font table naming a font that is not there."""

import importlib.util
import json
import os
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
module_spec = importlib.util.spec_from_file_location("assetlist", os.path.join(ROOT, "tools", "assetlist.py"))
assetlist = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(assetlist)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height):
    """A real, decodable greyscale PNG."""
    rows = b"".join(b"\x00" + b"\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def jpeg(width, height):
    """The marker skeleton of a baseline JPEG: enough for a header check."""
    app0 = b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 1) + b"\x01\x11\x00"
    sos = b"\xff\xda" + struct.pack(">H", 8) + b"\x01\x01\x00\x00\x3f\x00"
    return b"\xff\xd8" + app0 + sof + sos + b"\x12\x34" * 20 + b"\xff\xd9"


def mp3(tagged):
    frame = b"\xff\xfb\x90\x64" + b"\x00" * 413  # MPEG-1 layer III, 128 kbit/s, 44.1 kHz
    tag = b"ID3\x04\x00\x00" + bytes([0, 0, 0, 10]) + b"\x00" * 10 if tagged else b""
    return tag + frame * 8


class ExpandPatterns(unittest.TestCase):
    def test_ranges_and_lists(self):
        cases = [
            ("movingimg/candy{a-c}1.png", ["movingimg/candya1.png", "movingimg/candyb1.png", "movingimg/candyc1.png"]),
            ("manual/ins_page{9-11}.jpg", ["manual/ins_page9.jpg", "manual/ins_page10.jpg", "manual/ins_page11.jpg"]),
            ("promote_{new,hot}.png", ["promote_new.png", "promote_hot.png"]),
            ("x{a-b}{1-2}", ["xa1", "xa2", "xb1", "xb2"]),
            ("skins/exit.png", ["skins/exit.png"]),
        ]
        for pattern, want in cases:
            with self.subTest(pattern=pattern):
                self.assertEqual(assetlist.expand(pattern), want)

    def test_committed_list_covers_composed_names(self):
        listed = set(assetlist.read_list(assetlist.DEFAULT_LIST))
        for path in ["movingimg/candyf2.png", "movingimg/candydbb.png", "effects/popc.png", "manual/ins_page26.jpg",
                     "promote_free.png", "sndfx/match5.mp3", "voices/witchful.mp3", "skins/exit.png",
                     "menuscreen/logo.png", "fonts/faces.json", "settings.json"]:
            self.assertIn(path, listed)


class FromTheCode(unittest.TestCase):
    """The list comes from the game's sources: the names they write out whole, and the composed names of
    assets_extra.txt, each held to the literals of the code."""

    def test_names_written_out_whole(self):
        cases = [
            ('auto img = group.newImage("skins/exit.png", 40, 40);', {"skins/exit.png"}),
            ('constexpr const char* kFile = "settings.json";', {"settings.json"}),
            ('const auto list = base / "fonts" / "faces.json";', {"fonts/faces.json"}),
            ('const auto list = fontsDir_ / "faces.json";', {"fonts/faces.json"}),
            # Pieces of a composed name are not names: the extra list spells those out.
            ('newImage("movingimg/candy" + kind + "1.png");', set()),
            ('newImage(std::string("effects/pop") + letter + ".png");', set()),
            ('auto x = kind + "b.png";', set()),
            # Comments, other folders and addresses are not read from assets/.
            ('// {"sheet": "digits.png"}\n/* "skins/old.png" */ int x = 0;', set()),
            ('open("http://host/levels/x.png"); open("notes/todo.png");', set()),
            ('char q = \'"\'; auto s = "skins/quote.png";', {"skins/quote.png"}),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(assetlist.paths_in_code(text), want)

    def test_composed_patterns_are_held_to_the_code(self):
        literals = {"movingimg/candy", "1.png", "sndfx", ".mp3", "select", "swap", "promote_", "new", "hot",
                    "manual/ins_page", "movingimg/piratesheet.png", "fonts", "faces.json"}
        lines = {
            "movingimg/candy{a-f}1.png": True,
            "sndfx/{select,swap}.mp3": True,
            "sndfx/{select,plank}.mp3": False,  # no "plank" stem left in the code
            "voices/{select}.mp3": False,  # nothing names a voices folder
            "promote_{new,hot}.png": True,
            "promote_{new,sale}.png": False,
            "manual/ins_page{1-26}.jpg": True,
            "manual/howto{1-26}.jpg": False,
            "sndfx/select.mp3": True,
            "sndfx/plank.mp3": False,
            "movingimg/piratesheet.png": True,
            "fonts/faces.json": True,
        }
        stale = assetlist.unanchored(list(lines), literals)
        self.assertEqual(stale, [line for line, held in lines.items() if not held])

    def test_committed_list_is_what_the_code_reads_now(self):
        self.assertEqual(assetlist.read_list(assetlist.DEFAULT_LIST), assetlist.collect())


class CheckFiles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def put(self, path, data):
        full = os.path.join(self.dir, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def problems(self, listed):
        return dict(assetlist.check(self.dir, listed))

    def test_sound_files_pass(self):
        self.put("skins/a.png", png(4, 3))
        self.put("manual/p.jpg", jpeg(600, 800))
        self.put("sndfx/a.mp3", mp3(tagged=False))
        self.put("voices/b.mp3", mp3(tagged=True))
        self.put("levels.json", '{"1": {}}')
        self.put("fonts/f.ttf", b"\x00\x01\x00\x00" + b"\x00" * 60)
        self.assertEqual(self.problems(["skins/a.png", "manual/p.jpg", "sndfx/a.mp3", "voices/b.mp3",
                                        "levels.json", "fonts/f.ttf"]), {})

    def test_each_fault_is_named(self):
        good = png(8, 8)
        self.put("skins/cut.png", good[:-12])
        self.put("skins/jpg.png", jpeg(8, 8))
        self.put("skins/crc.png", good[:29] + bytes([good[29] ^ 1]) + good[30:])
        self.put("manual/cut.jpg", jpeg(600, 800)[:-2])
        self.put("manual/png.jpg", good)
        self.put("sndfx/wav.mp3", b"RIFF" + b"\x00" * 2000)
        self.put("sndfx/empty.mp3", b"")
        self.put("settings.json", "{soundstate: on}")
        self.put("fonts/f.ttf", b"<html>not found</html>")
        problems = self.problems(["skins/cut.png", "skins/jpg.png", "skins/crc.png", "manual/cut.jpg",
                                  "manual/png.jpg", "sndfx/wav.mp3", "sndfx/empty.mp3", "settings.json",
                                  "fonts/f.ttf", "skins/gone.png"])
        want = {"skins/cut.png": "cut short", "skins/jpg.png": "not a PNG", "skins/crc.png": "damaged",
                "manual/cut.jpg": "cut short", "manual/png.jpg": "not a JPEG", "sndfx/wav.mp3": "not an MP3",
                "sndfx/empty.mp3": "empty", "settings.json": "not valid JSON", "fonts/f.ttf": "not a TrueType",
                "skins/gone.png": "missing"}
        self.assertEqual(set(problems), set(want))
        for path, words in want.items():
            with self.subTest(path=path):
                self.assertIn(words, problems[path])

    def test_size_table_is_enforced(self):
        self.put("skins/box.png", png(10, 20))
        self.put("skins/ok.png", png(30, 40))
        sizes = {"skins/box.png": (20, 10), "skins/ok.png": (30, 40)}
        self.assertIn("10x20", assetlist.file_problem("skins/box.png", os.path.join(self.dir, "skins/box.png"), sizes))
        self.assertIsNone(assetlist.file_problem("skins/ok.png", os.path.join(self.dir, "skins/ok.png"), sizes))

    def test_faces_table_pulls_in_its_fonts(self):
        self.put("fonts/faces.json", json.dumps({"Rockwell": "slab.ttf", "default": "sans.ttf"}))
        self.put("fonts/sans.ttf", b"OTTO" + b"\x00" * 60)
        self.assertEqual(self.problems(["fonts/faces.json"]), {"fonts/slab.ttf": "missing"})

    def test_stray_files_are_noted(self):
        self.put("skins/exit.png", png(2, 2))
        self.put("skins/Exit.png", png(2, 2))
        self.assertEqual(assetlist.unlisted(self.dir, ["skins/exit.png"]), ["skins/Exit.png"])


if __name__ == "__main__":
    sys.exit(unittest.main())
