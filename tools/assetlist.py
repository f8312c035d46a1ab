#!/usr/bin/env python3
"""The list of every file the game reads from assets/, and a check that they are all there and sound.

    python3 tools/assetlist.py [--out FILE]
        Collects every asset path the game's code names whole (string literals such as "skins/exit.png", and
        folder joins such as "fonts" / "faces.json"), adds the names the code composes from parts
        (tools/assets_extra.txt, each pattern held to the code: its fixed part and every listed word must be
        string literals of the game's sources) and the font files named by assets/fonts/faces.json, and writes
        the sorted list to tools/assets.txt.

    python3 tools/assetlist.py --check ASSETS_DIR [--list FILE]
        Reads the committed list and reports every listed file that is missing under ASSETS_DIR or that does not
        hold what its extension promises (PNG and JPEG headers and sizes, MP3 frames, JSON, font files). Image
        sizes are compared with the size tables of the generators where those name them. Exits 1 on any problem.

    python3 tools/assetlist.py --verify [--list FILE]
        Collects the list anew from the sources and exits 1, naming the differences, when the committed list is
        not what the code reads now.

Standard library only.
"""

import argparse
import json
import os
import re
import struct
import sys
import zlib

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
DEFAULT_LIST = os.path.join(TOOLS, "assets.txt")
EXTRA = os.path.join(TOOLS, "assets_extra.txt")
# Tables of "path WxH ..." lines that the art generators keep; the check holds the images to those sizes.
SIZE_TABLES = [os.path.join(TOOLS, "art", "board_images.txt"), os.path.join(TOOLS, "art", "screens", "images.txt")]
# The game's own sources, and the engine's (which names the font table). Tests are not the game.
SOURCE_DIRS = ("app", "audio", "effects", "level", "screens", "legacy", "src", "engine")

FOLDERS = ("skins", "movingimg", "effects", "menuscreen", "voices", "sndfx", "manual", "fonts")
EXTENSIONS = ("png", "jpg", "mp3", "json", "ttf", "otf")
WHOLE_RE = re.compile(r"(?:(?:%s)/)?[A-Za-z0-9_-]+\.(?:%s)" % ("|".join(FOLDERS), "|".join(EXTENSIONS)))
BRACE_RE = re.compile(r"\{([^{}]*)\}")


def expand(pattern):
    """Every path a pattern line stands for: `{a-f}`, `{1-26}` and `{x,y}` expand, braces may repeat."""
    match = BRACE_RE.search(pattern)
    if not match:
        return [pattern]
    body = match.group(1)
    span = re.fullmatch(r"([a-z])-([a-z])|(\d+)-(\d+)", body)
    if span and span.group(1):
        words = [chr(c) for c in range(ord(span.group(1)), ord(span.group(2)) + 1)]
    elif span:
        words = [str(n) for n in range(int(span.group(3)), int(span.group(4)) + 1)]
    else:
        words = body.split(",")
    head, tail = pattern[: match.start()], pattern[match.end() :]
    return [path for word in words for path in expand(head + word + tail)]


def read_pattern_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.split("#", 1)[0].strip() for line in f if line.split("#", 1)[0].strip()]


def read_patterns(path):
    return {p for line in read_pattern_lines(path) for p in expand(line)}


# ---- what the code names ------------------------------------------------------------------------------------


def source_texts(root=ROOT):
    """(relative path, text) of every C++ source of the game and its engine."""
    for top in SOURCE_DIRS:
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".cpp", ".hpp")):
                    full = os.path.join(base, name)
                    with open(full, encoding="utf-8") as f:
                        yield os.path.relpath(full, root), f.read()


TOKEN_RE = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)


def without_comments(text):
    """The source with its comments blanked out; string and character literals are left as they are."""
    return TOKEN_RE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)) if m.group(0)[0] == "/" else m.group(0), text)


def literals_in(text):
    """Every string literal of a C++ source as (its text, the code just before it, the code just after it)."""
    text = without_comments(text)
    out = []
    for match in TOKEN_RE.finditer(text):
        if match.group(0)[0] != '"':
            continue  # a character literal
        out.append((match.group(0)[1:-1], text[max(0, match.start() - 40) : match.start()],
                    text[match.end() : match.end() + 40]))
    return out


def paths_in_code(text):
    """Asset paths a source names whole: a literal that is a path by itself (not a piece of a name the code adds
    up with +), or a file literal joined onto a folder literal with the path operator ("fonts" / "faces.json")."""
    paths = set()
    for value, before, after in literals_in(text):
        if not WHOLE_RE.fullmatch(value):
            continue
        if before.rstrip().endswith("+") or after.lstrip().startswith("+"):
            continue  # a piece of a composed name: assets_extra.txt spells those out
        folder = re.search(r'"(%s)"\s*/\s*$' % "|".join(FOLDERS), before)
        if folder and "/" not in value:
            value = folder.group(1) + "/" + value
        elif re.search(r"fontsDir_\s*/\s*$", before):
            value = "fonts/" + value
        paths.add(value)
    return paths


