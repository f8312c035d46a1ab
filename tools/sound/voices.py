#!/usr/bin/env python3
"""Speaks the caption lines: assets/voices/<stem>.mp3 from the table in tools/sound/voices.txt.

espeak-ng speaks each line slowly in a low, rough or whispery voice; sox lowers it a little more and adds a short
room and one soft echo, kept light so the words stay clear. Lines start on their first sound and end in a fade.

    python3 tools/sound/voices.py
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth as s  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "assets", "voices")
TABLE = os.path.join(HERE, "voices.txt")


def read_table(path=TABLE):
    """[(group, stem, caption, spoken, variant, speed, pitch, cents)] in file order."""
    lines, group = [], None
    with open(path) as f:
        for raw in f:
            raw = raw.strip()
            if raw.startswith("# group "):
                group = raw[len("# group "):].strip()
                continue
            if not raw or raw.startswith("#"):
                continue
            stem, caption, spoken, variant, speed, pitch, cents = [c.strip() for c in raw.split("|")]
            lines.append((group, stem, caption, spoken, variant, int(speed), int(pitch), int(cents)))
    return lines


def speak(stem, spoken, variant, speed, pitch, cents):
    """Returns the length in seconds of the finished clip."""
    with tempfile.TemporaryDirectory() as tmp:
        said = os.path.join(tmp, "said.wav")
        done = os.path.join(tmp, "done.wav")
        subprocess.run(["espeak-ng", "-v", "en+" + variant, "-s", str(speed), "-p", str(pitch), "-g", "4",
                        "-w", said, spoken], check=True)
        effects = [
            "gain", "-8",  # espeak speaks at full scale: room for the filters
            "rate", str(s.RATE),
            "silence", "1", "0.005", "0.3%",  # start on the first sound
            "pitch", str(cents),
            "highpass", "70", "lowpass", "7500",
            "pad", "0", "0.45",
            "reverb", "30", "50", "45", "100", "8", "-5",
            "echo", "0.85", "0.8", "140", "0.18",
            "reverse", "silence", "1", "0.005", "0.05%", "reverse",  # drop the silent tail
        ]
        shaped = os.path.join(tmp, "shaped.wav")
        s.sox([said, shaped] + effects)
        s.sox([shaped, done, "fade", "q", "0.005", "-0", "0.12", "gain", "-n", str(s.PEAK_DB)])
        s.encode_mp3(done, os.path.join(OUT, stem + ".mp3"), 3)
        _, rate, frames = s.wav_info(done)
    return frames / rate


def main():
    table = read_table()
    for group, stem, caption, spoken, variant, speed, pitch, cents in table:
        seconds = speak(stem, spoken, variant, speed, pitch, cents)
        print("%-9s %-13s %5.2f s  %s" % (group, stem, seconds, caption))
    print("%d voice lines" % len(table))


if __name__ == "__main__":
    main()
