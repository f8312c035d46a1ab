#!/usr/bin/env python3
"""Makes every sound effect of the game: assets/sndfx/<stem>.mp3, and the list tools/sound/clips.txt.

Each recipe draws its sound with the kit in synth.py and names the sox effects that finish it. Board events stay
short and dry; the big moments (specials, the keyhole, the end of a level) get a little reverb. The five match
sounds climb an A minor pentatonic, so a cascade rises like a tune.

    python3 tools/sound/sfx.py
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import music  # noqa: E402
import synth as s  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sndfx")
LIST = os.path.join(ROOT, "tools", "sound", "clips.txt")

RECIPES = []  # (stem, what it marks, function)


def clip(stem, marks):
    def register(fn):
        RECIPES.append((stem, marks, fn))
        return fn

    return register


def verb(sound, reverberance=40, tail=0.5, damping=50, room=60, wet_db=-4):
    """A little room for the big moments: padding for the tail, reverb, and a fade so the tail ends in silence."""
    total = len(sound) / s.RATE + tail
    return [
        "pad", "0", "%.3f" % tail,
        "reverb", str(reverberance), str(damping), str(room), "100", "0", str(wet_db),
        "fade", "q", "0", "%.3f" % total, "%.3f" % min(tail, total / 2),
    ]


def tidy(sound, fade=0.01):
    """Every dry clip ends on a short fade, so it never stops on a click."""
    return s.fade_out(sound, fade)


# ------------------------------------------------------------------ menus and panels


@clip("select", "a button is released: a soft wooden tock with a tiny tick on top")
def _select():
    body = s.decay(s.partials(0.09, 620.0, [(1, 1.0, 0.02), (2.76, 0.4, 0.01), (5.4, 0.2, 0.005)]), 0.03, 0.001)
    tick = s.decay(s.biquad(s.noise(0.02, 11), "highpass", 4000.0), 0.004, 0.0005)
    return tidy(s.mix(body, (tick, 0.0, 0.35))), []


@clip("plank", "a panel slides in: a wooden board scrapes in and knocks into place")
def _plank():
    slide = s.envelope(s.biquad(s.noise(0.28, 21), "bandpass", (500.0, 900.0), 2.0), [(0, 0), (0.05, 0.5), (0.26, 0.7), (0.28, 0)])
    knock = s.decay(s.partials(0.3, 180.0, [(1, 1.0, 0.08), (2.3, 0.5, 0.04), (3.9, 0.3, 0.02)]), 0.07)
    thud = s.decay(s.biquad(s.noise(0.15, 22), "lowpass", 400.0), 0.03)
    return tidy(s.mix((slide, 0, 0.5), (knock, 0.26, 1.0), (thud, 0.26, 0.8))), []


@clip("gameover", "the level is lost: a slow sinking minor phrase on a hollow organ")
def _gameover():
    notes = [("E4", 0.0, 0.5), ("D#4", 0.45, 0.5), ("D4", 0.9, 0.5), ("C#4", 1.35, 1.2)]
    layers = []
    for name, at, length in notes:
        f = s.note(name)
        voice = s.mix(s.tone(length, f, "triangle", vibrato=(5.0, 0.12)), (s.tone(length, f / 2, "sine"), 0, 0.6))
        if name == "C#4":  # the last note sags like a sigh
            voice = s.mix(s.tone(length, (f, f * 0.94), "triangle", vibrato=(4.0, 0.2)), (s.tone(length, f / 2, "sine"), 0, 0.6))
        voice = s.envelope(voice, [(0, 0), (0.04, 1), (length - 0.12, 0.8), (length, 0)])
        layers.append((voice, at, 1.0))
    return s.mix(*layers), ["lowpass", "2500"] + verb(s.mix(*layers), 45, 0.7)


@clip("bonus", "a reshuffle begins: a rising glittery sweep of quick harp notes")
def _bonus():
    scale = ["A4", "C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6"]
    layers = []
    for i, name in enumerate(scale):
        n = s.decay(s.pluck(0.4, s.note(name), 300 + i, 0.995, 0.8), 0.12)
        layers.append((n, i * 0.045, 0.7 + 0.03 * i))
    snd = s.mix(*layers)
    return snd, verb(snd, 35, 0.4)


@clip("coin", "each bonus line of the tally: a bright two-step coin ding")
def _coin():
    bell = [(1, 1.0, 0.18), (2.0, 0.3, 0.08), (3.0, 0.15, 0.05)]
    a = s.decay(s.partials(0.08, s.note("B5"), bell), 0.2, 0.001)
    b = s.decay(s.partials(0.3, s.note("E6"), bell), 0.1, 0.001)
    return tidy(s.concat(a, b), 0.03), []


@clip("chaching", "the score roller stops: a cash register's bell, drawer and coins")
def _chaching():
    ding = s.fm(0.8, 2100.0, 1.41, 2.0, 0.1, 0.25)
    clunk = s.decay(s.mix(s.biquad(s.noise(0.12, 31), "lowpass", 900.0), (s.tone(0.12, 120.0), 0, 0.8)), 0.03)
    drawer = s.envelope(s.biquad(s.noise(0.2, 32), "bandpass", (1200.0, 700.0), 1.5), [(0, 0), (0.02, 0.6), (0.18, 0.4), (0.2, 0)])
    coins = []
    rng = random.Random(33)
    for k in range(6):
        f = 3000.0 + 1500.0 * rng.random()
        coins.append((s.fm(0.15, f, 1.73, 1.2, 0.03, 0.04), 0.3 + 0.05 * k + 0.02 * rng.random(), 0.25))
    snd = s.mix((clunk, 0, 0.8), (drawer, 0.04, 0.5), (ding, 0.12, 0.9), *coins)
    return tidy(snd, 0.15), verb(snd, 20, 0.2, wet_db=-8)


# ------------------------------------------------------------------ level start and end


@clip("levelintro", "play begins: a low drone swells under a rising minor music-box figure")
def _levelintro():
    drone = s.envelope(s.mix(s.tone(1.9, 55.0, "saw"), (s.tone(1.9, 82.5, "saw"), 0, 0.6)), [(0, 0), (0.5, 0.5), (1.5, 0.4), (1.9, 0)])
    drone = s.biquad(drone, "lowpass", (300.0, 900.0))
    layers = [(drone, 0, 0.5)]
    for i, name in enumerate(["A4", "C5", "E5", "A5", "B5", "C6"]):
        box = s.partials(1.2, s.note(name), [(1, 1.0, 0.5), (4.0, 0.25, 0.08), (8.9, 0.08, 0.03)])
        layers.append((s.decay(box, 0.5), 0.15 + i * 0.17, 0.6))
    snd = s.mix(*layers)
    return snd, verb(snd, 50, 0.8)


@clip("endlevel", "the level is completed: a spooky fanfare that turns from minor to major on a bell")
def _endlevel():
    layers = []
    seq = [("A4", 0.0), ("C5", 0.14), ("E5", 0.28), ("A5", 0.42)]
    for name, at in seq:
        n = s.decay(s.partials(0.6, s.note(name), [(1, 1.0, 0.3), (2, 0.3, 0.15), (3, 0.2, 0.08)]), 0.25)
        layers.append((n, at, 0.7))
    chord = ["A3", "E4", "A4", "C#5", "E5"]
    for k, name in enumerate(chord):
        f = s.note(name)
        v = s.mix(s.tone(1.6, f, "saw", vibrato=(5.0, 0.08)), (s.tone(1.6, f * 1.003, "saw"), 0, 0.7))
        v = s.envelope(s.biquad(v, "lowpass", 2200.0), [(0, 0), (0.05, 1), (1.0, 0.7), (1.6, 0)])
        layers.append((v, 0.6, 0.22))
    layers.append((s.fm(2.0, s.note("A5"), 1.4, 3.0, 0.3, 0.7), 0.6, 0.6))
    snd = s.mix(*layers)
    return snd, verb(snd, 55, 0.9)


@clip("bell", "the title logo fades in: one deep church bell tolling far off")
def _bell():
    f = 196.0
    strike = s.mix(
        s.fm(3.0, f, 1.4, 4.0, 0.6, 1.1),
        (s.partials(3.0, f, [(0.5, 0.5, 1.6), (1.0, 0.7, 1.2), (1.19, 0.35, 0.9), (2.0, 0.3, 0.6), (2.51, 0.2, 0.4), (3.01, 0.12, 0.3)]), 0, 0.8),
    )
    snd = s.fade_out(strike, 0.6)
    return snd, verb(snd, 60, 0.8, room=90)


@clip("checked", "a goal box gets its check mark: two quick rising chimes")
def _checked():
    chime = [(1, 1.0, 0.15), (3.0, 0.2, 0.04)]
    a = s.decay(s.partials(0.1, s.note("E6"), chime), 0.1, 0.001)
    b = s.decay(s.partials(0.3, s.note("A6"), chime), 0.12, 0.001)
    return tidy(s.concat(a, b), 0.05), []


@clip("timebeat", "few moves or seconds left: a single low drum beat, like a heart under the floor")
def _timebeat():
    body = s.decay(s.tone(0.28, (110.0, 55.0)), 0.09, 0.002)
    skin = s.decay(s.biquad(s.noise(0.05, 41), "lowpass", 1500.0), 0.01)
    return tidy(s.mix(body, (skin, 0, 0.3))), []


@clip("heartbeat", "a dynamite ticks its last ten seconds: a lub-dub heartbeat")
def _heartbeat():
    def thump(f):
        return s.decay(s.biquad(s.tone(0.18, (f, f * 0.6)), "lowpass", 200.0), 0.05, 0.004)

    return tidy(s.mix((thump(70.0), 0, 1.0), (thump(60.0), 0.2, 0.7)), 0.05), []


# ------------------------------------------------------------------ moving and matching pieces


@clip("swap", "two pieces start to swap: a quick airy whoosh")
def _swap():
    w = s.biquad(s.noise(0.22, 51), "bandpass", (500.0, 2400.0), 1.2)
    w = s.envelope(w, [(0, 0), (0.09, 1.0), (0.22, 0)])
    return w, []


def _match_note(name, seed):
    """Matches sound like struck glass marimba bars: a bright fundamental, its octave and a short tick."""
    f = s.note(name)
    bar = s.partials(0.32, f, [(1, 1.0, 0.12), (2.0, 0.4, 0.06), (4.0, 0.2, 0.03), (9.2, 0.05, 0.01)])
    tick = s.decay(s.biquad(s.noise(0.01, seed), "highpass", 5000.0), 0.002, 0.0005)
    return tidy(s.mix(s.decay(bar, 0.14, 0.001), (tick, 0, 0.2)), 0.04)


@clip("match", "matched candies go (first pass): a marimba note, E5")
def _match1():
    return _match_note("E5", 61), []


@clip("match2", "matched candies go (second cascade pass): one step higher, G5")
def _match2():
    return _match_note("G5", 62), []


@clip("match3", "matched candies go (third pass): A5")
def _match3():
    return _match_note("A5", 63), []


@clip("match4", "matched candies go (fourth pass): C6")
def _match4():
    return _match_note("C6", 64), []


@clip("match5", "matched candies go (fifth pass on): the top of the climb, E6 with its fifth")
def _match5():
    return s.mix(_match_note("E6", 65), (_match_note("B6", 66), 0.0, 0.35)), []


@clip("drop", "new pieces fall in a refill: a soft wooden plop")
def _drop():
    body = s.decay(s.tone(0.12, (420.0, 260.0)), 0.03, 0.001)
    return tidy(body), []


@clip("jelly", "a dark-pulp layer goes: a wet squelch")
def _jelly():
    src = s.mix(s.noise(0.3, 71), (s.tone(0.3, (240.0, 90.0), "saw"), 0, 0.5))
    sq = s.biquad(src, "bandpass", lambda t, d: 900.0 * math.exp(-5 * t) + 150.0 + 120.0 * math.sin(2 * math.pi * 22 * t), 4.0)
    sq = s.envelope(sq, [(0, 0), (0.015, 1), (0.1, 0.7), (0.3, 0)])
    return tidy(sq), []


@clip("pop", "an eye ball leaves from a candy: a small bubbly pop")
def _pop():
    body = s.decay(s.tone(0.09, (900.0, 300.0)), 0.02, 0.0005)
    click = s.decay(s.noise(0.006, 81), 0.001, 0.0002)
    return tidy(s.mix(body, (click, 0, 0.4)), 0.01), []


@clip("rose", "an eye ball leaves the board: a rising breathy whistle")
def _rose():
    w = s.mix(s.tone(0.35, (600.0, 1500.0), vibrato=(9.0, 0.2)), (s.biquad(s.noise(0.35, 82), "bandpass", (600.0, 1500.0), 8.0), 0, 1.5))
    w = s.envelope(w, [(0, 0), (0.05, 1), (0.25, 0.7), (0.35, 0)])
    return w, []


@clip("eggup", "an egg rises to its goal box: a rounded bloop gliding upwards")
def _eggup():
    b = s.tone(0.32, (220.0, 880.0), "triangle")
    b = s.envelope(s.biquad(b, "lowpass", 1800.0), [(0, 0), (0.02, 1), (0.25, 0.6), (0.32, 0)])
    return b, []


@clip("ghost1", "a ghost floats up from a removed candy: a wavering 'ooo' that rises and fades")
def _ghost1():
    g = s.tone(1.1, (330.0, 520.0), "sine", vibrato=(6.0, 0.35))
    g = s.mix(g, (s.tone(1.1, (331.5, 523.0), "triangle", vibrato=(5.5, 0.3)), 0, 0.3))
    g = s.envelope(g, [(0, 0), (0.25, 1), (0.8, 0.6), (1.1, 0)])
    return g, verb(g, 60, 0.6)


@clip("ghost2", "a ghost floats up (second take): an 'ooo-eee' that swoops down then up")
def _ghost2():
    g = s.tone(1.1, lambda t, d: 440.0 * (1.0 - 0.25 * math.sin(math.pi * t / d)) * (1 + 0.3 * t), "sine", vibrato=(7.0, 0.3))
    g = s.envelope(g, [(0, 0), (0.2, 1), (0.85, 0.6), (1.1, 0)])
    return g, verb(g, 60, 0.6)


# ------------------------------------------------------------------ specials


@clip("newpowerup", "a match forms a special piece: three sparkling chimes and a shimmer")
def _newpowerup():
    layers = []
    for i, name in enumerate(["E6", "A6", "E7"]):
        layers.append((s.fm(0.5, s.note(name), 2.0, 1.5, 0.05, 0.18), i * 0.07, 0.8))
    shimmer = s.envelope(s.biquad(s.noise(0.45, 91), "highpass", 6000.0), [(0, 0), (0.1, 0.3), (0.45, 0)])
    snd = s.mix(*layers, (shimmer, 0.05, 0.6))
    return snd, verb(snd, 40, 0.4)


@clip("wrapper", "a wrapped candy fires or a dynamite goes off: a punchy boom with a crackle")
def _wrapper():
    boom = s.decay(s.tone(0.6, (160.0, 40.0)), 0.15, 0.002)
    burst = s.decay(s.biquad(s.noise(0.5, 101), "lowpass", (4000.0, 600.0)), 0.09, 0.001)
    crack = s.crackle(0.4, 102, 60.0, amp=0.4)
    snd = s.clip_soft(s.mix((boom, 0, 1.0), (burst, 0, 0.8), (crack, 0.03, 0.5)), 1.8)
    return snd, verb(snd, 35, 0.4)


@clip("flush", "a special piece is removed: a bright zap that sweeps across the board")
def _flush():
    z = s.mix(s.tone(0.45, (300.0, 2400.0), "saw"), (s.biquad(s.noise(0.45, 111), "bandpass", (800.0, 5000.0), 1.5), 0, 0.8))
    z = s.biquad(z, "lowpass", 6000.0)
    z = s.envelope(z, [(0, 0), (0.01, 1), (0.3, 0.6), (0.45, 0)])
    return z, verb(z, 30, 0.3)


@clip("vacuum", "a combination with a Dracula piece fires: a deep suction that pulls everything in")
def _vacuum():
    air = s.biquad(s.noise(1.0, 121), "bandpass", (300.0, 3000.0), 1.0)
    hum = s.tone(1.0, (70.0, 260.0), "saw")
    snd = s.mix((air, 0, 1.0), (s.biquad(hum, "lowpass", 800.0), 0, 0.4))
    snd = s.envelope(snd, [(0, 0), (0.6, 1.0), (0.9, 0.8), (1.0, 0)])
    return snd, verb(snd, 40, 0.3)


def _zap(seconds, seed, base, high=False):
    """Lightning: a buzzing arc that stutters, with crackles on top."""
    rng = random.Random(seed)
    buzz = s.tone(seconds, lambda t, d: base * (1 + 0.5 * math.sin(2 * math.pi * 13 * t)), "saw")
    gate = []
    n = s.samples(seconds)
    level = 1.0
    for i in range(n):
        if i % 441 == 0:
            level = 0.25 + 0.75 * rng.random()
        gate.append(level)
    arc = [a * g for a, g in zip(buzz, gate)]
    fizz = s.biquad(s.noise(seconds, seed + 1), "highpass", 3000.0 if high else 1800.0)
    snd = s.mix((s.clip_soft(arc, 3.0), 0, 0.6), (fizz, 0, 0.35), (s.crackle(seconds, seed + 2, 90.0), 0, 0.6))
    return s.envelope(snd, [(0, 0), (0.005, 1), (seconds * 0.7, 0.7), (seconds, 0)])


@clip("tesla", "a Dracula piece sends its lightning: a crackling electric arc")
def _tesla():
    z = _zap(0.8, 131, 90.0)
    return z, verb(z, 25, 0.25)


@clip("tesla2", "the orb lightning jumps to the next orb: a short sharp zap")
def _tesla2():
    return _zap(0.3, 141, 180.0, high=True), []


@clip("staticoff", "the orb settles on its new cell: the electric fizz dies away")
def _staticoff():
    fizz = s.biquad(s.noise(0.45, 151), "bandpass", (4000.0, 800.0), 1.5)
    hum = s.tone(0.45, (240.0, 60.0), "saw")
    snd = s.mix((fizz, 0, 0.7), (s.biquad(hum, "lowpass", 1200.0), 0, 0.4), (s.crackle(0.3, 152, 50.0), 0, 0.5))
    return s.envelope(snd, [(0, 0.9), (0.45, 0)]), []


# ------------------------------------------------------------------ obstacles


@clip("brick", "a crate next to a match is hit: wood cracks and bricks clatter down")
def _brick():
    crack = s.decay(s.biquad(s.noise(0.1, 161), "bandpass", 1200.0, 1.0), 0.02, 0.0005)
    knock = s.decay(s.partials(0.2, 150.0, [(1, 1.0, 0.06), (2.4, 0.6, 0.03), (4.1, 0.3, 0.02)]), 0.05)
    layers = [(crack, 0, 1.0), (knock, 0, 0.8)]
    rng = random.Random(162)
    for k in range(5):
        f = 500.0 + 700.0 * rng.random()
        bit = s.decay(s.partials(0.08, f, [(1, 1.0, 0.02), (2.7, 0.5, 0.01)]), 0.015, 0.0005)
        layers.append((bit, 0.08 + 0.05 * k + 0.03 * rng.random(), 0.4))
    return tidy(s.mix(*layers)), []


@clip("drums", "a crate is hit (older board scenes): a tom with a snare rattle")
def _drums():
    tom = s.decay(s.tone(0.35, (140.0, 80.0)), 0.1, 0.001)
    snare = s.decay(s.biquad(s.noise(0.2, 171), "highpass", 1500.0), 0.05, 0.001)
    return tidy(s.mix((tom, 0, 1.0), (snare, 0, 0.5))), []


@clip("broom", "a pie next to a match is hit: a broom sweeps it off with a bristly swish")
def _broom():
    sw = s.biquad(s.noise(0.4, 181), "bandpass", (2500.0, 1200.0), 1.0)
    bristle = s.crackle(0.4, 182, 200.0, 0.002, 0.5)
    snd = s.mix((sw, 0, 1.0), (s.biquad(bristle, "highpass", 2000.0), 0, 0.6))
    return s.envelope(snd, [(0, 0), (0.12, 1), (0.4, 0)]), []


@clip("crushice", "a slime cell next to a match is hit: a slimy icy crunch")
def _crushice():
    crunch = s.biquad(s.crackle(0.25, 191, 220.0, 0.003), "highpass", 1500.0)
    squish = s.biquad(s.noise(0.25, 192), "bandpass", (1200.0, 300.0), 3.0)
    snd = s.mix((crunch, 0, 0.8), (squish, 0, 0.7))
    return s.envelope(snd, [(0, 0), (0.01, 1), (0.25, 0)]), []


@clip("netout2", "a net is freed: the rope snaps and twangs loose")
def _netout2():
    snap = s.decay(s.biquad(s.noise(0.03, 201), "highpass", 2000.0), 0.006, 0.0005)
    twang = s.decay(s.pluck(0.4, 196.0, 202, 0.993, 0.9), 0.15)
    twang = s.mix(twang, (s.decay(s.pluck(0.4, 293.7, 203, 0.993, 0.9), 0.12), 0.01, 0.5))
    return tidy(s.mix((snap, 0, 0.9), (twang, 0.005, 1.0)), 0.05), []


@clip("key", "a key turns in the keyhole: metal clicks of a lock's tumblers and a final clunk")
def _key():
    layers = []
    for k, at in enumerate([0.0, 0.09, 0.17, 0.24]):
        layers.append((s.fm(0.08, 2800.0 + 300.0 * k, 1.57, 2.0, 0.01, 0.015), at, 0.6))
    scrape = s.envelope(s.biquad(s.noise(0.28, 211), "bandpass", 3500.0, 3.0), [(0, 0), (0.05, 0.3), (0.28, 0)])
    clunk = s.decay(s.mix(s.fm(0.3, 900.0, 1.41, 3.0, 0.02, 0.06), (s.tone(0.3, (200.0, 120.0)), 0, 0.8)), 0.06, 0.001)
    snd = s.mix(*layers, (scrape, 0, 0.5), (clunk, 0.34, 1.0))
    return snd, verb(snd, 30, 0.3)


@clip("biteapple", "a pie-marked cell is bitten: a crunchy bite")
def _biteapple():
    layers = []
    for k, at in enumerate([0.0, 0.05, 0.11]):
        c = s.decay(s.biquad(s.crackle(0.09, 221 + k, 600.0, 0.002), "bandpass", 2500.0, 0.8), 0.03, 0.001)
        layers.append((c, at, 1.0 - 0.2 * k))
    return tidy(s.mix(*layers)), []


@clip("steam", "a dynamite is defused: a hiss of steam")
def _steam():
    h = s.biquad(s.noise(0.8, 231), "highpass", 3000.0)
    h = s.biquad(h, "lowpass", (9000.0, 5000.0))
    return s.envelope(h, [(0, 0), (0.04, 1), (0.3, 0.6), (0.8, 0)]), []


@clip("obstacle", "a mystery flask opens onto an obstacle: a glass clink and a puff")
def _obstacle():
    clink = s.fm(0.4, 2600.0, 2.41, 1.5, 0.03, 0.1)
    puff = s.envelope(s.biquad(s.noise(0.35, 241), "lowpass", 1500.0), [(0, 0), (0.03, 0.8), (0.35, 0)])
    snd = s.mix((clink, 0, 0.8), (puff, 0.05, 1.0))
    return snd, verb(snd, 25, 0.2)


@clip("crack", "a mystery flask opens onto an egg: an eggshell cracks")
def _crack():
    layers = []
    for k, at in enumerate([0.0, 0.06, 0.1]):
        layers.append((s.decay(s.biquad(s.noise(0.05, 251 + k), "bandpass", 3000.0 - 500 * k, 1.2), 0.01, 0.0005), at, 1.0))
    return tidy(s.mix(*layers)), []


# ------------------------------------------------------------------ creatures


def _wings(seconds, seed, rate_hz, pitch=900.0):
    """Leathery flaps: bursts of low-passed noise, one per wing beat."""
    air = s.biquad(s.noise(seconds, seed), "bandpass", pitch, 0.8)
    return s.tremolo(air, rate_hz, 1.0, "flap")


def _squeak(seconds, f0, f1, seed):
    sq = s.tone(seconds, (f0, f1), "sine", vibrato=(30.0, 0.6))
    return s.envelope(sq, [(0, 0), (0.01, 1), (seconds * 0.6, 0.8), (seconds, 0)])


@clip("swarm", "a bat takes its last hit and flies off: fast flutter and squeaks fading away")
def _swarm():
    w = s.envelope(_wings(0.8, 261, 16.0), [(0, 1), (0.8, 0)])
    snd = s.mix((w, 0, 1.0), (_squeak(0.08, 4200.0, 5200.0, 262), 0.05, 0.25), (_squeak(0.07, 4800.0, 4000.0, 263), 0.3, 0.18))
    return snd, []


@clip("winding", "a bat is hit and stays: a startled squeak and two flaps")
def _winding():
    w = s.envelope(_wings(0.3, 271, 10.0, 700.0), [(0, 1), (0.3, 0)])
    snd = s.mix((w, 0, 1.0), (_squeak(0.1, 3800.0, 5000.0, 272), 0, 0.3))
    return tidy(snd), []


@clip("batflap", "a bat of the title scene flies at the viewer: flapping that swells closer, with a screech")
def _batflap():
    w = s.envelope(_wings(0.9, 281, 9.0, 800.0), [(0, 0.2), (0.7, 1.0), (0.9, 0)])
    snd = s.mix((w, 0, 1.0), (_squeak(0.15, 3500.0, 5500.0, 282), 0.55, 0.3))
    return snd, []


@clip("parrotfly", "the owl is hit and flies up: a few big slow wing beats rising away")
def _parrotfly():
    w = s.envelope(_wings(1.0, 291, 4.5, 500.0), [(0, 1), (1.0, 0)])
    return s.biquad(w, "lowpass", 2000.0), []


def _hoot(seconds, f):
    src = s.tone(seconds, (f * 1.06, f), "sine", vibrato=(6.0, 0.1))
    breath = s.biquad(s.noise(seconds, int(f)), "bandpass", f, 6.0)
    return s.envelope(s.mix(src, (breath, 0, 0.5)), [(0, 0), (0.05, 1), (seconds * 0.7, 0.8), (seconds, 0)])


@clip("parrotin", "the owl lands: a soft hoo-hoo")
def _parrotin():
    snd = s.mix((_hoot(0.22, 400.0), 0, 0.8), (_hoot(0.4, 380.0), 0.3, 1.0))
    return snd, verb(snd, 30, 0.3)


def _cry(seconds, pitch, vowels, drive, vib=(6.0, 0.3)):
    """A cat's or wolf's cry: a buzzy source through gliding formants, driven for a rough edge."""
    src = s.tone(seconds, pitch, "pulse", vibrato=vib)
    cry = s.formants(src, vowels)
    return s.clip_soft(s.normalize(cry), drive)


def _lerp(a, b, x):
    return a + (b - a) * max(0.0, min(1.0, x))


@clip("meow", "a swap with a cat piece makes a match: a plaintive mee-ow")
def _meow():
    def pitch(t, d):
        x = t / d
        return 520.0 + 300.0 * math.sin(math.pi * min(1.0, x * 1.3)) - 120.0 * x

    def vowels(t, d):
        x = t / d  # "ee" opening to "ah" closing to "oo"
        f1 = _lerp(350.0, 900.0, x * 2.5) if x < 0.5 else _lerp(900.0, 450.0, (x - 0.5) * 2)
        f2 = _lerp(2300.0, 1300.0, x * 2.0) if x < 0.5 else _lerp(1300.0, 900.0, (x - 0.5) * 2)
        return [(f1, 5.0, 1.0), (f2, 7.0, 0.6), (3200.0, 8.0, 0.2)]

    m = _cry(0.6, pitch, vowels, 1.5)
    return s.envelope(m, [(0, 0), (0.04, 1), (0.45, 0.8), (0.6, 0)]), []


@clip("catscream", "a cat is delivered on a bottom cell: a cat's screeching yowl")
def _catscream():
    def pitch(t, d):
        x = t / d
        return 600.0 + 700.0 * math.sin(math.pi * min(1.0, x * 1.2))

    def vowels(t, d):
        x = t / d
        return [(_lerp(700.0, 1100.0, x * 2), 4.0, 1.0), (_lerp(1800.0, 1500.0, x), 5.0, 0.8), (3500.0, 6.0, 0.4)]

    c = _cry(0.85, pitch, vowels, 3.5, vib=(11.0, 0.8))
    hiss = s.biquad(s.noise(0.85, 301), "highpass", 3000.0)
    snd = s.envelope(s.mix((c, 0, 1.0), (hiss, 0, 0.12)), [(0, 0), (0.03, 1), (0.6, 0.9), (0.85, 0)])
    return snd, verb(snd, 25, 0.25)


@clip("howl", "a swap with a Dracula piece: a wolf's long howl in the distance")
def _howl():
    def pitch(t, d):
        x = t / d
        return 330.0 + 240.0 * min(1.0, x * 3.0) - 120.0 * max(0.0, x - 0.6) / 0.4

    def vowels(t, d):
        x = t / d  # "oo" opening to "ow"
        return [(_lerp(400.0, 700.0, x * 2), 6.0, 1.0), (_lerp(800.0, 1100.0, x * 2), 8.0, 0.4)]

    h = _cry(1.5, pitch, vowels, 1.2, vib=(5.0, 0.15))
    h = s.mix(h, (s.tone(1.5, pitch, "sine", vibrato=(5.0, 0.15)), 0, 0.5))
    h = s.envelope(h, [(0, 0), (0.25, 1), (1.1, 0.8), (1.5, 0)])
    return h, ["lowpass", "3000"] + verb(h, 60, 0.9, room=90)


@clip("snarl", "a Dracula piece is made: a low rumbling snarl")
def _snarl():
    rng = random.Random(311)
    base = s.tone(0.8, lambda t, d: 85.0 + 20.0 * math.sin(2 * math.pi * 3 * t), "saw")
    rough = []
    level = 1.0
    for i in range(len(base)):
        if i % 400 == 0:
            level = 0.4 + 0.6 * rng.random()
        rough.append(base[i] * level)

    def vowels(t, d):
        return [(_lerp(500.0, 700.0, t / d), 3.0, 1.0), (1200.0, 4.0, 0.5)]

    snd = s.clip_soft(s.normalize(s.formants(rough, vowels)), 2.5)
    snd = s.mix(snd, (s.biquad(s.noise(0.8, 312), "bandpass", 900.0, 2.0), 0, 0.15))
    return s.envelope(snd, [(0, 0), (0.06, 1), (0.6, 0.8), (0.8, 0)]), []


@clip("draculaout", "a Dracula piece is removed: a cape swoosh and a sinking low chord")
def _draculaout():
    swoosh = s.envelope(s.biquad(s.noise(0.5, 321), "bandpass", (2500.0, 400.0), 1.2), [(0, 0), (0.15, 1), (0.5, 0)])
    layers = [(swoosh, 0, 0.8)]
    for name in ["D3", "F3", "A3", "C#4"]:
        f = s.note(name)
        v = s.tone(1.0, (f, f * 0.89), "saw", vibrato=(5.0, 0.1))
        layers.append((s.envelope(s.biquad(v, "lowpass", 1200.0), [(0, 0), (0.1, 1), (1.0, 0)]), 0.1, 0.3))
    snd = s.mix(*layers)
    return snd, verb(snd, 50, 0.6)


@clip("hoho", "a Dracula piece is made (older board scenes): a deep villain's ho-ho")
def _hoho():
    layers = []
    for at, f in [(0.0, 110.0), (0.3, 98.0)]:
        def vowels(t, d):
            return [(500.0, 5.0, 1.0), (850.0, 6.0, 0.5)]  # "o"

        src = s.tone(0.25, (f * 1.1, f), "pulse", vibrato=(6.0, 0.2))
        o = s.formants(src, vowels)
        o = s.mix(o, (s.biquad(s.noise(0.25, int(f)), "bandpass", 1500.0, 2.0), 0, 0.1))
        layers.append((s.envelope(s.normalize(o), [(0, 0), (0.02, 1), (0.18, 0.7), (0.25, 0)]), at, 1.0))
    snd = s.mix(*layers)
    return snd, verb(snd, 40, 0.4)


# ------------------------------------------------------------------ pests and crawlers


@clip("scrape", "a pest's countdown runs out: a long rough claw scrape")
def _scrape():
    n = s.biquad(s.noise(0.5, 331), "bandpass", (1800.0, 1200.0), 2.5)
    n = s.tremolo(n, 38.0, 0.8)
    n = s.mix(n, (s.biquad(s.crackle(0.5, 332, 120.0), "highpass", 1500.0), 0, 0.4))
    return s.envelope(n, [(0, 0), (0.03, 1), (0.4, 0.8), (0.5, 0)]), []


@clip("scrapeturn", "a pest is hit and survives: a short scrape as it turns round")
def _scrapeturn():
    n = s.biquad(s.noise(0.25, 341), "bandpass", (1400.0, 2200.0), 2.5)
    n = s.tremolo(n, 45.0, 0.8)
    return s.envelope(n, [(0, 0), (0.02, 1), (0.25, 0)]), []


@clip("pestland", "a pest or a crawler lands on a cell: a soft thump and skittering legs")
def _pestland():
    thump = s.decay(s.tone(0.12, (180.0, 90.0)), 0.03, 0.001)
    legs = []
    for k in range(6):
        legs.append((s.decay(s.biquad(s.noise(0.015, 351 + k), "bandpass", 3500.0, 2.0), 0.003, 0.0003), 0.05 + 0.035 * k, 0.5))
    return tidy(s.mix((thump, 0, 1.0), *legs)), []


@clip("freeze", "a crawler's lightning freezes cells: an icy shimmer that crystallises")
def _freeze():
    layers = []
    rng = random.Random(361)
    for k in range(10):
        f = 2000.0 + 3000.0 * rng.random()
        layers.append((s.fm(0.3, f, 3.7, 1.0, 0.05, 0.08), 0.05 * k + 0.02 * rng.random(), 0.35))
    wind = s.envelope(s.biquad(s.noise(0.8, 362), "bandpass", (6000.0, 2500.0), 2.0), [(0, 0), (0.1, 0.6), (0.8, 0)])
    crackles = s.biquad(s.crackle(0.7, 363, 80.0), "highpass", 3000.0)
    snd = s.mix(*layers, (wind, 0, 0.6), (crackles, 0.1, 0.4))
    return snd, verb(snd, 45, 0.5)


@clip("fastfreeze", "the crawler settles after its freeze: a quick crackle of ice setting")
def _fastfreeze():
    crack = s.biquad(s.crackle(0.3, 371, 150.0, 0.002), "highpass", 2500.0)
    ting = s.fm(0.35, 3500.0, 2.9, 1.2, 0.03, 0.08)
    snd = s.mix((crack, 0, 0.8), (ting, 0.02, 0.4))
    return s.envelope(snd, [(0, 1), (0.35, 0)]), []


# ------------------------------------------------------------------ making the files


def write_list(lengths):
    lines = [
        "# Every sound effect clip the game loads from assets/sndfx/ (<stem>.mp3), what it marks, and its length.",
        "# Written by tools/sound/sfx.py from its recipes; the music loops come from tools/sound/music.py.",
        "# stem | marks | seconds",
    ]
    for stem, marks, _ in RECIPES:
        lines.append("%s | %s | %.2f" % (stem, marks, lengths[stem]))
    lines.append("ambience1 | the music loop: music box over low strings and a drone in A minor | %.2f" % lengths["ambience1"])
    lines.append("ambience2 | the lighter music loop for the limited device: celesta over a drone in D minor | %.2f" % lengths["ambience2"])
    with open(LIST, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    lengths = {}
    for stem, _, fn in RECIPES:
        sound, effects = fn()
        lengths[stem] = s.render(sound, os.path.join(OUT, stem + ".mp3"), ["highpass", "30"] + effects)
    lengths.update(music.loop_lengths())
    write_list(lengths)


if __name__ == "__main__":
    main()
