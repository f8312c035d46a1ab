#!/usr/bin/env python3
"""Makes the two music loops: assets/sndfx/ambience1.mp3 and ambience2.mp3.

Both are slow minor-key pieces that loop forever. They are drawn on a circular buffer exactly one loop long: a note
whose tail rings past the end carries on at the start, and the drone's frequencies are rounded to whole cycles per
loop, so the last sample runs straight into the first. The reverb is run over two copies of the loop and only the
second copy is kept, so its start already holds the tail of the end.

ambience1: music box over low strings and a drone, A minor, 36 s, stereo (the usual track).
ambience2: celesta over a drone, D minor, 32 s, mono (the lighter track of the limited device).

    python3 tools/sound/music.py
"""

import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth as s  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sndfx")

# ambience1: 12 bars of 4 at 80 beats a minute; ambience2: 8 bars of 4 at 60.
LENGTHS = {"ambience1": 36.0, "ambience2": 32.0}


class Loop:
    """A stereo circular buffer one loop long."""

    def __init__(self, seconds):
        self.n = s.samples(seconds)
        self.seconds = self.n / s.RATE
        self.left = [0.0] * self.n
        self.right = [0.0] * self.n

    def add(self, sound, at_seconds, g=1.0, pan=0.0):
        """pan -1 (left) .. 1 (right), equal power."""
        a = (pan + 1.0) * math.pi / 4.0
        gl, gr = g * math.cos(a), g * math.sin(a)
        start = s.samples(at_seconds) if at_seconds else 0
        n = self.n
        left, right = self.left, self.right
        for i, v in enumerate(sound):
            j = (start + i) % n
            left[j] += gl * v
            right[j] += gr * v

    def whole_cycles(self, freq):
        """The nearest frequency that fits a whole number of cycles into the loop."""
        return round(freq * self.seconds) / self.seconds


def music_box(freq):
    """A music-box tine: the fundamental rings, a high inharmonic partial pings and dies fast."""
    body = s.partials(2.6, freq, [(1, 1.0, 0.9), (2.0, 0.12, 0.4), (5.4, 0.18, 0.08), (8.9, 0.05, 0.03)])
    click = s.decay(s.biquad(s.noise(0.006, int(freq)), "highpass", 6000.0), 0.001, 0.0002)
    return s.mix(s.decay(body, 0.9, 0.002), (click, 0, 0.05))


def celesta(freq):
    """A celesta bar: round and bell-like, with a touch of its octave."""
    body = s.partials(2.2, freq, [(1, 1.0, 0.7), (2.0, 0.3, 0.35), (3.0, 0.08, 0.15), (4.0, 0.08, 0.1)])
    return s.decay(body, 0.7, 0.003)


def string_chord(notes, seconds, seed_detune=0.004):
    """Low strings: a pair of slightly detuned saws per note, darkened, swelling in and out slowly. Returns the
    (left, right) voices, each detuned its own way for width."""
    length = seconds + 1.6
    left = [0.0] * s.samples(length)
    right = [0.0] * s.samples(length)
    for k, name in enumerate(notes):
        f = s.note(name)
        for side, det, vib in ((left, 1.0 - seed_detune, 4.6 + 0.3 * k), (right, 1.0 + seed_detune, 5.1 - 0.2 * k)):
            v = s.tone(length, f * det, "saw", vibrato=(vib, 0.06))
            for i, x in enumerate(v):
                side[i] += x / len(notes)
    shape = [(0, 0), (0.9, 1.0), (seconds, 0.85), (length, 0)]
    left = s.envelope(s.biquad(s.biquad(left, "lowpass", 900.0), "lowpass", 1400.0), shape)
    right = s.envelope(s.biquad(s.biquad(right, "lowpass", 900.0), "lowpass", 1400.0), shape)
    return left, right


def drone(loop, freqs, level, swell_cycles=3):
    """Sines at whole-cycle frequencies under a slow swell that also fits the loop whole."""
    freqs = [loop.whole_cycles(f) for f in freqs]
    n = loop.n
    for i in range(n):
        t = i / s.RATE
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * swell_cycles * i / n)
        v = sum(math.sin(2 * math.pi * f * t) / (k + 1) for k, f in enumerate(freqs))
        loop.left[i] += level * swell * v
        loop.right[i] += level * swell * v


