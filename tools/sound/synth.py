"""Small sound-making kit for the Wraithfall clip generators (Python standard library only).

Sounds are plain lists of floats at RATE samples per second, mono unless a pair of lists is given. The kit draws
tones, noise and plucks, shapes them with envelopes and filters, and hands the result to sox (effects, loudness)
and lame (MP3 with a gapless header, so a loop decodes to exactly the samples it was made of). Noise always comes
from a seeded generator, so every run writes the same files.
"""

import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 44100
TWO_PI = 2.0 * math.pi

# Every clip is levelled to PEAK_DB before encoding; where the MP3 still decodes above MAX_DECODED_DB (sharp
# transients overshoot), it is levelled lower and encoded again.
PEAK_DB = -1.5
MAX_DECODED_DB = -1.0
MAX_RMS_DB = -14.0

# Equal-tempered note names to frequencies, A4 = 440 Hz.
_NOTE_INDEX = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note(name):
    """'A4', 'C#5', 'Bb3' -> frequency in Hz."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    semis = _NOTE_INDEX[letter] + shift + (octave - 4) * 12
    return 440.0 * 2.0 ** (semis / 12.0)


def semitones(freq, steps):
    return freq * 2.0 ** (steps / 12.0)


def samples(seconds):
    return max(1, int(round(seconds * RATE)))


def silence(seconds):
    return [0.0] * samples(seconds)


# ---------------------------------------------------------------- sources


def _freq_at(freq, t, dur):
    """freq is a number, a (start, end) pair glided exponentially, or a function of (t, dur)."""
    if callable(freq):
        return freq(t, dur)
    if isinstance(freq, tuple):
        a, b = freq
        return a * (b / a) ** min(1.0, t / dur) if dur > 0 else a
    return freq


def tone(seconds, freq, wave_kind="sine", amp=1.0, vibrato=(0.0, 0.0), phase=0.0):
    """An oscillator. vibrato = (rate Hz, depth in semitones)."""
    n = samples(seconds)
    out = [0.0] * n
    ph = phase
    vib_rate, vib_depth = vibrato
    for i in range(n):
        t = i / RATE
        f = _freq_at(freq, t, seconds)
        if vib_depth:
            f *= 2.0 ** (vib_depth * math.sin(TWO_PI * vib_rate * t) / 12.0)
        ph += f / RATE
        ph -= math.floor(ph)
        if wave_kind == "sine":
            v = math.sin(TWO_PI * ph)
        elif wave_kind == "saw":
            v = 2.0 * ph - 1.0
        elif wave_kind == "square":
            v = 1.0 if ph < 0.5 else -1.0
        elif wave_kind == "triangle":
            v = 4.0 * ph - 1.0 if ph < 0.5 else 3.0 - 4.0 * ph
        elif wave_kind == "pulse":  # narrow pulse: a reedy, nasal source for voices and animals
            v = 1.0 if ph < 0.18 else -0.22
        else:
            raise ValueError(wave_kind)
        out[i] = amp * v
    return out


def partials(seconds, freq, parts):
    """Additive tone: parts is a list of (ratio, amplitude, decay seconds) partials, each decaying on its own."""
    n = samples(seconds)
    out = [0.0] * n
    for ratio, amp, decay in parts:
        f = freq * ratio
        if f >= RATE / 2:
            continue
        w = TWO_PI * f / RATE
        k = math.exp(-1.0 / (decay * RATE)) if decay else 1.0
        g = amp
        for i in range(n):
            out[i] += g * math.sin(w * i)
            g *= k
    return out


def fm(seconds, carrier, ratio, index, index_decay, amp_decay):
    """Two-operator FM: metallic bells, clinks and keys. The modulation index fades, so the tone mellows."""
    n = samples(seconds)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        c = _freq_at(carrier, t, seconds)
        idx = index * math.exp(-t / index_decay)
        out[i] = math.exp(-t / amp_decay) * math.sin(TWO_PI * c * t + idx * math.sin(TWO_PI * c * ratio * t))
    return out


def noise(seconds, seed, amp=1.0):
    rng = random.Random(seed)
    return [amp * (2.0 * rng.random() - 1.0) for _ in range(samples(seconds))]


def pluck(seconds, freq, seed, damping=0.996, brightness=0.5):
    """Karplus-Strong string: plucked rope, net twang, harp-like notes."""
    rng = random.Random(seed)
    period = max(2, int(round(RATE / freq)))
    buf = [2.0 * rng.random() - 1.0 for _ in range(period)]
    # A softer excitation for a duller pluck.
    for _ in range(int((1.0 - brightness) * 4)):
        buf = [(buf[i] + buf[i - 1]) * 0.5 for i in range(period)]
    n = samples(seconds)
    out = [0.0] * n
    idx = 0
    for i in range(n):
        nxt = (idx + 1) % period
        v = buf[idx]
        out[i] = v
        buf[idx] = damping * 0.5 * (v + buf[nxt])
        idx = nxt
    return out


def crackle(seconds, seed, rate_hz, click_len=0.004, amp=1.0):
    """Random short clicks: electricity, ice, bristles, debris."""
    rng = random.Random(seed)
    n = samples(seconds)
    out = [0.0] * n
    clen = samples(click_len)
    expected = rate_hz * seconds
    count = int(expected)
    for _ in range(count):
        at = rng.randrange(n)
        g = amp * (0.3 + 0.7 * rng.random())
        for j in range(clen):
            if at + j >= n:
                break
            out[at + j] += g * (2.0 * rng.random() - 1.0) * (1.0 - j / clen)
    return out


# ---------------------------------------------------------------- shaping


def envelope(sound, points):
    """Piecewise-linear gain through (time, gain) points; the last gain holds to the end."""
    out = list(sound)
    n = len(out)
    pts = [(int(round(t * RATE)), g) for t, g in points]
    for (i0, g0), (i1, g1) in zip(pts, pts[1:]):
        span = max(1, i1 - i0)
        for i in range(max(0, i0), min(n, i1)):
            out[i] *= g0 + (g1 - g0) * (i - i0) / span
    last_i, last_g = pts[-1]
    for i in range(max(0, last_i), n):
        out[i] *= last_g
    first_i, first_g = pts[0]
    for i in range(0, min(n, first_i)):
        out[i] *= first_g
    return out


def decay(sound, seconds, attack=0.002):
    """Percussive shape: a short linear attack, then an exponential fall with the given time constant."""
    a = samples(attack)
    out = list(sound)
    for i in range(len(out)):
        g = math.exp(-max(0, i - a) / (seconds * RATE))
        if i < a:
            g *= i / a
        out[i] *= g
    return out


def fade_out(sound, seconds):
    n = len(sound)
    k = samples(seconds)
    out = list(sound)
    for j in range(min(k, n)):
        x = j / k
        out[n - 1 - j] *= math.sin(0.5 * math.pi * x)
    return out


def fade_in(sound, seconds):
    k = samples(seconds)
    out = list(sound)
    for j in range(min(k, len(out))):
        out[j] *= math.sin(0.5 * math.pi * j / k)
    return out


def tremolo(sound, rate_hz, depth, shape="sine"):
    out = list(sound)
    for i in range(len(out)):
        ph = (rate_hz * i / RATE) % 1.0
        if shape == "sine":
            m = 0.5 + 0.5 * math.sin(TWO_PI * ph)
        else:  # "flap": a sharp stroke then a slow lift, like wings
            m = math.exp(-ph * 6.0)
        out[i] *= 1.0 - depth + depth * m
    return out


def gain(sound, g):
    return [g * v for v in sound]


def clip_soft(sound, drive):
    """tanh saturation for grit (growls, screams)."""
    return [math.tanh(drive * v) / math.tanh(drive) for v in sound]


def _biquad_coeffs(kind, f, q):
    f = min(max(f, 10.0), RATE * 0.45)
    w = TWO_PI * f / RATE
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * q)
    if kind == "lowpass":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
    elif kind == "highpass":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
    elif kind == "bandpass":
        b0, b1, b2 = alpha, 0.0, -alpha
    else:
        raise ValueError(kind)
    a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    return b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0


def biquad(sound, kind, freq, q=0.707):
    """RBJ filter; freq may glide like a tone's (a pair or a function of (t, dur)). Coefficients follow every
    32 samples, which is smooth enough for sweeps."""
    n = len(sound)
    dur = n / RATE
    out = [0.0] * n
    x1 = x2 = y1 = y2 = 0.0
    coeffs = None
    for i in range(n):
        if i % 32 == 0:
            coeffs = _biquad_coeffs(kind, _freq_at(freq, i / RATE, dur), q)
        b0, b1, b2, a1, a2 = coeffs
        x = sound[i]
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def formants(source, vowel_path):
    """Shapes a buzzy source into a vowel-like cry: vowel_path is a function of (t, dur) giving a list of
    (frequency, q, gain) formants. Used for the cats, the wolf and the owl."""
    n = len(source)
    dur = n / RATE
    first = vowel_path(0.0, dur)
    out = [0.0] * n
    for k in range(len(first)):

        def fk(t, d, k=k):
            return vowel_path(t, d)[k][0]

        q = first[k][1]
        band = biquad(source, "bandpass", fk, q)
        g = first[k][2]
        for i in range(n):
            if i % 64 == 0:
                g = vowel_path(i / RATE, dur)[k][2]
            out[i] += g * band[i]
    return out


# ---------------------------------------------------------------- arranging


def mix(*layers):
    """Each layer is (sound, start seconds, gain) or just a sound."""
    parts = []
    for layer in layers:
        if isinstance(layer, tuple):
            snd, start, g = layer if len(layer) == 3 else (layer[0], layer[1], 1.0)
        else:
            snd, start, g = layer, 0.0, 1.0
        parts.append((snd, samples(start) if start else 0, g))
    n = max(off + len(s) for s, off, _ in parts)
    out = [0.0] * n
    for s, off, g in parts:
        for i, v in enumerate(s):
            out[off + i] += g * v
    return out


def concat(*sounds):
    out = []
    for s in sounds:
        out.extend(s)
    return out


def peak(sound):
    return max((abs(v) for v in sound), default=0.0)


def normalize(sound, level=0.9):
    p = peak(sound)
    return [v * level / p for v in sound] if p > 0 else list(sound)


# ---------------------------------------------------------------- files


def write_wav(path, sound, rate=RATE):
    """Writes 16-bit PCM; a (left, right) pair makes a stereo file. The peak is set to half of full scale, which
    leaves room for filter and reverb overshoot before the final levelling."""
    stereo = isinstance(sound, tuple)
    chans = list(sound) if stereo else [sound]
    n = max(len(c) for c in chans)
    p = max(peak(c) for c in chans) or 1.0
    scale = 0.5 * 32767.0 / p
    frames = bytearray()
    pack = struct.Struct("<h").pack
    for i in range(n):
        for c in chans:
            v = c[i] if i < len(c) else 0.0
            frames += pack(int(round(max(-32767.0, min(32767.0, v * scale)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(chans))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def sox(args):
    """Runs sox in repeatable mode (-R: fixed dither and noise seeds)."""
    subprocess.run(["sox", "-R"] + list(args), check=True)


def decoded_peak(mp3_path):
    """The peak the MP3 decodes to, 0..1 (the encoder can overshoot the peak it was given)."""
    out = subprocess.run(["sox", "-R", mp3_path, "-n", "stat"], check=True, capture_output=True, text=True).stderr
    vals = {}
    for line in out.splitlines():
        if ":" in line:
            key, _, val = line.partition(":")
            vals[key.strip()] = val.strip()
    return max(abs(float(vals["Maximum amplitude"])), abs(float(vals["Minimum amplitude"])))


def encode_mp3(wav_path, mp3_path, vbr_quality=3):
    """lame writes the encoder delay and padding into its header, so libsndfile hands back exactly the samples
    of the WAV: loops stay seamless and short clips start on time."""
    os.makedirs(os.path.dirname(mp3_path), exist_ok=True)
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-V", str(vbr_quality), wav_path, mp3_path], check=True)


def render(sound, mp3_path, effects=(), vbr_quality=3, rate=RATE):
    """sound -> WAV -> sox effects, then levelled to PEAK_DB -> MP3. Returns the length in seconds (the MP3
    decodes to exactly that many samples)."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        done = os.path.join(tmp, "done.wav")
        write_wav(raw, sound, rate)
        level = PEAK_DB
        # Sustained tones levelled by their peak alone sound far louder than clicks and pops: hold them down to
        # MAX_RMS_DB, so no effect shouts over the rest.
        sox([raw, done] + list(effects) + ["gain", "-n", "%.2f" % level])
        chans = read_wav(done)
        rms = math.sqrt(sum(v * v for c in chans for v in c) / max(1, sum(len(c) for c in chans)))
        if rms > 0 and 20.0 * math.log10(rms) > MAX_RMS_DB:
            level -= 20.0 * math.log10(rms) - MAX_RMS_DB
        while True:
            sox([raw, done] + list(effects) + ["gain", "-n", "%.2f" % level])
            encode_mp3(done, mp3_path, vbr_quality)
            over = 20.0 * math.log10(decoded_peak(mp3_path)) - MAX_DECODED_DB
            if over <= 0:
                break
            level -= over + 0.2
        _, done_rate, frames = wav_info(done)
    return frames / done_rate


def wav_info(path):
    """(channels, rate, frames) of a WAV file."""
    with wave.open(path, "rb") as w:
        return w.getnchannels(), w.getframerate(), w.getnframes()


def read_wav(path):
    """Reads a 16-bit PCM WAV into one list of floats per channel."""
    with wave.open(path, "rb") as w:
        ch, n = w.getnchannels(), w.getnframes()
        data = w.readframes(n)
    vals = struct.unpack("<%dh" % (n * ch), data)
    return [[v / 32768.0 for v in vals[c::ch]] for c in range(ch)]
