#!/usr/bin/env python3
"""Speaks the game's voice clips into data/sounds/*.wav.

- voice_<index>.wav: each fighter saying its own display name (from
  data/fighters/<name>.json, in the order of data/fighters/roster.json), each
  with a voice of its own: male or female, pitch, speed.
- The announcer, one deep voice: round_1 .. round_9 ("Round one" ...),
  final_round, fight, ko, perfect, you_win, you_lose, time (time up), draw;
  and for the rounds after the ninth, which a long match of draws reaches,
  the words the game strings together: round ("Round") and number_1 ..
  number_19, number_20 .. number_90 by tens, number_hundred (any round up
  to 999: "Round" "twenty" "three").

Uses espeak-ng and sox (Debian packages espeak-ng and sox) and nothing
random: sox runs in its repeatable mode without dither, so the same tools
give the same bytes on every run. 16 kHz mono 16-bit, silence trimmed,
normalised: about 1 MB in all.

Run from anywhere: python3 scripts/gen_voices.py
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "data", "sounds")
FIGHTERS = os.path.join(ROOT, "data", "fighters")
RATE = 16000

# espeak-ng voice+variant, espeak pitch (0-99), words per minute, then the
# sox pitch shift in cents and any further sox effects.
ANNOUNCER = ("en-us+m3", 18, 118, -320, ["bass", "+5", "reverb", "25", "50", "40"])
ANNOUNCEMENTS = [("round_%d" % n, "Round " + w) for n, w in enumerate(
    ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine"], start=1)] + [
    ("final_round", "Final round!"),
    ("fight", "Fight!"),
    ("ko", "Kay Oh!"),  # spelt out: espeak reads "K.O." as an abbreviation
    ("perfect", "Perfect!"),
    ("you_win", "You win!"),
    ("you_lose", "You lose!"),
    ("time", "Time!"),
    ("draw", "Draw!"),
]
ONES = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
        "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
TENS = ["twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
# Said one after the other by the game (PlayOnShow::roundClips), each word
# on its own: the game starts the next as the one before ends.
ROUND_WORDS = [("round", "Round")] + [("number_%d" % n, w) for n, w in enumerate(ONES, start=1)] + [
    ("number_%d" % n, w) for n, w in zip(range(20, 100, 10), TENS)] + [("number_hundred", "hundred")]

# One voice per fighter by template name; fighters added later get one from
# their index (FALLBACK_VOICES), so the script never stops for a new fighter.
FIGHTER_VOICES = {
    "Arden": ("en+m1", 45, 150, -100),
    "Bryn": ("en+f2", 55, 160, 0),
    "Corvin": ("en+m3", 30, 135, -250),
    "Dahlia": ("en+f1", 60, 150, 50),
    "Esker": ("en+m6", 40, 145, -150),
    "Fenna": ("en+f4", 65, 170, 100),
    "Garrick": ("en+m2", 20, 125, -400),
    "Halvar": ("en+m7", 25, 130, -300),
    "Isolde": ("en+f3", 50, 140, 0),
    "Jorun": ("en+m4", 35, 150, -200),
    "Kaela": ("en+f5", 70, 165, 150),
    "Lysander": ("en+m5", 50, 155, -50),
    "Maren": ("en+f2", 45, 145, -50),
    "Nyx": ("en+f4", 30, 135, -100),
}
FALLBACK_VOICES = ["en+m1", "en+f2", "en+m3", "en+f1", "en+m5", "en+f3"]


def need(tool, package):
    if shutil.which(tool) is None:
        sys.exit("gen_voices: %s is missing (Debian package %s)" % (tool, package))


def speak(clip, words, voice, pitch, speed, shift, extra=()):
    """espeak-ng says the words; sox shifts, shapes, trims and normalises."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        # The words go in on standard input: a name is never taken for an option.
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw],
                       input=words.encode("utf-8"), check=True)
        out = os.path.join(OUT, clip + ".wav")
        subprocess.run(["sox", "-R", "-D", "-V1", raw, "-r", str(RATE), "-b", "16", "-c", "1", out,
                        "pitch", str(shift), *extra,
                        # Silence off both ends, then a peak just under full scale.
                        "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
                        "norm", "-1"], check=True)
        return os.path.getsize(out)


def roster():
    """(template name, display name) by fighter index."""
    with open(os.path.join(FIGHTERS, "roster.json"), encoding="utf-8") as f:
        names = json.load(f)["fighters"]
    out = []
    for name in names:
        display = name
        try:
            with open(os.path.join(FIGHTERS, name + ".json"), encoding="utf-8") as f:
                display = json.load(f).get("displayName") or name
        except (OSError, ValueError) as e:
            print("gen_voices: %s.json unreadable (%s); fighter says its template name" % (name, e))
        out.append((name, str(display)))
    return out


def main():
    need("espeak-ng", "espeak-ng")
    need("sox", "sox")
    os.makedirs(OUT, exist_ok=True)
    total = count = 0
    voice, pitch, speed, shift, extra = ANNOUNCER
    for clip, words in ANNOUNCEMENTS + ROUND_WORDS:
        total += speak(clip, words, voice, pitch, speed, shift, extra)
        count += 1
    for index, (name, display) in enumerate(roster()):
        v = FIGHTER_VOICES.get(name) or (FALLBACK_VOICES[index % len(FALLBACK_VOICES)], 30 + 5 * (index % 8), 150, 0)
        total += speak("voice_%d" % index, display + "!", *v)
        count += 1
    print("wrote %d voice clips, %d KB, to %s" % (count, total // 1024, OUT))


if __name__ == "__main__":
    main()
