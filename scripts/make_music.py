#!/usr/bin/env python3
"""Writes the game's music (assets/music/*.ogg) from the scores in TRACKS.

Each score is notes written here, saved as a standard MIDI file beside its Ogg (assets/music/
NAME.mid), rendered with fluidsynth through the General MIDI sound font and encoded to mono Ogg
Vorbis with oggenc. A loop is rendered twice over and its second pass kept, so the tails of its
last notes ring on into its start and the seam is not heard.

Rendering and encoding are not promised to give the same bytes on another machine, so `--check`
compares what is ours to decide: the MIDI files, the manifest (assets/music/manifest.json: each
track's length, loop and sample rate), and that every committed Ogg lasts what the manifest says.
It needs neither fluidsynth nor oggenc; writing does (scripts/setup --music installs them).

    scripts/make_music.py [--check] [--only NAME]
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "music")
RATE = 22050
TICKS = 480  # per beat
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
QUALITY = "-1"  # oggenc's lowest; mono at 22 kHz stays near 24 kbit/s

# General MIDI programs (0-based) and the percussion channel.
PIANO, CELESTA, MUSIC_BOX, STRINGS, SLOW_STRINGS, PAD_WARM, PAD_HALO = 0, 8, 10, 48, 49, 89, 94
CONTRABASS, PIZZICATO, BRASS, FRENCH_HORN, TIMPANI, CHOIR = 43, 45, 61, 60, 47, 52
DRUMS = 9
KICK, SNARE, CLOSED_HAT, TOM_LOW, CRASH = 36, 38, 42, 45, 49

NOTE = {n: i for i, n in enumerate("C C# D D# E F F# G G# A A# B".split())}


def pitch(name):
    """'A3' -> 57; sharps as 'F#4'."""
    return 12 * (int(name[-1]) + 1) + NOTE[name[:-1]]


# --- scores: lists of (beat, length in beats, channel, note, velocity) ---------------------

def chord(names):
    return [pitch(n) for n in names.split()]


def theme():
    """The menu: a slow piano figure over warm strings, Am F C G, twice, 76 beats a minute."""
    notes = []
    progression = ["A2 E3 A3 C4", "F2 C3 F3 A3", "C3 G3 C4 E4", "G2 D3 G3 B3"]
    melody = ["E5 - D5 C5 - - B4 C5", "A4 - - C5 - - A4 G4", "G4 - E5 - D5 C5 - -",
              "B4 - - D5 - - G4 -"]
    for bar in range(8):
        at = bar * 4
        low, *upper = chord(progression[bar % 4])
        notes.append((at, 4, 1, low - 12, 50))
        for n in upper:
            notes.append((at, 4, 1, n, 38))
        # Arpeggio in eighths.
        for i, n in enumerate([low] + upper + upper[::-1][1:] + [low + 12]):
            notes.append((at + i * 0.5, 0.9, 0, n + 12, 46 + (8 if i == 0 else 0)))
        if bar >= 4:
            for i, n in enumerate(melody[bar % 4].split()):
                if n != "-":
                    notes.append((at + i * 0.5, 1.2, 2, pitch(n), 58))
    return {"tempo": 76, "beats": 32, "loop": True, "loudness": 0.07,
            "programs": {0: PIANO, 1: SLOW_STRINGS, 2: CELESTA}, "notes": notes}


def ambient():
    """The house: a dim pad that drifts between D minor and B flat, a low drone, and a music
    box that picks a note now and then, 60 beats a minute."""
    notes = []
    pads = ["D3 A3 F4", "A#2 F3 D4", "G2 D3 A#3", "A2 E3 C#4"]
    for bar in range(8):
        at = bar * 4
        for n in chord(pads[bar % 4]):
            notes.append((at, 4, 0, n, 34))
        notes.append((at, 4, 1, pitch("D2"), 40))
    box = [(1, "A5"), (3.5, "F5"), (6, "E5"), (9, "D5"), (13, "C#5"), (14.5, "E5"), (18, "F5"),
           (21, "A5"), (22, "G5"), (25.5, "D5"), (29, "A4"), (30.5, "C#5")]
    for beat, n in box:
        notes.append((beat, 2, 2, pitch(n), 40))
    return {"tempo": 60, "beats": 32, "loop": True, "loudness": 0.05,
            "programs": {0: PAD_WARM, 1: CONTRABASS, 2: MUSIC_BOX}, "notes": notes}


def chase():
    """The neighbour on the player's heels: a driving string ostinato in E minor, horn stabs
    and drums, 150 beats a minute."""
    notes = []
    roots = ["E2", "E2", "C2", "D2"]
    for bar in range(8):
        at = bar * 4
        root = pitch(roots[bar % 4])
        for i in range(16):
            n = root + (12 if i % 4 == 2 else 0) + (7 if i % 8 == 5 else 0)
            notes.append((at + i * 0.25, 0.2, 0, n + 12, 80 if i % 4 == 0 else 62))
        notes.append((at, 1.5, 1, root + 24, 78))
        notes.append((at, 1.5, 1, root + 31, 72))
        notes.append((at + 2.5, 1, 1, root + 27, 70))
        for i in range(8):
            notes.append((at + i * 0.5, 0.25, DRUMS, CLOSED_HAT, 45))
        for b in (0, 1.5, 2.5):
            notes.append((at + b, 0.25, DRUMS, KICK, 90))
        for b in (1, 3):
            notes.append((at + b, 0.25, DRUMS, SNARE, 70))
        notes.append((at, 1, 2, root, 84))
    return {"tempo": 150, "beats": 32, "loop": True, "loudness": 0.12,
            "programs": {0: STRINGS, 1: BRASS, 2: TIMPANI}, "notes": notes}


def caught():
    """Caught: a low brass cluster that falls and a timpani roll under it."""
    notes = [(0, 0.25, DRUMS, CRASH, 100)]
    for n, v in (("C3", 100), ("C#3", 92), ("G3", 96)):
        notes.append((0, 1.5, 0, pitch(n), v))
    for n in ("F#2", "C3", "F3"):
        notes.append((1.5, 2.5, 0, pitch(n), 90))
    for i in range(12):
        notes.append((i * 0.125, 0.125, 1, pitch("C2"), 60 + i * 3))
    notes.append((1.5, 2, 1, pitch("F#1"), 100))
    return {"tempo": 100, "beats": 5, "loop": False, "loudness": 0.14,
            "programs": {0: BRASS, 1: TIMPANI}, "notes": notes}


def complete():
    """Game complete: a bright rising arpeggio into a held C major with choir and horns."""
    notes = []
    for i, n in enumerate(("C4", "E4", "G4", "C5", "E5", "G5")):
        notes.append((i * 0.25, 0.6, 0, pitch(n), 80))
    for n in ("C4", "E4", "G4", "C5"):
        notes.append((1.5, 3, 1, pitch(n), 70))
        notes.append((1.5, 3, 2, pitch(n) - 12, 72))
    notes.append((1.5, 0.25, DRUMS, CRASH, 80))
    return {"tempo": 110, "beats": 6, "loop": False, "loudness": 0.12,
            "programs": {0: CELESTA, 1: CHOIR, 2: FRENCH_HORN}, "notes": notes}


TRACKS = {"theme": theme, "ambient": ambient, "chase": chase, "sting_caught": caught,
          "sting_complete": complete}


# --- MIDI ------------------------------------------------------------------------------------

def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def midi(score, passes):
    """A format-0 standard MIDI file of the score played `passes` times over."""
    events = []  # (tick, order, bytes): note-offs sort before note-ons at one tick
    events.append((0, 0, b"\xff\x51\x03" + struct.pack(">I", 60_000_000 // score["tempo"])[1:]))
    for channel, program in sorted(score["programs"].items()):
        events.append((0, 1, bytes([0xC0 | channel, program])))
        events.append((0, 1, bytes([0xB0 | channel, 91, 40])))  # a little reverb
    span = score["beats"]
    for p in range(passes):
        for beat, length, channel, note, velocity in score["notes"]:
            on = round((beat + p * span) * TICKS)
            off = on + max(1, round(length * TICKS))
            events.append((on, 3, bytes([0x90 | channel, note, velocity])))
            events.append((off, 2, bytes([0x80 | channel, note, 0])))
    end = round(span * passes * TICKS)
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    track, now = bytearray(), 0
    for tick, _, data in events:
        track += varlen(tick - now) + data
        now = tick
    track += varlen(max(0, end - now)) + b"\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS)
    return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def seconds(score):
    return score["beats"] * 60.0 / score["tempo"]


def frames(score):
    return round(seconds(score) * RATE)


# --- rendering -------------------------------------------------------------------------------

def render(name, score, work):
    """The Ogg bytes of one score; needs fluidsynth, its sound font and oggenc."""
    for tool in ("fluidsynth", "oggenc"):
        if not shutil.which(tool):
            raise SystemExit(f"make_music.py: {tool} is missing (scripts/setup --music)")
    if not os.path.exists(SOUND_FONT):
        raise SystemExit(f"make_music.py: no sound font at {SOUND_FONT} (scripts/setup --music)")
    loop = score["loop"]
    mid = os.path.join(work, name + ".mid")
    with open(mid, "wb") as f:
        f.write(midi(score, 2 if loop else 1))
    raw = os.path.join(work, name + ".raw.wav")
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-r", str(RATE), "-T", "wav",
                    "-F", raw, SOUND_FONT, mid], check=True, stdout=subprocess.DEVNULL)
    with wave.open(raw, "rb") as w:
        channels, width = w.getnchannels(), w.getsampwidth()
        data = w.readframes(w.getnframes())
    if width != 2:
        raise SystemExit(f"make_music.py: fluidsynth wrote {8 * width}-bit samples")
    n = frames(score)
    pcm = struct.unpack("<%dh" % (len(data) // 2), data)
    # The loop's second pass; a sting keeps its ring-out up to a second past its last beat.
    start = n if loop else 0
    count = n if loop else min(len(pcm) // channels, n + RATE)
    mono = []
    for i in range(start, start + count):
        at = i * channels
        s = sum(pcm[at:at + channels]) / channels if at + channels <= len(pcm) else 0
        mono.append(int(s))
    # Each track at the loudness its part calls for (the chase above the calm house), whatever
    # the sound font's own levels, and never near clipping.
    rms = (sum(v * v for v in mono) / max(1, len(mono))) ** 0.5
    peak = max((abs(v) for v in mono), default=0)
    if rms > 0:
        gain = min(score["loudness"] * 32767 / rms, 0.8 * 32767 / peak)
        mono = [int(round(v * gain)) for v in mono]
    if not loop:  # no click where the ring-out is cut
        fade = min(len(mono), RATE // 5)
        for i in range(fade):
            mono[-1 - i] = int(mono[-1 - i] * i / fade)
    wav = os.path.join(work, name + ".wav")
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(mono), *mono))
    ogg = os.path.join(work, name + ".ogg")
    subprocess.run(["oggenc", "-Q", "-q", QUALITY, "-s", "1", "--discard-comments", "-o", ogg,
                    wav], check=True)
    with open(ogg, "rb") as f:
        return f.read(), len(mono)


def ogg_frames(data):
    """Sample frames an Ogg Vorbis stream holds: its last page's granule position."""
    last, at = None, 0
    while True:
        at = data.find(b"OggS", at)
        if at < 0 or at + 14 > len(data):
            break
        last = struct.unpack("<q", data[at + 6:at + 14])[0]
        at += 4
    return last


