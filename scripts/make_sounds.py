#!/usr/bin/env python3
"""Writes the game's sound clips to assets/sounds/ (mono 16-bit PCM WAV, 44.1 kHz).

    python3 scripts/make_sounds.py [OUT_DIR]

Every clip is composed here from sines and seeded noise, so the same script
always writes the same bytes. Each clip starts and ends on a zero sample (the
edges are faded with a quarter sine squared, whose value and slope are both
zero at the end), and its level is set by a loudness meter of its own
(ITU-R BS.1770: K-weighting, 400 ms blocks):

  music          integrated loudness MUSIC_LUFS
  every effect   loudest 400 ms block at EFFECT_LUFS
  and no clip peaks above PEAK_CAP_DBFS.

The game sets each cue's level on top of these (docs/audio.md); the test
tests/game/feedback/sound_files_test.cpp measures the files again with
libebur128.
"""

import math
import os
import struct
import sys

import numpy as np

RATE = 44100
MUSIC_LUFS = -20.0
EFFECT_LUFS = -16.0
PEAK_CAP_DBFS = -3.0
TAU = 2 * math.pi


# ------------------------------------------------------------------ loudness

def _biquad(x, b, a):
    """Direct form I, in double precision (a[0] == 1)."""
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = b
    _, a1, a2 = a
    xs = x.tolist()
    out = [0.0] * len(xs)
    for i, v in enumerate(xs):
        r = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, r
        out[i] = r
    y[:] = out
    return y


