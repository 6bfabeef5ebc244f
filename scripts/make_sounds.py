#!/usr/bin/env python3
"""Writes the game's sound clips (assets/sounds/*.wav) from the recipes in CLIPS.

Every clip is synthesised from a fixed seed, so running this again writes the same bytes; the
committed files are its output. To add a clip, add a row to CLIPS (a name, a recipe function and
its parameters) and run the script. `--check` only compares and fails when a file is missing or
differs, for the test suite.

    scripts/make_sounds.py [--out DIR] [--check]
"""

import argparse
import io
import math
import os
import random
import struct
import sys
import wave

RATE = 44100


# --- building blocks -------------------------------------------------------------------------

def frames(seconds):
    return int(seconds * RATE)


def envelope(n, attack, release, curve=3.0):
    """Linear attack over `attack` seconds, then an exponential-ish fall to silence at the end."""
    a = max(1, frames(attack))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / max(1, n - a)
            out.append((1.0 - t) ** curve if release else 1.0)
    return out


def tone(freq, seconds, shape="sine", glide_to=None, vibrato=0.0):
    n = frames(seconds)
    out, phase = [], 0.0
    for i in range(n):
        f = freq if glide_to is None else freq + (glide_to - freq) * i / max(1, n - 1)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(2 * math.pi * 6.0 * i / RATE)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            out.append(math.sin(phase))
        elif shape == "square":
            out.append(1.0 if math.sin(phase) >= 0 else -1.0)
        elif shape == "saw":
            out.append(2.0 * ((phase / (2 * math.pi)) % 1.0) - 1.0)
        else:
            raise ValueError("unknown shape " + shape)
    return out


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(frames(seconds))]


def lowpass(samples, cutoff):
    """One-pole low-pass; cutoff in Hz."""
    k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [s - l for s, l in zip(samples, low)]


def scale(samples, env):
    return [s * e for s, e in zip(samples, env)]


def mix(length, *parts):
    """Sums (offset_seconds, samples, gain) parts into one buffer of `length` seconds."""
    out = [0.0] * frames(length)
    for offset, samples, gain in parts:
        start = frames(offset)
        for i, s in enumerate(samples):
            if start + i < len(out):
                out[start + i] += s * gain
    return out


def normalise(samples, peak):
    top = max((abs(s) for s in samples), default=0.0)
    return samples if top == 0 else [s * peak / top for s in samples]


