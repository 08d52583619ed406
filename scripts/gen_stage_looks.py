#!/usr/bin/env python3
"""Gives each stage its own look: sky, skyline, floor pattern, lights, props.

Rewrites the keys "sky", "skyline", "floor", "lights" and "props" of every
data/stages/Stage*.json from the table below and keeps every other key as it
is. Standard library only, deterministic. Run from anywhere:
    python3 scripts/gen_stage_looks.py

Stage files are laid out for a viewer on the +x side: the far side of the
fighting line (x = 0, along z) is negative x, and props stay there (x <= -9)
so that the line itself stays clear; lamps and braziers stand out towards the
ends (|z| >= 20), as do the other props, so that the middle of the picture, where the fighters meet,
stays uncluttered. Light rotations are Euler degrees
(pitch down, yaw); a light shines along its forward.
"""
import json
import os

DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "stages")


def rgb(*c):
    return [round(v, 3) for v in c]


# Props, in stage space. Each returns a list of prop objects.
def pillars(color, cap, x=-10.0, zs=(-22, 22), h=9.0, r=0.8):
    out = []
    for i, z in enumerate(zs):
        out.append({"name": "Pillar%d" % i, "shape": "capsule", "size": [r, h, r], "position": [x, h / 2, z], "color": color})
        out.append({"name": "PillarCap%d" % i, "shape": "box", "size": [2.4 * r, 0.6, 2.4 * r],
                    "position": [x, h - 0.3, z], "color": cap})
    return out


def lanterns(post, light, x=-9.5, zs=(-24, 24), h=4.5):
    out = []
    for i, z in enumerate(zs):
        out.append({"name": "LanternPost%d" % i, "shape": "capsule", "size": [0.18, h, 0.18], "position": [x, h / 2, z],
                    "color": post})
        out.append({"name": "Lantern%d" % i, "shape": "sphere", "size": [0.55, 0.55, 0.55],
                    "position": [x, h + 0.3, z], "color": light, "emissive": True})
    return out


def braziers(stone, fire, x=-11.0, zs=(-22, 22)):
    out = []
    for i, z in enumerate(zs):
        out.append({"name": "Brazier%d" % i, "shape": "box", "size": [1.6, 2.2, 1.6], "position": [x, 1.1, z],
                    "color": stone})
        out.append({"name": "Fire%d" % i, "shape": "sphere", "size": [0.9, 0.9, 0.9], "position": [x, 2.8, z],
                    "color": fire, "emissive": True})
    return out


def rocks(color, spots):
    return [{"name": "Rock%d" % i, "shape": "sphere", "size": [s, s, s], "position": [x, s * 0.35, z], "color": color}
            for i, (x, z, s) in enumerate(spots)]


def crates(color, spots):
    return [{"name": "Crate%d" % i, "shape": "box", "size": [s, s, s], "position": [x, s / 2, z],
             "rotation": [0, yaw, 0], "color": color} for i, (x, z, s, yaw) in enumerate(spots)]


def crystals(color, spots):
    return [{"name": "Crystal%d" % i, "shape": "box", "size": [w, h, w], "position": [x, h * 0.4, z],
             "rotation": [tilt, 30 * i, tilt * 0.6], "color": color, "emissive": True}
            for i, (x, z, w, h, tilt) in enumerate(spots)]


def gate(post, beam, x=-14.0, width=42.0, h=10.0):
    return [{"name": "GatePostL", "shape": "box", "size": [0.9, h, 0.9], "position": [x, h / 2, -width / 2], "color": post},
            {"name": "GatePostR", "shape": "box", "size": [0.9, h, 0.9], "position": [x, h / 2, width / 2], "color": post},
            {"name": "GateBeam", "shape": "box", "size": [1.2, 0.9, width + 4], "position": [x, h, 0], "color": beam},
            {"name": "GateBeamLow", "shape": "box", "size": [0.8, 0.5, width], "position": [x, h - 1.8, 0], "color": beam}]


def lights(key, key_rot, fill, fill_rot=(25, 140, 0), key_i=1.0, fill_i=0.35):
    return [{"color": rgb(*key) + [1], "intensity": key_i, "rotation": list(key_rot)},
            {"color": rgb(*fill) + [1], "intensity": fill_i, "rotation": list(fill_rot)}]


