#!/usr/bin/env python3
"""Lays every image of assets/ out on one labelled sheet, so the whole set can be reviewed at a glance.

    python3 tools/art/contactsheet.py [--out FILE] [--tile PX] [--columns N] [folder-or-prefix ...]

Writes build/contactsheet.png by default (not committed). Each image is fitted into a square cell on the plum of
the game's panels and labelled with its path and pixel size; folders follow each other in name order. Prefixes
narrow the sheet to some folders or names, e.g. `skins menuscreen/logo`.
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
MONTAGE = "/usr/bin/montage"
IDENTIFY = "/usr/bin/identify"
IMAGE_EXT = (".png", ".jpg", ".jpeg")


def images(prefixes):
    found = []
    for base, dirs, files in os.walk(ASSETS):
        dirs.sort()
        for name in sorted(files):
            if name.lower().endswith(IMAGE_EXT):
                rel = os.path.relpath(os.path.join(base, name), ASSETS).replace(os.sep, "/")
                if not prefixes or any(rel.startswith(p) for p in prefixes):
                    found.append(rel)
    # Top-level files first, then each folder in turn.
    return sorted(found, key=lambda rel: (rel.count("/"), rel))


def sizes(paths):
    out = subprocess.run([IDENTIFY, "-format", "%w %h\n"] + [os.path.join(ASSETS, p) + "[0]" for p in paths],
                         check=True, capture_output=True, text=True).stdout.split("\n")
    return [tuple(line.split()) for line in out if line.strip()]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "contactsheet.png"))
    parser.add_argument("--tile", type=int, default=120, help="cell size in pixels")
    parser.add_argument("--columns", type=int, default=12)
    parser.add_argument("prefixes", nargs="*")
    args = parser.parse_args(argv)

    paths = images(args.prefixes)
    if not paths:
        print("no images under %s" % ASSETS, file=sys.stderr)
        return 1
    dims = sizes(paths)
    cmd = [MONTAGE, "-background", "#2b1546", "-fill", "#ffe08a", "-font", "DejaVu-Sans", "-pointsize", "9",
           "-geometry", "%dx%d+6+6>" % (args.tile, args.tile), "-tile", "%dx" % args.columns]
    for rel, (w, h) in zip(paths, dims):
        folder, name = os.path.split(rel)
        cmd += ["-label", "%s\n%s %sx%s" % (folder + "/" if folder else "", name, w, h), os.path.join(ASSETS, rel)]
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        # montage stamps its own metadata into the file; a pass through convert strips it.
        raw = os.path.join(tmp, "sheet.png")
        subprocess.run(cmd + [raw], check=True)
        subprocess.run(["/usr/bin/convert", raw, "-strip", args.out], check=True)
    print("%d images on %s" % (len(paths), os.path.relpath(args.out, ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
