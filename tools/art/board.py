"""Builds every board image of Wraithfall (assets/movingimg/ and assets/effects/) from the drawings in
tools/art/board/, and writes their list to tools/art/board_images.txt.

    python3 tools/art/board.py              all images and the list
    python3 tools/art/board.py candya egg   only images whose path contains one of the words
    python3 tools/art/board.py --strip out.png   also a review strip of every image at 32 and 64 px
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "board"))

import common  # noqa: E402
import candies  # noqa: E402,F401
import obstacles  # noqa: E402,F401
import creatures  # noqa: E402,F401
import effects  # noqa: E402,F401

LIST = os.path.join(common.ART, "board_images.txt")


def write_list():
    with open(LIST, "w") as f:
        f.write("# Board images made by tools/art/board.py, one a line, four tab-separated columns: path under "
                "assets/, size in px (a sheet's whole size; its frames are named in the description), what it "
                "shows, where and at what size the game draws it. Regenerated with the images.\n")
        for path, w, h, what, where, _ in common.REGISTRY:
            f.write("%s\t%dx%d\t%s\t%s\n" % (path, w, h, what, where))


def strip(out_png, paths, per_row=12):
    """Every image at 32 and at 64 px on the board's night colour, to judge them at play size."""
    tmp = tempfile.mkdtemp()
    rows = []
    for size in (32, 64):
        for start in range(0, len(paths), per_row):
            args = ["/usr/bin/convert", "-background", common.pal.PLUM]
            for p in paths[start:start + per_row]:
                args += ["(", os.path.join(common.ASSETS, p), "-resize", "%dx%d" % (size, size), "-gravity",
                         "center", "-extent", "%dx%d" % (size + 8, size + 8), ")"]
            row = os.path.join(tmp, "row%d_%03d.png" % (size, start))
            subprocess.run(args + ["+append", row], check=True)
            rows.append(row)
    subprocess.run(["/usr/bin/convert", "-background", common.pal.PLUM] + rows +
                   ["-gravity", "west", "-append", out_png], check=True)


def main(argv):
    strip_out = None
    words = []
    i = 0
    while i < len(argv):
        if argv[i] == "--strip":
            strip_out = argv[i + 1]
            i += 2
        else:
            words.append(argv[i])
            i += 1
    made = []
    for path, w, h, what, where, fn in common.REGISTRY:
        if words and not any(wd in path for wd in words):
            continue
        common.build(path, w, h, fn)
        made.append(path)
    if not words:
        write_list()
    if strip_out:
        strip(strip_out, made)
    print("board art: %d images" % len(made))


if __name__ == "__main__":
    main(sys.argv[1:])