def _k_weighting(rate):
    """The two stages of BS.1770's K filter designed for `rate` (as libebur128 does)."""
    f0, g, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (g / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf_b = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0)
    shelf_a = (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    hp_b = (1.0, -2.0, 1.0)
    hp_a = (1.0, 2 * (k * k - 1) / (1 + k / q + k * k), (1 - k / q + k * k) / (1 + k / q + k * k))
    return (shelf_b, shelf_a), (hp_b, hp_a)


def block_loudness(x):
    """Loudness of every 400 ms block (75 % overlap), LUFS; one block at least."""
    (sb, sa), (hb, ha) = _k_weighting(RATE)
    y = _biquad(_biquad(np.asarray(x, dtype=np.float64), sb, sa), hb, ha)
    block, step = int(0.4 * RATE), int(0.1 * RATE)
    if len(y) < block:
        y = np.concatenate([y, np.zeros(block - len(y))])
    sq = np.concatenate([[0.0], np.cumsum(y * y)])
    starts = np.arange(0, len(y) - block + 1, step)
    power = (sq[starts + block] - sq[starts]) / block
    return -0.691 + 10 * np.log10(np.maximum(power, 1e-20))


def integrated_lufs(x):
    lk = block_loudness(x)
    lk = lk[lk > -70]
    if len(lk) == 0:
        return -70.0
    rel = -0.691 + 10 * math.log10(np.mean(10 ** ((lk + 0.691) / 10))) - 10
    lk = lk[lk > rel]
    return -0.691 + 10 * math.log10(np.mean(10 ** ((lk + 0.691) / 10)))


def loudest_block_lufs(x):
    # Padded with silence both sides, so a short clip is heard in a whole block.
    pad = np.zeros(int(0.2 * RATE))
    return float(np.max(block_loudness(np.concatenate([pad, x, pad]))))


# ------------------------------------------------------------------ tools

def t_axis(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def rise(t, seconds):
    """0 to 1 over `seconds` as a quarter sine squared (value and slope zero at 0)."""
    s = np.sin(TAU / 4 * np.clip(t / seconds, 0, 1))
    return s * s


def edges(x, fade_in=0.002, fade_out=0.008):
    """Both ends faded to an exact zero sample."""
    n = len(x)
    t = np.arange(n) / RATE
    left = (n - 1 - np.arange(n)) / RATE
    y = x * rise(t, fade_in) * rise(left, fade_out)
    y[0] = 0.0
    y[-1] = 0.0
    return y


class Noise:
    """Seeded white noise in [-1, 1]."""

    def __init__(self, seed):
        self.rng = np.random.default_rng(seed)

    def white(self, n):
        return self.rng.uniform(-1, 1, n)


def one_pole(x, coeff):
    """A one-pole low pass; coeff may vary per sample (0 < c <= 1)."""
    c = np.broadcast_to(np.asarray(coeff, dtype=np.float64), x.shape).tolist()
    out = [0.0] * len(x)
    s = 0.0
    for i, v in enumerate(x.tolist()):
        s += (v - s) * c[i]
        out[i] = s
    return np.array(out)


def sweep(t, f_start, f_end, seconds, curve=1.0):
    """The phase of a tone gliding from f_start to f_end over `seconds`."""
    u = np.clip(t / seconds, 0, 1) ** curve
    f = f_start + (f_end - f_start) * u
    return TAU * np.cumsum(f) / RATE


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def pluck_into(buf, start, length, hz, gain, decay, harmonics=(1.0, 0.35, 0.12)):
    s0 = int(round(start * RATE))
    t = t_axis(length)
    t = t[: max(0, min(len(t), len(buf) - s0))]
    env = np.exp(-t * decay) * rise(t, 0.004) * np.minimum(1.0, (length - t) * 40.0)
    v = sum(h * np.sin(TAU * hz * (k + 1) * t) for k, h in enumerate(harmonics))
    buf[s0:s0 + len(t)] += gain * env * v


# ------------------------------------------------------------------ the clips

def music():
    # 100 bpm, four bars of I-V-vi-IV in C major; every note has died away
    # before the end, so the loop's seam is silent.
    beat = 0.6
    buf = np.zeros(int(round(beat * 16 * RATE)))
    chords = [(-9, -5, -2), (-2, 2, 5), (0, 3, 7), (-4, 0, 3)]
    bass = [-21, -14, -12, -16]
    melody = [3, 7, 10, 7, 5, 2, 5, 10, 7, 3, 0, 3, 0, 3, 7, 5]
    for bar in range(4):
        t0 = bar * 4 * beat
        c = bar % 4
        for b in range(4):
            pluck_into(buf, t0 + b * beat, beat * 0.95, note(bass[c]), 0.22, 5.0)
            for k in range(3):
                pluck_into(buf, t0 + b * beat + beat / 2, beat * 0.45, note(chords[c][k]), 0.06, 9.0)
            m = melody[bar * 4 + b]
            pluck_into(buf, t0 + b * beat, beat * 0.9, note(m + 12), 0.12, 4.0)
    return buf


def click():
    t = t_axis(0.06)
    return np.exp(-t * 90) * np.sin(TAU * 1800 * t)


def coin():
    buf = np.zeros(int(0.35 * RATE))
    pluck_into(buf, 0.0, 0.08, note(14), 0.45, 20.0, (1.0, 0.2))   # B5
    pluck_into(buf, 0.07, 0.28, note(19), 0.45, 10.0, (1.0, 0.2))  # E6
    return buf


def tally():
    t = t_axis(0.045)
    return np.exp(-t * 120) * (np.sin(TAU * 2600 * t) + 0.4 * np.sin(TAU * 3900 * t))


def spring_tension():
    # The pen drawn back over the two-second wind-up: a creak that rises in
    # pitch, with the ratchet's ticks speeding up.
    length = 1.9
    t = t_axis(length)
    n = Noise(11)
    phase = sweep(t, 70, 210, length, 1.5)
    creak = np.sign(np.sin(phase)) * 0.5 + np.sin(phase)
    creak = one_pole(creak, 0.25)
    ticks = np.zeros_like(t)
    tick_t = 0.0
    gap = 0.22
    while tick_t < length - 0.05:
        i = int(tick_t * RATE)
        tt = t_axis(0.02)
        seg = np.exp(-tt * 250) * n.white(len(tt))
        ticks[i:i + len(seg)] += seg[: len(ticks) - i]
        tick_t += gap
        gap = max(0.07, gap * 0.86)
    swell = 0.3 + 0.7 * rise(t, length * 0.9)
    return swell * (0.6 * creak + 0.8 * ticks)


def spring_release():
    # The spring let go: a twang gliding down with a wobble, over a burst of air.
    length = 0.7
    t = t_axis(length)
    n = Noise(12)
    wobble = 1 + 0.06 * np.sin(TAU * 18 * t)
    phase = sweep(t, 520, 140, 0.5, 0.6)
    twang = np.sin(phase * wobble) * np.exp(-t * 6)
    air = one_pole(n.white(len(t)), 0.35) * np.exp(-t * 9) * 1.5
    thump = np.sin(sweep(t, 120, 45, 0.2)) * np.exp(-t * 22)
    return 0.8 * twang + 0.6 * air + 0.9 * thump


def wind():
    # The rush of air while the pair rises: seeded noise through a low pass
    # that opens and closes in two gusts, over three seconds.
    length = 3.0
    t = t_axis(length)
    n = Noise(13)
    gust = 0.5 + 0.5 * np.sin(TAU * t / length * 2 - TAU / 4)
    cutoff = 0.02 + 0.10 * gust
    x = one_pole(one_pole(n.white(len(t)), cutoff), cutoff)
    return x * (0.35 + 0.65 * gust) * rise(t, 0.4) * rise(length - t, 0.6)


def pad():
    # A rebound pad: a springy boing rising in pitch.
    t = t_axis(0.45)
    wobble = np.sin(TAU * 11 * t) * 0.08
    phase = sweep(t, 180, 560, 0.3, 0.7)
    return np.sin(phase * (1 + wobble)) * np.exp(-t * 7)


def target():
    # A strike target: a bright metallic clang (inharmonic partials).
    t = t_axis(0.6)
    partials = [(620, 1.0, 7), (1587, 0.6, 9), (2411, 0.4, 12), (3320, 0.25, 16)]
    x = sum(g * np.sin(TAU * f * t) * np.exp(-t * d) for f, g, d in partials)
    n = Noise(14)
    hit = one_pole(n.white(len(t)), 0.6) * np.exp(-t * 60)
    return x + hit


def crate():
    # A crate breaking: a hollow knock and the crackle of splintering boards.
    length = 0.6
    t = t_axis(length)
    n = Noise(15)
    knock = np.sin(sweep(t, 180, 90, 0.1)) * np.exp(-t * 25)
    crackle = np.zeros_like(t)
    for k in range(9):
        start = 0.01 + 0.05 * k + 0.02 * n.rng.uniform()
        i = int(start * RATE)
        tt = t_axis(0.04)
        seg = n.white(len(tt)) * np.exp(-tt * 90) * (1 - k / 10)
        crackle[i:i + len(seg)] += seg[: len(crackle) - i]
    crackle = one_pole(crackle, 0.5)
    return 1.0 * knock + 0.9 * crackle


def cushion():
    # A cushion: a soft, muffled thump.
    t = t_axis(0.4)
    n = Noise(16)
    body = np.sin(sweep(t, 110, 60, 0.15)) * np.exp(-t * 14)
    puff = one_pole(one_pole(n.white(len(t)), 0.05), 0.05) * np.exp(-t * 10) * 4
    return body + puff


def bounce():
    # The pair meets the ground: a low thud (louder for a harder landing).
    t = t_axis(0.35)
    n = Noise(17)
    thud = np.sin(sweep(t, 95, 42, 0.12)) * np.exp(-t * 16)
    grit = one_pole(n.white(len(t)), 0.12) * np.exp(-t * 30) * 1.5
    return thud + grit


def splash():
    # The sea: a burst of water that opens and settles, then droplets.
    length = 1.1
    t = t_axis(length)
    n = Noise(18)
    cutoff = 0.05 + 0.4 * np.exp(-t * 5)
    body = one_pole(n.white(len(t)), cutoff)
    body *= np.exp(-t * 3.5) * rise(t, 0.02)
    drops = np.zeros_like(t)
    for k in range(10):
        start = 0.15 + 0.08 * k + 0.05 * n.rng.uniform()
        if start > length - 0.1:
            break
        i = int(start * RATE)
        tt = t_axis(0.05)
        f = 900 + 1400 * n.rng.uniform()
        seg = np.sin(sweep(tt, f, f * 1.6, 0.05)) * np.exp(-tt * 70) * 0.3
        drops[i:i + len(seg)] += seg[: len(drops) - i]
    return body + drops


def road():
    # The road changes: a rising shimmer of four notes.
    buf = np.zeros(int(0.9 * RATE))
    for k, semis in enumerate([3, 7, 10, 15]):
        pluck_into(buf, 0.07 * k, 0.9 - 0.07 * k - 0.01, note(semis + 12), 0.3, 5.0, (1.0, 0.5, 0.2))
    return buf


def purchase():
    # An upgrade bought: a register ring, a low note then a bright chord.
    buf = np.zeros(int(0.55 * RATE))
    pluck_into(buf, 0.0, 0.1, note(2), 0.4, 18.0)
    for semis in (10, 14, 17):
        pluck_into(buf, 0.08, 0.46, note(semis + 12), 0.25, 7.0, (1.0, 0.3))
    return buf


def combo():
    # One step of the combo (the game raises its pitch with the count).
    buf = np.zeros(int(0.3 * RATE))
    pluck_into(buf, 0.0, 0.29, note(3 + 12), 0.5, 10.0, (1.0, 0.45, 0.2, 0.1))
    return buf


CLIPS = [
    ("music", music, "music"),
    ("click", click, "effect"),
    ("coin", coin, "effect"),
    ("tally", tally, "effect"),
    ("spring_tension", spring_tension, "effect"),
    ("spring_release", spring_release, "effect"),
    ("wind", wind, "effect"),
    ("pad", pad, "effect"),
    ("target", target, "effect"),
    ("crate", crate, "effect"),
    ("cushion", cushion, "effect"),
    ("bounce", bounce, "effect"),
    ("splash", splash, "effect"),
    ("road", road, "effect"),
    ("purchase", purchase, "effect"),
    ("combo", combo, "effect"),
]


def levelled(x, kind):
    x = edges(np.asarray(x, dtype=np.float64))
    have = integrated_lufs(x) if kind == "music" else loudest_block_lufs(x)
    want = MUSIC_LUFS if kind == "music" else EFFECT_LUFS
    x = x * 10 ** ((want - have) / 20)
    cap = 10 ** (PEAK_CAP_DBFS / 20)
    peak = float(np.max(np.abs(x)))
    if peak > cap:
        x = x * (cap / peak)
    return x


def write_wav(path, x):
    pcm = np.round(np.clip(x, -1, 1) * 32767).astype("<i2")
    data = pcm.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make, kind in CLIPS:
        x = levelled(make(), kind)
        write_wav(os.path.join(out, name + ".wav"), x)
        level = integrated_lufs(x) if kind == "music" else loudest_block_lufs(x)
        peak = 20 * math.log10(max(1e-9, float(np.max(np.abs(x)))))
        print(f"{name:16s} {kind:6s} {len(x) / RATE:5.2f} s  {level:6.1f} LUFS  peak {peak:6.2f} dBFS")


if __name__ == "__main__":
    main()
