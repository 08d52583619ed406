#!/usr/bin/env python3
"""Gives each fighter its own outline: build, hair, face and outfit.

Rewrites the shape keys ("build", "hairStyle", "beard", "face", "outfit",
"accent") of both looks in data/fighters/<name>.json from the table below and
keeps every other key (colours, values, sounds) as it is. Both looks of a
fighter share the outline, so a fighter is known by its shape in either
colour set; the colours already tell the two looks apart. Standard library
only, deterministic. Run from anywhere:
    python3 scripts/gen_fighter_looks.py

The part names are those of src/fighter/look_style.h (see
docs/content-fighters.md).
"""
import json
import os

DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "fighters")


def build(shoulders=1.0, waist=1.0, hips=1.0, arms=1.0, legs=1.0):
    # On top of each look's "bulk" (its overall thickness), so kept mild.
    def mild(v):
        return round(1.0 + (v - 1.0) * 0.6, 3)
    return {"shoulders": mild(shoulders), "waist": mild(waist), "hips": mild(hips), "arms": mild(arms),
            "legs": mild(legs)}


def outfit(top, bottom, gloves, boots, belt=True, extra="none"):
    return {"top": top, "bottom": bottom, "gloves": gloves, "boots": boots, "belt": belt, "extra": extra}


# name: (build, hair, beard, face, outfit, accent of the primary look, accent of the secondary)
FIGHTERS = {
    "Arden": (build(), "spiky", "none", "fierce", outfit("gi", "trousers", "wraps", "shoes"),
              [0.15, 0.15, 0.2], [0.9, 0.85, 0.7]),
    "Bryn": (build(1.3, 1.25, 1.15, 1.3, 1.15), "none", "full", "stern", outfit("vest", "trousers", "gloves", "boots"),
             [0.55, 0.4, 0.2], [0.2, 0.2, 0.22]),
    "Corvin": (build(0.95, 0.9, 0.95, 0.95, 1.0), "long", "none", "stern",
               outfit("coat", "trousers", "gauntlets", "tall", belt=False), [0.7, 0.7, 0.75], [0.8, 0.6, 0.2]),
    "Dahlia": (build(0.85, 0.82, 0.95, 0.85, 0.9), "ponytail", "none", "cheerful",
               outfit("longsleeve", "tights", "none", "boots", extra="scarf"), [0.95, 0.85, 0.3], [0.3, 0.8, 0.9]),
    "Esker": (build(1.2, 1.05, 1.0, 1.15, 1.05), "mohawk", "none", "fierce",
              outfit("armor", "kilt", "gauntlets", "boots"), [0.6, 0.5, 0.35], [0.3, 0.3, 0.35]),
    "Fenna": (build(0.88, 0.85, 0.95, 0.88, 0.95), "afro", "none", "cheerful",
              outfit("vest", "shorts", "wraps", "bare"), [0.95, 0.95, 0.9], [0.95, 0.75, 0.2]),
    "Garrick": (build(1.45, 1.5, 1.35, 1.4, 1.3), "topknot", "none", "stern",
                outfit("bare", "hakama", "wraps", "bare"), [0.9, 0.85, 0.75], [0.75, 0.2, 0.15]),
    "Halvar": (build(1.1, 1.15, 1.05, 1.1, 1.05), "bun", "moustache", "calm",
               outfit("longsleeve", "trousers", "gloves", "tall", extra="cape"), [0.55, 0.1, 0.1], [0.15, 0.3, 0.5]),
    "Isolde": (build(0.9, 0.85, 1.0, 0.88, 0.95), "braid", "none", "calm",
               outfit("gi", "hakama", "wraps", "shoes", belt=False, extra="sash"), [0.85, 0.2, 0.3], [0.2, 0.5, 0.8]),
    "Jorun": (build(1.2, 1.0, 1.0, 1.25, 1.05), "short", "goatee", "fierce",
              outfit("bare", "shorts", "gloves", "shoes"), [0.9, 0.9, 0.9], [0.9, 0.75, 0.1]),
    "Kaela": (build(0.9, 0.85, 0.95, 0.9, 0.95), "long", "none", "fierce",
              outfit("vest", "tights", "gauntlets", "boots", extra="pads"), [0.95, 0.7, 0.2], [0.6, 0.9, 1.0]),
    "Lysander": (build(0.92, 0.88, 0.92, 0.9, 1.0), "none", "none", "calm",
                 outfit("shirt", "hakama", "wraps", "bare", belt=False, extra="scarf"), [0.9, 0.9, 0.95], [0.2, 0.2, 0.25]),
    "Maren": (build(1.08, 0.95, 1.0, 1.0, 1.0), "ponytail", "none", "stern",
              outfit("armor", "trousers", "gloves", "tall"), [0.85, 0.75, 0.4], [0.35, 0.55, 0.6]),
    "Nyx": (build(0.9, 0.85, 0.9, 0.9, 0.95), "spiky", "none", "fierce",
            outfit("longsleeve", "tights", "gauntlets", "tall", belt=False, extra="cape"), [0.35, 0.1, 0.45],
            [0.85, 0.85, 0.9]),
}


def main():
    for name, (b, hair, beard, face, wear, accent1, accent2) in FIGHTERS.items():
        path = os.path.join(DIR, name + ".json")
        with open(path) as f:
            data = json.load(f)
        for key, accent in (("primary", accent1), ("secondary", accent2)):
            look = data["looks"][key]
            look["build"] = b
            look["hairStyle"] = hair
            look["beard"] = beard
            look["face"] = face
            look["outfit"] = wear
            look["accent"] = accent
        with open(path, "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