def unanchored(lines, literals):
    """The composed-name patterns the code does not make. A pattern is held to the code by its pieces: its head
    (the text before its first brace) must be inside a string literal, or its folder must be a literal and the
    rest of the head inside one; every word of a word list (a clip stem, a ribbon name) must be a literal of its
    own. A line without braces names one file whose stem is such a word."""
    def inside(piece):
        return any(piece in lit for lit in literals)

    stale = []
    for line in lines:
        words = []
        for body in BRACE_RE.findall(line):
            if not re.fullmatch(r"[a-z]-[a-z]|\d+-\d+", body):
                words += [w for w in body.split(",") if not w.isdigit()]
        head = line.split("{", 1)[0]
        if "{" not in line and not inside(line):
            head, stem = head.rsplit("/", 1) if "/" in head else ("", head)
            words.append(stem if stem in literals else os.path.splitext(stem)[0])
            head += "/" if head else ""
        folder, _, rest = head.rpartition("/")
        held = inside(head) or ((not folder or folder in literals) and (not rest or inside(rest)))
        if not held or not all(w in literals for w in words):
            stale.append(line)
    return stale


def font_files(assets_dir):
    """fonts/<file> for every face that fonts/faces.json maps, or nothing while that table is not written."""
    faces = os.path.join(assets_dir, "fonts", "faces.json")
    if not os.path.exists(faces):
        return set()
    with open(faces, encoding="utf-8") as f:
        table = json.load(f)
    return {"fonts/" + name for name in table.values() if isinstance(name, str)}


def collect(root=ROOT, extra=EXTRA):
    """The sorted list; raises ValueError naming the composed-name patterns the code does not make."""
    paths, literals = set(), set()
    for _, text in source_texts(root):
        paths |= paths_in_code(text)
        literals |= {value for value, _, _ in literals_in(text)}
    lines = read_pattern_lines(extra)
    stale = unanchored(lines, literals)
    if stale:
        raise ValueError("patterns in %s that the code does not compose: %s" % (os.path.relpath(extra, root),
                                                                               ", ".join(stale)))
    paths |= {p for line in lines for p in expand(line)}
    paths |= font_files(os.path.join(root, "assets"))
    return sorted(paths)


# ---- checking one file ---------------------------------------------------------------------------------------


