#!/usr/bin/env bash
# Regenerates every shipped asset from its sources, then refreshes the list of files the game reads.
# Each generator also runs on its own; the order matters only for the how-to pages, which are drawn from the
# finished board and screen art. Run from anywhere; needs python3, rsvg-convert, /usr/bin/convert, sox, espeak-ng.
set -euo pipefail
cd "$(dirname "$0")/.."

python3 tools/art/board.py
bash tools/sound/build.sh
python3 tools/art/screens.py
python3 tools/art/screens_title.py
python3 tools/art/manual.py
python3 tools/art/icons.py
# The list of shipped files, collected from the names the code loads and composes.
python3 tools/assetlist.py
python3 tools/assetlist.py --check assets
