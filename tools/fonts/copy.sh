#!/usr/bin/env bash
# Copies the game's five font faces and the fallback face from Debian's font packages into assets/fonts/, each
# with its package's copyright file (and the full licence text that file points to), and writes
# assets/fonts/faces.json, which maps the face names the game asks for to these files.
#
# The faces the game names cannot be shipped, so each name gets a free face that plays the same part:
#   Rockwell                -> Roboto Slab Bold   (fonts-roboto-slab, Apache-2.0): sturdy slab digits for HUD values
#   Architects Daughter     -> Comic Neue         (fonts-comic-neue, OFL-1.1): hand-lettered
#   Gill Sans MT Condensed  -> Open Sans Cond Bold (fonts-open-sans, Apache-2.0): condensed small print
#   Wolf's Bane II          -> Fantasma Bold      (fonts-fantasma, CC0-1.0): the spooky face of nearly every
#                              text; narrow like the original, clean at 13 points, captions fit the 320-point banner
#   Wolf's Bane II Academy  -> Blankenburg        (fonts-blankenburg, OFL-1.1): a gothic second display face
#   default                 -> DejaVu Sans        (fonts-dejavu-core, Bitstream Vera licence): wide glyph coverage
set -euo pipefail
cd "$(dirname "$0")/../.."
out=assets/fonts
mkdir -p "$out"

# face name | font file | Debian package
faces=(
  "Rockwell|/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Bold.otf|fonts-roboto-slab"
  "Architects Daughter|/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf|fonts-comic-neue"
  "Gill Sans MT Condensed|/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf|fonts-open-sans"
  "Wolf's Bane II|/usr/share/fonts/opentype/fantasma/Fantasma-Bold.otf|fonts-fantasma"
  "Wolf's Bane II Academy|/usr/share/fonts/truetype/blankenburg/Blankenburg_UNZ1A.ttf|fonts-blankenburg"
  "default|/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf|fonts-dejavu-core"
)

json="{"
sep=""
for entry in "${faces[@]}"; do
  IFS='|' read -r name file package <<<"$entry"
  [[ -f "$file" ]] || { echo "missing $file: install $package" >&2; exit 1; }
  base=$(basename "$file")
  cp "$file" "$out/$base"
  cp "/usr/share/doc/$package/copyright" "$out/${base%.*}.copyright.txt"
  # The copyright files name the common licence texts instead of holding them; ship those beside them.
  for licence in Apache-2.0 CC0-1.0; do
    if grep -q "common-licenses/$licence" "/usr/share/doc/$package/copyright"; then
      cp "/usr/share/common-licenses/$licence" "$out/$licence.txt"
    fi
  done
  json+="$sep\"${name//\"/\\\"}\": \"$base\""
  sep=", "
done
printf '%s}\n' "$json" | python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin), indent=2, ensure_ascii=False))' \
  >"$out/faces.json"