def manifest_entry(score, length):
    return {"frames": length, "rate": RATE, "channels": 1, "loop": score["loop"],
            "loudness": score["loudness"]}


def main():
    p = generated.parser(__doc__)
    p.add_argument("--only", choices=sorted(TRACKS), help="render just this track")
    args = p.parse_args()
    manifest_path = os.path.join(OUT, "manifest.json")
    old = {}
    if os.path.exists(manifest_path):
        with open(manifest_path) as f:
            old = json.load(f)
    outputs, manifest, problems = {}, {}, []
    with tempfile.TemporaryDirectory() as work:
        for name, compose in TRACKS.items():
            score = compose()
            outputs[os.path.join(OUT, name + ".mid")] = midi(score, 1)
            ogg_path = os.path.join(OUT, name + ".ogg")
            if args.check or (args.only and args.only != name):
                # A sting's length is what the render gave; the loops' are their score's.
                length = frames(score) if score["loop"] else old.get(name, {}).get("frames")
                manifest[name] = manifest_entry(score, length)
                if args.check:
                    data = open(ogg_path, "rb").read() if os.path.exists(ogg_path) else b""
                    got = ogg_frames(data)
                    if got is None or length is None or abs(got - length) > RATE // 1000:
                        problems.append(f"{generated.shown(ogg_path)} holds {got} frames, "
                                        f"the score says {length}")
                continue
            data, length = render(name, score, work)
            outputs[ogg_path] = data
            manifest[name] = manifest_entry(score, length)
    outputs[manifest_path] = (json.dumps(manifest, indent=2, sort_keys=True) + "\n").encode()
    for problem in problems:
        print("make_music.py: " + problem, file=sys.stderr)
    status = generated.emit(outputs, args.check, "make_music.py")
    return 1 if problems else status


if __name__ == "__main__":
    sys.exit(main())