def finish(loop, mp3_path, stereo=True, reverb=("55", "60", "80")):
    """Reverb over two copies, keep the second, level it and encode. Returns the loop's length in seconds."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        done = os.path.join(tmp, "done.wav")
        if stereo:
            s.write_wav(raw, (loop.left * 2, loop.right * 2))
        else:
            s.write_wav(raw, [(a + b) * 0.5 for a, b in zip(loop.left, loop.right)] * 2)
        s.sox([raw, done, "highpass", "25", "reverb", reverb[0], reverb[1], reverb[2], "100", "20", "-3",
               "trim", "%ds" % loop.n, "gain", "-n", str(s.PEAK_DB)])
        report_seam(done, os.path.basename(mp3_path))
        s.encode_mp3(done, mp3_path, 2)
        _, rate, frames = s.wav_info(done)
    return frames / rate


def report_seam(wav_path, name):
    """The jump from the last sample to the first must be no bigger than the usual step between neighbours."""
    chans = s.read_wav(wav_path)
    for c, data in enumerate(chans):
        steps = sorted(abs(b - a) for a, b in zip(data[:-1:97], data[1::97]))
        typical = steps[int(len(steps) * 0.99)]
        seam = abs(data[0] - data[-1])
        print("%s ch%d: first %+.4f last %+.4f seam step %.4f (99%% of steps <= %.4f)" % (name, c, data[0], data[-1], seam, typical))
        if seam > typical:
            sys.exit("%s: the loop point jumps" % name)


def place_melody(loop, beat, bars, voice, level, pan_swing):
    for bar, events in enumerate(bars):
        for k, (at, name) in enumerate(events):
            pan = pan_swing if k % 2 else -pan_swing
            loop.add(voice(s.note(name)), (bar * 4 + at) * beat, level, pan)


def ambience1():
    loop = Loop(LENGTHS["ambience1"])
    beat = loop.seconds / (12 * 4)
    melody = [
        [(0, "E5"), (1, "A5"), (2, "C6"), (3, "B5")],
        [(0, "A5"), (1.5, "F5"), (2, "A5"), (3, "C6")],
        [(0, "D6"), (1, "C6"), (2, "A5"), (3, "F5")],
        [(0, "E5"), (1, "G#5"), (2, "B5"), (3, "G#5")],
        [(0, "A5"), (1, "C6"), (2, "E6"), (2.5, "D6"), (3, "C6")],
        [(0, "C6"), (1, "A5"), (2, "F5"), (3, "A5")],
        [(0, "B5"), (1, "D6"), (2, "G5"), (3, "B5")],
        [(0, "G#5"), (1, "B5"), (2, "E5")],
        [(0, "F5"), (1, "A5"), (2, "C6"), (3, "A5")],
        [(0, "D5"), (1, "F5"), (2, "A5"), (3, "D6")],
        [(0, "E5"), (1, "A5"), (2, "B5"), (3, "A5")],
        [(0, "G#5"), (1, "B5"), (2, "E5"), (3, "B4")],
    ]
    place_melody(loop, beat, melody, music_box, 0.32, 0.35)
    # A low music-box bass on each bar's first beat.
    roots = ["A3", "F3", "D3", "E3", "A3", "F3", "G3", "E3", "F3", "D3", "E3", "E3"]
    for bar, name in enumerate(roots):
        loop.add(music_box(s.note(name)), bar * 4 * beat, 0.22, 0.0)
    chords = [
        ["A2", "E3", "C4"], ["F2", "C3", "A3"], ["D3", "F3", "A3"], ["E2", "B2", "G#3"],
        ["A2", "E3", "C4"], ["F2", "C3", "A3"], ["G2", "D3", "B3"], ["E2", "B2", "G#3"],
        ["F2", "C3", "A3"], ["D3", "F3", "A3"], ["E2", "A2", "B3"], ["E2", "B2", "G#3"],
    ]
    for bar, notes in enumerate(chords):
        left, right = string_chord(notes, 4 * beat)
        loop.add(left, bar * 4 * beat, 0.38, -0.6)
        loop.add(right, bar * 4 * beat, 0.38, 0.6)
    drone(loop, [55.0, 82.5], 0.12)
    return finish(loop, os.path.join(OUT, "ambience1.mp3"))


def ambience2():
    loop = Loop(LENGTHS["ambience2"])
    beat = loop.seconds / (8 * 4)
    melody = [
        [(0, "D5"), (1, "F5"), (2, "A5"), (3, "G5")],
        [(0, "F5"), (1, "D5"), (2, "Bb4"), (3, "D5")],
        [(0, "G5"), (1, "Bb5"), (2, "A5"), (3, "G5")],
        [(0, "E5"), (1, "C#5"), (2, "A4")],
        [(0, "A5"), (1, "F5"), (2, "D6"), (3, "C6")],
        [(0, "Bb5"), (1, "F5"), (2, "D5"), (3, "F5")],
        [(0, "G5"), (1, "E5"), (2, "Bb4"), (3, "E5")],
        [(0, "C#5"), (1, "E5"), (2, "A4"), (3, "C#5")],
    ]
    place_melody(loop, beat, melody, celesta, 0.35, 0.0)
    roots = ["D3", "Bb2", "G2", "A2", "D3", "Bb2", "G2", "A2"]
    for bar, name in enumerate(roots):
        loop.add(celesta(s.note(name)), bar * 4 * beat, 0.3, 0.0)
        loop.add(celesta(s.note(name) * 1.5), (bar * 4 + 2) * beat, 0.16, 0.0)
    drone(loop, [s.note("D2"), s.note("D2") * 1.5, s.note("D3")], 0.16, swell_cycles=4)
    return finish(loop, os.path.join(OUT, "ambience2.mp3"), stereo=False, reverb=("60", "50", "90"))


def loop_lengths():
    """Lengths of the loops in seconds, as made (the MP3s decode to exactly these)."""
    return dict(LENGTHS)


def main():
    print("ambience1: %.2f s" % ambience1())
    print("ambience2: %.2f s" % ambience2())


if __name__ == "__main__":
    main()
