#!/usr/bin/env python3
"""Synthesises the game's sound clips into data/sounds/*.wav.

Standard library only, deterministic (fixed seeds), and small on purpose:
8-bit mono PCM, 22050 Hz for effects and 11025 Hz for music. The spoken
clips (the fighters' names, the announcer) are scripts/gen_voices.py's:
this script leaves them alone.
Run from anywhere: python3 scripts/gen_sounds.py
"""
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "sounds")
FX_RATE = 22050
LO_RATE = 11025


def write(name, samples, rate):
    """Writes floats in -1..1 as unsigned 8-bit PCM, normalised to a safe peak."""
    peak = max(1e-6, max(abs(s) for s in samples))
    gain = 0.9 / peak if peak > 0.9 else 1.0
    data = bytes(max(0, min(255, int(round(128 + 127 * s * gain)))) for s in samples)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(data)
    return len(data) + 44


def env(i, n, attack=0.005, rate=FX_RATE, curve=3.0):
    """Fast attack, then a decay shaped by `curve` to silence at the end."""
    t = i / rate
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * (1.0 - i / n) ** curve


class Noise:
    def __init__(self, seed):
        self.r = random.Random(seed)

    def __call__(self):
        return self.r.uniform(-1.0, 1.0)


def lowpass(samples, cutoff, rate):
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / rate)
    y, out = 0.0, []
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def bandpass(samples, freq, q, rate):
    """RBJ biquad band-pass (constant peak gain)."""
    w0 = 2 * math.pi * freq / rate
    alpha = math.sin(w0) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w0), 1 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def hit(seconds, body_hz, noise_cut, seed, thump=1.0):
    """A strike: a falling sine thump under a filtered noise crack."""
    n = int(seconds * FX_RATE)
    noise = lowpass([Noise(seed)() for _ in range(n)], noise_cut, FX_RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / FX_RATE
        f = body_hz * (1.0 + 2.5 * math.exp(-t * 40))
        ph += 2 * math.pi * f / FX_RATE
        out.append(thump * math.sin(ph) * env(i, n, 0.001, curve=2.5) + 1.6 * noise[i] * env(i, n, 0.0005, curve=6))
    return out


def swept(seconds, f0, f1, shape="sine", curve=1.5, attack=0.01, rate=FX_RATE, vibrato=0.0):
    n = int(seconds * rate)
    out, ph = [], 0.0
    for i in range(n):
        k = i / n
        f = f0 * (f1 / f0) ** k
        f *= 1.0 + vibrato * math.sin(2 * math.pi * 6 * i / rate)
        ph += 2 * math.pi * f / rate
        if shape == "square":
            v = 1.0 if math.sin(ph) >= 0 else -1.0
        elif shape == "saw":
            v = ((ph / (2 * math.pi)) % 1.0) * 2 - 1
        else:
            v = math.sin(ph)
        out.append(v * env(i, n, attack, rate, curve))
    return out


def voice(syllables, rate=LO_RATE, seed=0):
    """Formant-filtered buzz: each syllable is (vowel, f0 start, f0 end, seconds)."""
    formants = {"a": (800, 1200), "e": (450, 1800), "i": (300, 2200), "o": (500, 900), "u": (330, 800)}
    noise = Noise(seed)
    out = []
    for vowel, f_start, f_end, secs in syllables:
        n = int(secs * rate)
        src, ph = [], 0.0
        for i in range(n):
            f = f_start + (f_end - f_start) * i / n
            ph += f / rate
            buzz = ((ph % 1.0) * 2 - 1) + 0.05 * noise()
            src.append(buzz * min(1.0, i / (0.02 * rate)) * min(1.0, (n - i) / (0.04 * rate)))
        f1, f2 = formants[vowel]
        v1 = bandpass(src, f1, 5.0, rate)
        v2 = bandpass(src, f2, 7.0, rate)
        out.extend(a + 0.6 * b for a, b in zip(v1, v2))
        out.extend([0.0] * int(0.03 * rate))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def music_loop():
    """Four bars at 120 bpm: kick, snare, hats, a bass line and a lead riff.
    The loop is seamless: every note ends inside the loop."""
    rate, bpm, bars = LO_RATE, 120, 4
    beat = 60.0 / bpm
    n = int(bars * 4 * beat * rate)
    out = [0.0] * n
    noise = Noise(7)

    def add(start, samples, gain):
        s = int(start * rate)
        for i, v in enumerate(samples):
            if s + i < n:
                out[s + i] += v * gain

    kick = [math.sin(2 * math.pi * (50 * i / rate + 60 * (1 - math.exp(-i / rate * 30)) / 30)) * (1 - i / 1800) ** 2
            for i in range(1800)]
    snare = [noise() * (1 - i / 1500) ** 3 for i in range(1500)]
    hat = lowpass([noise() for _ in range(300)], 4000, rate)
    hat = [h * (1 - i / 300) ** 4 for i, h in enumerate(hat)]
    bass_notes = [41.2, 41.2, 49.0, 36.7]  # E1, E1, G1, D1 per bar
    riff = [329.6, 0, 392.0, 329.6, 440.0, 0, 392.0, 293.7]  # eighth notes, repeated per bar
    for bar in range(bars):
        t0 = bar * 4 * beat
        for b in range(4):
            add(t0 + b * beat, kick, 0.9)
            if b % 2 == 1:
                add(t0 + b * beat, snare, 0.45)
            add(t0 + b * beat + beat / 2, hat, 0.25)
        f = bass_notes[bar]
        for e in range(8):
            tone = swept(beat / 2 * 0.9, f * 2, f * 2, "saw", curve=1.2, attack=0.005, rate=rate)
            add(t0 + e * beat / 2, lowpass(tone, 500, rate), 0.35)
        for e, note in enumerate(riff):
            if note:
                shift = 1.0 if bar < 2 else 1.122
                add(t0 + e * beat / 2, swept(beat / 2 * 0.8, note * shift, note * shift, "square", curve=2.0, rate=rate), 0.12)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    total = 0
    fx = {
        "punch1": hit(0.14, 110, 3000, 1),
        "punch2": hit(0.16, 90, 2200, 2, thump=1.2),
        "kick1": hit(0.2, 70, 1800, 3, thump=1.4),
        "kick2": hit(0.22, 60, 1500, 4, thump=1.5),
        "impact": hit(0.25, 55, 2500, 5, thump=1.6),
        "block": mix(hit(0.12, 200, 5000, 6, thump=0.5), swept(0.12, 900, 700, "square", curve=4.0)),
        "jump": swept(0.22, 180, 520, "sine", curve=1.2, attack=0.01),
        "land": hit(0.12, 50, 600, 8, thump=1.0),
        "main_power": mix(swept(0.8, 120, 900, "saw", curve=0.6, attack=0.15, vibrato=0.03),
                          [0.4 * x for x in lowpass([Noise(9)() for _ in range(int(0.8 * FX_RATE))], 1200, FX_RATE)]),
        "beam": swept(0.7, 220, 180, "saw", curve=0.4, attack=0.03, vibrato=0.05),
        "power_ball": swept(0.35, 600, 150, "square", curve=1.5),
        "rage": swept(0.6, 80, 240, "saw", curve=0.5, attack=0.1, vibrato=0.08),
        "menu_move": swept(0.05, 1200, 1500, "square", curve=2.0, attack=0.001),
        "menu_submit": mix(swept(0.15, 700, 1400, "square", curve=1.5), swept(0.15, 1050, 2100, "sine", curve=1.5)),
        "menu_click": swept(0.06, 2000, 1200, "sine", curve=3.0, attack=0.001),
        "menu_back": swept(0.12, 900, 500, "square", curve=1.5),
    }
    for i, (vowel, f0) in enumerate([("a", 160), ("o", 120), ("e", 190)]):
        fx["grunt%d" % (i + 1)] = lowpass(voice([(vowel, f0, f0 * 0.7, 0.22)], FX_RATE, seed=20 + i), 2500, FX_RATE)
    for name, s in fx.items():
        total += write(name, s, FX_RATE)

    total += write("music_loop", music_loop(), LO_RATE)
    print("wrote %d clips, %d KB, to %s" % (len(fx) + 1, total // 1024, os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