def fade_edges(samples, seconds=0.004):
    """Short fades so no clip starts or stops with a click."""
    n = min(len(samples) // 2, frames(seconds))
    out = list(samples)
    for i in range(n):
        out[i] *= i / n
        out[-1 - i] *= i / n
    return out


# --- recipes ---------------------------------------------------------------------------------

def glass_break(rng, seconds, shards):
    crack = scale(highpass(noise(rng, 0.25), 2500), envelope(frames(0.25), 0.001, True, 4))
    parts = [(0.0, crack, 1.0)]
    for _ in range(shards):
        at = rng.uniform(0.02, seconds - 0.3)
        freq = rng.uniform(2500, 6000)
        ring = rng.uniform(0.08, 0.25)
        ping = scale(tone(freq, ring), envelope(frames(ring), 0.001, True, 5))
        parts.append((at, ping, rng.uniform(0.2, 0.5)))
    return mix(seconds, *parts)


def blip(rng, seconds, start, end, shape):
    return scale(tone(start, seconds, shape, glide_to=end), envelope(frames(seconds), 0.005, True, 2))


def whoosh(rng, seconds, low, high):
    n = frames(seconds)
    body = highpass(lowpass(noise(rng, seconds), high), low)
    swell = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    return scale(body, swell)


def chime(rng, seconds, notes, step):
    parts = []
    for k, freq in enumerate(notes):
        ring = seconds - k * step
        bell = mix(ring, (0, tone(freq, ring), 1.0), (0, tone(freq * 2.01, ring), 0.3))
        parts.append((k * step, scale(bell, envelope(len(bell), 0.004, True, 3)), 1.0))
    return mix(seconds, *parts)


def click(rng, seconds, freq):
    n = frames(seconds)
    return scale(mix(seconds, (0, tone(freq, seconds), 1.0), (0, noise(rng, seconds), 0.3)),
                 envelope(n, 0.0005, True, 6))


def creak(rng, seconds, freq):
    n = frames(seconds)
    grind = lowpass(tone(freq, seconds, "saw", glide_to=freq * 1.6, vibrato=0.08), 1800)
    return scale(grind, [math.sin(math.pi * i / n) for i in range(n)])


def thud(rng, seconds, freq):
    n = frames(seconds)
    body = tone(freq, seconds, glide_to=freq * 0.5)
    knock = lowpass(noise(rng, seconds), 600)
    return scale(mix(seconds, (0, body, 1.0), (0, knock, 0.6)), envelope(n, 0.002, True, 4))


def alert(rng, seconds, low, high):
    half = seconds / 2
    up = blip(rng, half, low, high, "square")
    again = blip(rng, half, low * 1.25, high * 1.25, "square")
    return lowpass(mix(seconds, (0, up, 1.0), (half, again, 1.0)), 3000)


def sting(rng, seconds, notes, step):
    parts = [(k * step, blip(rng, seconds - k * step, f, f * 0.94, "saw"), 1.0)
             for k, f in enumerate(notes)]
    return lowpass(mix(seconds, *parts), 2500)


def footstep(rng, seconds, cutoff, burst, toe_at, rings=()):
    """A step: a heel and a softer toe burst of filtered noise; hard floors ring a little.
    `cutoff` sets how bright the surface sounds, `rings` are (Hz, gain, seconds)."""
    def tap():
        return scale(lowpass(noise(rng, burst), cutoff), envelope(frames(burst), 0.003, True, 3))
    parts = [(0.0, tap(), 1.0), (toe_at, tap(), 0.6)]
    for freq, gain, ring in rings:
        parts.append((0.0, scale(tone(freq, ring), envelope(frames(ring), 0.002, True, 4)), gain))
    return mix(seconds, *parts)


def splash(rng, seconds, chirps):
    """A step into shallow water: a hiss and a few rising bubble chirps."""
    hiss = scale(highpass(noise(rng, seconds), 700), envelope(frames(seconds), 0.01, True, 3))
    parts = [(0.0, hiss, 0.8)]
    for k in range(chirps):
        base = rng.uniform(450, 900)
        bubble = scale(tone(base, 0.06, glide_to=base * 1.8), envelope(frames(0.06), 0.002, True, 3))
        parts.append((0.02 + 0.05 * k, bubble, 0.4))
    return mix(seconds, *parts)


def latch(rng, seconds, freq):
    """A door lock: a bright click, a short rattle and a low clunk as the bolt lands."""
    snap = scale(highpass(noise(rng, 0.02), 2000), envelope(frames(0.02), 0.0005, True, 5))
    rattle = scale(highpass(noise(rng, 0.06), 1200), envelope(frames(0.06), 0.002, True, 3))
    clunk = scale(tone(freq, 0.15, glide_to=freq * 0.7), envelope(frames(0.15), 0.003, True, 4))
    return mix(seconds, (0.0, snap, 1.0), (0.06, rattle, 0.5), (0.12, clunk, 0.9))


# name: (recipe, seconds, peak 0..1, seed, parameters)
CLIPS = {
    "glass_break": (glass_break, 0.9, 0.9, 1, dict(shards=14)),
    "pickup": (blip, 0.12, 0.6, 2, dict(start=660, end=1320, shape="sine")),
    "throw": (whoosh, 0.35, 0.7, 3, dict(low=300, high=2500)),
    "drop": (thud, 0.2, 0.6, 4, dict(freq=140)),
    "task_complete": (chime, 0.9, 0.7, 5, dict(notes=[523.25, 659.25, 783.99], step=0.11)),
    "ui_click": (click, 0.04, 0.5, 6, dict(freq=1800)),
    "door_open": (creak, 0.7, 0.5, 7, dict(freq=90)),
    "door_close": (thud, 0.3, 0.8, 8, dict(freq=90)),
    "neighbour_alert": (alert, 0.5, 0.7, 9, dict(low=440, high=880)),
    "game_over": (sting, 1.2, 0.7, 10, dict(notes=[392.0, 311.13, 261.63], step=0.2)),
    # Two steps per surface, so walking never sounds like one clip on a loop.
    "step_metal_1": (footstep, 0.38, 0.6, 11, dict(cutoff=5000, burst=0.05, toe_at=0.07,
                                                     rings=[(820, 0.25, 0.12), (1370, 0.15, 0.08)])),
    "step_metal_2": (footstep, 0.36, 0.6, 12, dict(cutoff=5000, burst=0.05, toe_at=0.07,
                                                     rings=[(760, 0.25, 0.12), (1290, 0.15, 0.08)])),
    "step_wood_1": (footstep, 0.38, 0.6, 21, dict(cutoff=1500, burst=0.05, toe_at=0.07,
                                                    rings=[(180, 0.4, 0.07)])),
    "step_wood_2": (footstep, 0.36, 0.6, 22, dict(cutoff=1300, burst=0.05, toe_at=0.07,
                                                    rings=[(165, 0.4, 0.07)])),
    "step_grass_1": (footstep, 0.40, 0.5, 31, dict(cutoff=3500, burst=0.09, toe_at=0.09)),
    "step_grass_2": (footstep, 0.38, 0.5, 32, dict(cutoff=3800, burst=0.085, toe_at=0.085)),
    "step_dirt_1": (footstep, 0.36, 0.6, 41, dict(cutoff=700, burst=0.06, toe_at=0.07)),
    "step_dirt_2": (footstep, 0.34, 0.6, 42, dict(cutoff=600, burst=0.06, toe_at=0.07)),
    "step_water_1": (splash, 0.42, 0.5, 51, dict(chirps=3)),
    "step_water_2": (splash, 0.40, 0.5, 52, dict(chirps=2)),
    "door_lock": (latch, 0.35, 0.8, 61, dict(freq=140)),
    "menu_highlight": (blip, 0.08, 0.4, 62, dict(start=880, end=990, shape="sine")),
}


def render(name):
    recipe, seconds, peak, seed, params = CLIPS[name]
    rng = random.Random(seed)
    samples = fade_edges(normalise(recipe(rng, seconds, **params), peak))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(
            struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples))
    return buf.getvalue()


def same_sound(a, b):
    """Equal headers and samples within 2 steps: another libm may round a sine differently."""
    if a is None or len(a) != len(b) or a[:44] != b[:44]:
        return False
    n = (len(a) - 44) // 2
    xs = struct.unpack("<%dh" % n, a[44:44 + 2 * n])
    ys = struct.unpack("<%dh" % n, b[44:44 + 2 * n])
    return all(abs(x - y) <= 2 for x, y in zip(xs, ys))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "sounds"))
    parser.add_argument("--check", action="store_true",
                        help="fail if a written file is missing or differs; write nothing")
    args = parser.parse_args()
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
    stale = []
    for name in CLIPS:
        path = os.path.join(args.out, name + ".wav")
        data = render(name)
        current = open(path, "rb").read() if os.path.exists(path) else None
        if current == data or (args.check and same_sound(current, data)):
            continue
        if args.check:
            stale.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", os.path.relpath(path))
    if stale:
        print("out of date (run scripts/make_sounds.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