def png_size(data):
    """(width, height) of a whole PNG, or a reason why it is not one."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return "not a PNG (bad signature)"
    if len(data) < 8 + 25 + 12 or data[12:16] != b"IHDR":
        return "PNG without a header chunk"
    length, = struct.unpack(">I", data[8:12])
    crc, = struct.unpack(">I", data[16 + length : 20 + length])
    if length != 13 or zlib.crc32(data[12 : 16 + length]) != crc:
        return "PNG header chunk is damaged"
    width, height = struct.unpack(">II", data[16:24])
    if not data.endswith(b"\x00\x00\x00\x00IEND\xaeB`\x82"):
        return "PNG is cut short (no end chunk)"
    if width == 0 or height == 0:
        return "PNG of size 0"
    return width, height


SOF_MARKERS = {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}


def jpeg_size(data):
    if not data.startswith(b"\xff\xd8\xff"):
        return "not a JPEG (bad start marker)"
    if not data.rstrip(b"\x00").endswith(b"\xff\xd9"):
        return "JPEG is cut short (no end marker)"
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            return "JPEG segments are damaged"
        marker = data[pos + 1]
        if marker == 0xFF:
            pos += 1
            continue
        length, = struct.unpack(">H", data[pos + 2 : pos + 4])
        if marker in SOF_MARKERS:
            height, width = struct.unpack(">HH", data[pos + 5 : pos + 9])
            if width == 0 or height == 0:
                return "JPEG of size 0"
            return width, height
        if marker == 0xDA:
            break
        pos += 2 + length
    return "JPEG without a frame header"


def mp3_problem(data):
    pos = 0
    if data.startswith(b"ID3"):
        if len(data) < 10:
            return "MP3 tag is cut short"
        size = 0
        for byte in data[6:10]:
            size = (size << 7) | (byte & 0x7F)
        pos = 10 + size
    header = data[pos : pos + 4]
    if len(header) < 4 or header[0] != 0xFF or (header[1] & 0xE0) != 0xE0:
        return "not an MP3 (no frame at the start)"
    version, layer = (header[1] >> 3) & 3, (header[1] >> 1) & 3
    bitrate, rate = header[2] >> 4, (header[2] >> 2) & 3
    if version == 1 or layer != 1 or bitrate in (0, 15) or rate == 3:
        return "not an MP3 (bad frame header)"
    if len(data) < pos + 1024:
        return "MP3 too short to hold a sound"
    return None


def font_problem(data):
    if data[:4] not in (b"\x00\x01\x00\x00", b"OTTO", b"true", b"ttcf"):
        return "not a TrueType or OpenType font"
    return None


def read_sizes():
    sizes = {}
    for table in SIZE_TABLES:
        if not os.path.exists(table):
            continue
        with open(table, encoding="utf-8") as f:
            for line in f:
                fields = line.split("#", 1)[0].split()
                if len(fields) >= 2 and re.fullmatch(r"\d+x\d+", fields[1]):
                    width, height = fields[1].split("x")
                    sizes[fields[0]] = (int(width), int(height))
    return sizes


def file_problem(path, full, sizes):
    """None when the file holds what its name promises, else a short reason."""
    with open(full, "rb") as f:
        data = f.read()
    if not data:
        return "empty file"
    ext = os.path.splitext(path)[1]
    if ext in (".png", ".jpg"):
        size = png_size(data) if ext == ".png" else jpeg_size(data)
        if isinstance(size, str):
            return size
        want = sizes.get(path)
        if want and want != size:
            return "is %dx%d, its generator's table says %dx%d" % (size + want)
        return None
    if ext == ".mp3":
        return mp3_problem(data)
    if ext == ".json":
        try:
            json.loads(data.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as err:
            return "not valid JSON: %s" % err
        return None
    if ext in (".ttf", ".otf"):
        return font_problem(data)
    return None


def check(assets_dir, listed):
    """Every problem as (path, reason), listed order; font files named by faces.json are held to it as well."""
    problems = []
    sizes = read_sizes()
    wanted = list(listed)
    if "fonts/faces.json" in listed and os.path.exists(os.path.join(assets_dir, "fonts", "faces.json")):
        try:
            wanted += sorted(font_files(assets_dir) - set(listed))
        except ValueError:
            pass  # reported below as bad JSON
    for path in wanted:
        full = os.path.join(assets_dir, path)
        if not os.path.isfile(full):
            problems.append((path, "missing"))
            continue
        reason = file_problem(path, full, sizes)
        if reason:
            problems.append((path, reason))
    return problems


def unlisted(assets_dir, listed):
    """Files in the asset folders that nothing reads: usually a misspelt name."""
    known = set(listed)
    strays = []
    for folder in FOLDERS:
        top = os.path.join(assets_dir, folder)
        for base, _, files in os.walk(top):
            for name in files:
                rel = os.path.relpath(os.path.join(base, name), assets_dir).replace(os.sep, "/")
                if rel not in known:
                    strays.append(rel)
    return sorted(strays)


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def write_list(paths, out):
    with open(out, "w", encoding="utf-8") as f:
        f.write("# Every file the game reads from assets/; written by tools/assetlist.py, do not edit.\n")
        f.write("".join(p + "\n" for p in paths))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", metavar="ASSETS_DIR", help="check the listed files under this folder")
    parser.add_argument("--verify", action="store_true", help="check that the list is what the code reads")
    parser.add_argument("--list", default=DEFAULT_LIST, help="the list to check (default tools/assets.txt)")
    parser.add_argument("--out", default=DEFAULT_LIST, help="where to write the list")
    args = parser.parse_args(argv)

    if args.check:
        listed = read_list(args.list)
        problems = check(args.check, listed)
        for path, reason in problems:
            print("%s: %s" % (path, reason))
        for path in unlisted(args.check, listed):
            print("note: %s is not read by the game" % path)
        print("%d listed files, %d problems" % (len(listed), len(problems)))
        return 1 if problems else 0

    try:
        paths = collect()
    except ValueError as err:
        print(err, file=sys.stderr)
        return 1
    if args.verify:
        listed = set(read_list(args.list))
        missing, extra = sorted(set(paths) - listed), sorted(listed - set(paths))
        for path in missing:
            print("not listed, but the code reads it: %s" % path)
        for path in extra:
            print("listed, but the code does not read it: %s" % path)
        if missing or extra:
            print("run python3 tools/assetlist.py to write the list anew")
            return 1
        print("%d listed files, as the code reads them" % len(paths))
        return 0
    write_list(paths, args.out)
    print("%d paths written to %s" % (len(paths), os.path.relpath(args.out, ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
