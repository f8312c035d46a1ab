#!/usr/bin/env python3
"""Writes the two save files the game ships with: assets/settings.json and assets/levels.json.

The game copies each into the player's documents folder the first time it needs one, so these are a new player's
state: every switch on, and in each of the five game modes level 1 open and levels 2 to 60 locked, no scores yet.

    python3 tools/sound/savefiles.py
"""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

MODES = ["1", "2", "3", "4", "5"]
LEVELS = 60


def settings():
    return {"soundstate": "on", "musicstate": "on", "bannerstate": "on", "hintstate": "on"}


def progress():
    return {mode: {str(level): {"score": 0, "unlocked": "T" if level == 1 else "F"} for level in range(1, LEVELS + 1)}
            for mode in MODES}


def progress_text(table):
    """One level a line, so a diff of a changed save reads at a glance; keys keep their order."""
    out = ["{"]
    for m, (mode, levels) in enumerate(table.items()):
        out.append("  %s: {" % json.dumps(mode))
        items = list(levels.items())
        for k, (level, entry) in enumerate(items):
            out.append("    %s: %s%s" % (json.dumps(level), json.dumps(entry), "," if k + 1 < len(items) else ""))
        out.append("  }" + ("," if m + 1 < len(table) else ""))
    out.append("}")
    return "\n".join(out) + "\n"


def main():
    with open(os.path.join(ASSETS, "settings.json"), "w") as f:
        f.write(json.dumps(settings(), indent=2) + "\n")
    text = progress_text(progress())
    assert json.loads(text) == progress()
    with open(os.path.join(ASSETS, "levels.json"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