def sky(zenith, horizon, ground, sun=None, stars=0.0, fog=(55, 165), amb_sky=None, amb_ground=None):
    s = {"zenith": rgb(*zenith), "horizon": rgb(*horizon), "ground": rgb(*ground), "fog": list(fog)}
    if sun:
        s["sun"] = {"direction": list(sun[0]), "color": rgb(*sun[1]), "size": sun[2]}
    if stars:
        s["stars"] = stars
    s["ambient"] = {"sky": rgb(*(amb_sky or [0.4 * a + 0.2 * b for a, b in zip(zenith, horizon)])),
                    "ground": rgb(*(amb_ground or [0.5 * g for g in ground]))}
    return s


def layer(kind, color, distance, height, seed=1):
    # Heights as written are tall; the fight camera looks level at the
    # horizon, so the outlines keep to a few degrees above it.
    return {"kind": kind, "color": rgb(*color), "distance": distance, "height": round(height * 0.5, 1), "seed": seed}


def floor(color, pattern, color2, scale):
    return {"size": [260, 300], "color": rgb(*color) + [1], "pattern": pattern, "color2": rgb(*color2), "scale": scale}


# Sun directions point from the stage toward the sun (stage space: -x is beyond the fight).
STAGES = {
    "StageEmberCourt": dict(
        sky=sky((0.25, 0.12, 0.2), (0.98, 0.55, 0.25), (0.35, 0.18, 0.12), sun=((-1, 0.12, 0.35), (1, 0.6, 0.3), 3.0)),
        skyline=[layer("mountains", (0.32, 0.14, 0.16), 300, 60, 3), layer("domes", (0.2, 0.08, 0.1), 170, 26, 5)],
        floor=floor((0.5, 0.26, 0.16), "stone", (0.22, 0.1, 0.06), 7),
        lights=lights((1.0, 0.72, 0.45), (40, -70, 0), (0.5, 0.4, 0.6)),
        props=braziers((0.3, 0.16, 0.12), (1, 0.5, 0.15)) + pillars((0.45, 0.22, 0.15), (0.3, 0.14, 0.1), x=-13, zs=(-28, 28))),
    "StageFrostHollow": dict(
        sky=sky((0.35, 0.55, 0.8), (0.86, 0.92, 0.98), (0.82, 0.87, 0.93), sun=((-1, 0.35, -0.4), (1, 1, 0.95), 2.0)),
        skyline=[layer("mountains", (0.7, 0.78, 0.9), 320, 80, 7), layer("spires", (0.25, 0.38, 0.42), 160, 22, 2)],
        floor=floor((0.86, 0.9, 0.96), "hex", (0.62, 0.72, 0.84), 5),
        lights=lights((0.85, 0.92, 1.0), (45, -50, 0), (0.45, 0.55, 0.8)),
        props=rocks((0.75, 0.8, 0.88), [(-12, -22, 2.2), (-14, 21, 3.0), (-10, 28, 1.6)])
        + crystals((0.6, 0.85, 1.0), [(-11, -26, 0.8, 3.0, 12), (-12, 25, 0.6, 2.2, -10)])),
    "StageJadeTerrace": dict(
        sky=sky((0.2, 0.45, 0.55), (0.8, 0.92, 0.82), (0.35, 0.5, 0.4), sun=((-1, 0.5, 0.6), (1, 0.98, 0.85), 2.2)),
        skyline=[layer("hills", (0.35, 0.55, 0.5), 300, 40, 4), layer("pagodas", (0.16, 0.3, 0.26), 170, 34, 9)],
        floor=floor((0.3, 0.56, 0.42), "tiles", (0.12, 0.26, 0.2), 6),
        lights=lights((0.95, 1.0, 0.85), (50, -55, 0), (0.5, 0.7, 0.65)),
        props=gate((0.6, 0.12, 0.1), (0.2, 0.08, 0.06)) + lanterns((0.2, 0.1, 0.08), (1, 0.7, 0.3), zs=(-24, 24))),
    "StageDuskHarbor": dict(
        sky=sky((0.2, 0.15, 0.38), (1.0, 0.62, 0.45), (0.2, 0.25, 0.38), sun=((-1, 0.06, -0.2), (1, 0.55, 0.35), 4.0)),
        skyline=[layer("waves", (0.18, 0.24, 0.4), 140, 6, 2), layer("city", (0.16, 0.12, 0.22), 240, 30, 6)],
        floor=floor((0.46, 0.34, 0.24), "planks", (0.24, 0.16, 0.1), 6),
        lights=lights((1.0, 0.66, 0.5), (30, -80, 0), (0.45, 0.4, 0.7)),
        props=crates((0.45, 0.32, 0.2), [(-11, -24, 2.0, 15), (-12, -21.5, 1.4, 40), (-13, 23, 2.4, 5)])
        + lanterns((0.15, 0.12, 0.1), (1, 0.75, 0.4), zs=(-22, 26))),
    "StageIronFoundry": dict(
        sky=sky((0.12, 0.1, 0.1), (0.55, 0.32, 0.2), (0.2, 0.17, 0.16), fog=(45, 150)),
        skyline=[layer("chimneys", (0.1, 0.08, 0.08), 180, 45, 3), layer("chimneys", (0.22, 0.15, 0.13), 300, 60, 8)],
        floor=floor((0.36, 0.36, 0.38), "plates", (0.14, 0.14, 0.15), 5),
        lights=lights((1.0, 0.58, 0.28), (35, -65, 0), (0.35, 0.45, 0.6), fill_i=0.45),
        props=crates((0.3, 0.3, 0.33), [(-11, -24, 2.2, 0), (-11, -21.5, 1.6, 20)])
        + braziers((0.2, 0.2, 0.22), (1, 0.45, 0.1), zs=(20, 28))),
    "StageSkyMonastery": dict(
        sky=sky((0.2, 0.42, 0.85), (0.78, 0.88, 1.0), (0.72, 0.78, 0.86), sun=((-1, 0.6, 0.3), (1, 1, 0.9), 2.5), fog=(70, 175)),
        skyline=[layer("mountains", (0.62, 0.7, 0.86), 330, 70, 11), layer("pagodas", (0.45, 0.35, 0.32), 180, 28, 4)],
        floor=floor((0.74, 0.68, 0.58), "tiles", (0.45, 0.38, 0.3), 8),
        lights=lights((1.0, 1.0, 0.94), (55, -45, 0), (0.6, 0.7, 0.9)),
        props=pillars((0.78, 0.7, 0.6), (0.6, 0.2, 0.15), x=-11, zs=(-22, 22))
        + lanterns((0.4, 0.2, 0.15), (1, 0.85, 0.5), zs=(-26, 26))),
    "StageNeonAlley": dict(
        sky=sky((0.02, 0.04, 0.12), (0.12, 0.38, 0.5), (0.05, 0.07, 0.1), stars=0.25, fog=(40, 140)),
        skyline=[layer("city", (0.04, 0.07, 0.13), 160, 50, 2), layer("city", (0.1, 0.17, 0.28), 260, 75, 9)],
        floor=floor((0.1, 0.1, 0.14), "grid", (0.1, 0.8, 0.9), 6),
        lights=lights((0.8, 0.45, 1.0), (40, -60, 0), (0.2, 0.9, 1.0), fill_i=0.5),
        props=lanterns((0.1, 0.1, 0.12), (1, 0.2, 0.7), zs=(-20, 20), h=6)
        + crates((0.16, 0.14, 0.2), [(-11, -23, 1.8, 10), (-12, 23, 2.2, 30)])
        + crystals((0.1, 0.9, 1.0), [(-13, -28, 0.3, 6.0, 0), (-13, 28, 0.3, 6.0, 0)])),
    "StageSandTemple": dict(
        sky=sky((0.35, 0.55, 0.85), (1.0, 0.86, 0.6), (0.86, 0.72, 0.48), sun=((-1, 0.7, -0.3), (1, 0.95, 0.75), 3.0)),
        skyline=[layer("hills", (0.82, 0.64, 0.42), 260, 20, 5), layer("domes", (0.7, 0.5, 0.32), 180, 32, 3)],
        floor=floor((0.85, 0.72, 0.48), "sand", (0.7, 0.54, 0.32), 9),
        lights=lights((1.0, 0.92, 0.72), (60, -50, 0), (0.6, 0.6, 0.75)),
        props=pillars((0.85, 0.74, 0.55), (0.7, 0.58, 0.4), x=-12, zs=(-28, -21, 21, 28), h=8)),
    "StageStormPeak": dict(
        sky=sky((0.12, 0.14, 0.2), (0.45, 0.5, 0.58), (0.3, 0.32, 0.36), fog=(50, 150)),
        skyline=[layer("mountains", (0.22, 0.24, 0.3), 300, 90, 13), layer("mountains", (0.14, 0.15, 0.2), 170, 40, 2)],
        floor=floor((0.42, 0.44, 0.47), "stone", (0.2, 0.21, 0.24), 6),
        lights=lights((0.75, 0.82, 1.0), (50, -75, 0), (0.4, 0.4, 0.55)),
        props=rocks((0.35, 0.36, 0.4), [(-12, -26, 3.0), (-11, -20, 1.5), (-13, 21, 2.6), (-10, 28, 1.8)])),
    "StageLotusGarden": dict(
        sky=sky((0.55, 0.45, 0.75), (1.0, 0.82, 0.86), (0.5, 0.62, 0.45), sun=((-1, 0.3, 0.5), (1, 0.9, 0.85), 2.5)),
        skyline=[layer("hills", (0.55, 0.55, 0.7), 300, 30, 2), layer("trees", (0.3, 0.42, 0.3), 150, 20, 8)],
        floor=floor((0.36, 0.55, 0.3), "grass", (0.24, 0.4, 0.2), 6),
        lights=lights((1.0, 0.9, 0.95), (45, -55, 0), (0.7, 0.55, 0.8)),
        props=lanterns((0.35, 0.2, 0.25), (1, 0.6, 0.8), zs=(-28, -21, 21, 28))
        + rocks((0.5, 0.48, 0.46), [(-13, -25, 1.6), (-12, 25, 1.0)])),
    "StageVoidRift": dict(
        sky=sky((0.02, 0.0, 0.05), (0.3, 0.1, 0.4), (0.05, 0.03, 0.08), stars=1.0, fog=(45, 150)),
        skyline=[layer("crystals", (0.22, 0.08, 0.32), 200, 50, 4), layer("spires", (0.1, 0.04, 0.16), 130, 28, 7)],
        floor=floor((0.12, 0.08, 0.18), "hex", (0.55, 0.25, 0.8), 5),
        lights=lights((0.65, 0.45, 0.95), (45, -60, 0), (0.3, 0.2, 0.5)),
        props=crystals((0.7, 0.35, 1.0), [(-11, -25, 0.9, 4.0, 15), (-12, 21, 1.1, 5.0, -12), (-13, 28, 0.7, 3.0, 8)])),
    "StageCrystalCave": dict(
        sky=sky((0.02, 0.03, 0.08), (0.1, 0.2, 0.3), (0.08, 0.1, 0.16), stars=0.15, fog=(40, 130)),
        skyline=[layer("crystals", (0.12, 0.3, 0.42), 150, 40, 3), layer("crystals", (0.08, 0.14, 0.22), 260, 70, 6)],
        floor=floor((0.3, 0.36, 0.5), "stone", (0.14, 0.18, 0.28), 5),
        lights=lights((0.6, 0.9, 1.0), (50, -60, 0), (0.4, 0.45, 0.7)),
        props=crystals((0.4, 0.9, 1.0), [(-11, -27, 1.2, 5.0, 10), (-12, -21, 0.7, 3.0, -15), (-11, 21, 1.0, 4.2, 12),
                                          (-13, 27, 1.4, 6.0, -8)])),
    "StageMagmaCore": dict(
        sky=sky((0.08, 0.02, 0.02), (0.6, 0.15, 0.05), (0.2, 0.05, 0.03), fog=(40, 140)),
        skyline=[layer("crystals", (0.15, 0.04, 0.03), 150, 35, 5), layer("mountains", (0.3, 0.07, 0.04), 280, 70, 9)],
        floor=floor((0.2, 0.12, 0.1), "stone", (0.9, 0.3, 0.05), 6),
        lights=lights((1.0, 0.5, 0.2), (30, -60, 0), (0.6, 0.15, 0.05), fill_i=0.5),
        props=rocks((0.14, 0.08, 0.07), [(-12, -24, 2.8), (-11, 22, 2.0)])
        + braziers((0.12, 0.07, 0.06), (1, 0.35, 0.05), zs=(-24, 24))),
    "StageThroneOfAsh": dict(
        sky=sky((0.12, 0.11, 0.12), (0.5, 0.44, 0.4), (0.26, 0.24, 0.23), fog=(50, 160)),
        skyline=[layer("spires", (0.15, 0.13, 0.14), 170, 45, 6), layer("domes", (0.24, 0.21, 0.21), 280, 50, 2)],
        floor=floor((0.32, 0.3, 0.3), "checker", (0.12, 0.11, 0.11), 8),
        lights=lights((1.0, 0.82, 0.66), (45, -50, 0), (0.45, 0.4, 0.45)),
        props=pillars((0.3, 0.28, 0.28), (0.15, 0.13, 0.13), x=-12, zs=(-22, 22), h=11)
        + braziers((0.2, 0.18, 0.18), (1, 0.55, 0.25), zs=(-24, 24))),
}


def main():
    for name, look in STAGES.items():
        path = os.path.join(DIR, name + ".json")
        with open(path) as f:
            data = json.load(f)
        for key in ("floor", "sky", "skyline", "lights", "props"):
            data[key] = look[key]
        with open(path, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
