#!/usr/bin/env bash
# Remakes the game's sound effects, music loops, voice lines, font set and the two shipped save files.
# Needs python3, sox (with libsox-fmt-mp3), lame, espeak-ng and the font packages named in tools/fonts/copy.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."

python3 tools/sound/music.py
python3 tools/sound/sfx.py
python3 tools/sound/voices.py
bash tools/fonts/copy.sh
python3 tools/sound/savefiles.py
