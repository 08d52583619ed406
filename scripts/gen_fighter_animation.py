#!/usr/bin/env python3
"""Writes the fighters' shared animation state machine.

Output: data/animation/fighter.json (parameters, layers, states, transitions)
and data/animation/fighter_clips.json (the clips: bone rotations, events,
root motion). Standard library only, deterministic. Run from anywhere:
    python3 scripts/gen_fighter_animation.py

The rig (built by src/fighter/fighter_template.cpp) faces +z with +y up:
    Root (on the floor) > Hips > Spine > Chest > Neck > Head
    Chest > UpperArmL > LowerArmL, Chest > UpperArmR > LowerArmR
    Hips > UpperLegL > LowerLegL > AnkleL, Hips > UpperLegR > LowerLegR > AnkleR
Left limbs sit on +x, right limbs on -x. Limbs hang along -y at rest, so a
negative x angle swings an arm or leg forward and a positive one bends a
knee or swings a limb back; on the spine, chest and head a positive x angle
bends forward. A positive y angle on the chest turns the right shoulder
forward. Root pivots the whole body about the feet (the knock-out fall).

Layers:
    Base        the fight states the code asks about ("Idle", "BeamConst",
                "MainPower") and every move and reaction
    Second      "Init" (keys nothing), "Crouch" and "Block" (upper body only,
                so a blocking fighter stays in "Idle" and keeps its guard)
    Locomotion  walking and running, keyed on the legs only and carrying the
                root motion, so that a walking fighter stays in "Idle" on the
                base layer (the input stage buffers strikes and combos only
                there)
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "animation")

BONES = ["Root", "Hips", "Spine", "Chest", "Neck", "Head",
         "UpperArmL", "LowerArmL", "UpperArmR", "LowerArmR",
         "UpperLegL", "LowerLegL", "AnkleL", "UpperLegR", "LowerLegR", "AnkleR"]
LEGS = ["UpperLegL", "LowerLegL", "AnkleL", "UpperLegR", "LowerLegR", "AnkleR"]
TORSO = ["Spine", "Chest", "Neck", "Head"]
ARMS = ["UpperArmL", "LowerArmL", "UpperArmR", "LowerArmR"]

# --- poses --------------------------------------------------------------------
# A pose maps bone -> (x, y, z) degrees; poses are layered with over().

STANCE = {
    "Spine": (6, -8, 0), "Chest": (4, -10, 0), "Neck": (0, 8, 0), "Head": (-6, 10, 0),
    "UpperArmL": (-48, 0, 14), "LowerArmL": (-105, 0, 0),
    "UpperArmR": (-34, 0, -16), "LowerArmR": (-112, 0, 0),
    "UpperLegL": (-22, 0, 5), "LowerLegL": (24, 0, 0), "AnkleL": (-2, 0, 0),
    "UpperLegR": (14, 0, -5), "LowerLegR": (16, 0, 0), "AnkleR": (-12, 0, 0),
}
BREATHE = {"Spine": (8, -8, 0), "Chest": (7, -10, 0), "UpperArmL": (-50, 0, 15), "UpperArmR": (-36, 0, -17)}
GUARD = {k: STANCE[k] for k in ARMS}


def over(*poses):
    out = {}
    for p in poses:
        out.update(p)
    return out


def base(*poses):
    return over(STANCE, *poses)


# Strike poses: the limb at full extension.
JAB_L = {"UpperArmL": (-92, 0, 2), "LowerArmL": (-4, 0, 0), "Chest": (8, -14, 0), "Spine": (14, -4, 0),
         "Head": (-10, 12, 0)}
CROSS_R = {"UpperArmR": (-94, 0, -2), "LowerArmR": (-4, 0, 0), "Chest": (8, 16, 0), "Spine": (14, 4, 0),
           "Head": (-10, -14, 0), "UpperLegR": (22, 0, -5), "LowerLegR": (10, 0, 0)}
BODY_L = {"UpperArmL": (-76, 0, 2), "LowerArmL": (-8, 0, 0), "Chest": (16, -14, 0), "Spine": (22, -4, 0),
          "Head": (-16, 12, 0), "UpperLegL": (-40, 0, 5), "LowerLegL": (48, 0, 0),
          "UpperLegR": (24, 0, -5), "LowerLegR": (30, 0, 0)}
UPPER_R = {"UpperArmR": (-122, 0, -4), "LowerArmR": (-24, 0, 0), "Chest": (-6, 14, 0), "Spine": (6, 4, 0),
           "Head": (-20, -10, 0), "UpperLegL": (-10, 0, 5), "LowerLegL": (8, 0, 0),
           "UpperLegR": (6, 0, -5), "LowerLegR": (4, 0, 0)}
PALMS = {"UpperArmL": (-90, 0, -6), "LowerArmL": (-6, 0, 0), "UpperArmR": (-90, 0, 6), "LowerArmR": (-6, 0, 0),
         "Chest": (10, 0, 0), "Spine": (16, 0, 0), "Head": (-14, 0, 0)}
# Kicks: chamber (knee up), then extension.
CHAMBER_R = {"UpperLegR": (-78, 0, -4), "LowerLegR": (96, 0, 0), "Spine": (-6, -6, 0), "Chest": (0, -8, 0)}
HIGH_R = {"UpperLegR": (-104, 0, -4), "LowerLegR": (4, 0, 0), "AnkleR": (30, 0, 0), "Spine": (-22, -10, 0),
          "Chest": (-8, -12, 0), "Head": (8, 12, 0), "UpperLegL": (-4, 0, 5), "LowerLegL": (10, 0, 0)}
CHAMBER_L = {"UpperLegL": (-70, 0, 4), "LowerLegL": (92, 0, 0), "Spine": (-4, 6, 0)}
LOW_L = {"UpperLegL": (-68, 0, 4), "LowerLegL": (4, 0, 0), "AnkleL": (25, 0, 0), "Spine": (-12, 8, 0),
         "Chest": (-4, 6, 0), "UpperLegR": (20, 0, -5), "LowerLegR": (26, 0, 0)}
MID_L = {"UpperLegL": (-88, 0, 4), "LowerLegL": (6, 0, 0), "AnkleL": (28, 0, 0), "Spine": (-18, 10, 0),
         "Chest": (-6, 10, 0), "UpperLegR": (10, 0, -5), "LowerLegR": (12, 0, 0)}
SWEEP_L = {"UpperLegL": (-64, 0, 6), "LowerLegL": (4, 0, 0), "AnkleL": (20, 0, 0), "Spine": (18, 8, 0),
           "Chest": (8, 8, 0), "UpperLegR": (-10, 0, -5), "LowerLegR": (40, 0, 0)}
TUCK = {"UpperLegL": (-80, 0, 6), "LowerLegL": (110, 0, 0), "UpperLegR": (-70, 0, -6), "LowerLegR": (100, 0, 0),
        "Spine": (14, 0, 0), "UpperArmL": (-70, 0, 20), "UpperArmR": (-70, 0, -20)}
FLYING_R = {"UpperLegR": (-96, 0, -4), "LowerLegR": (0, 0, 0), "AnkleR": (30, 0, 0),
            "UpperLegL": (-40, 0, 6), "LowerLegL": (100, 0, 0), "Spine": (-16, 0, 0),
            "UpperArmL": (-60, 0, 40), "UpperArmR": (-20, 0, -40)}
CROUCH_TORSO = {"Spine": (42, -6, 0), "Chest": (24, -8, 0), "Neck": (-10, 6, 0), "Head": (-34, 8, 0)}


# --- clips --------------------------------------------------------------------

def clip(length, keys, loop=False, root=0.0, events=(), bones=None):
    """keys: [(t, pose)], each pose complete for the bones it is to key. Every
    bone of `bones` (default: those any key names) gets a key at every time,
    a bone missing from a pose taking the stance value."""
    names = bones if bones is not None else sorted({b for _, p in keys for b in p}, key=BONES.index)
    tracks = {}
    for b in names:
        track = []
        for t, p in keys:
            rot = p.get(b, STANCE.get(b, (0, 0, 0)))
            track.append({"t": round(t, 4), "rot": [float(v) for v in rot]})
        tracks[b] = track
    out = {"length": length, "loop": loop}
    if root:
        out["rootSpeed"] = root
    out["bones"] = tracks
    out["events"] = [{"t": t, "op": op} for t, op in events]
    return out


def strike_clip(length, hits, root=0.0, recover=0.12):
    """A chain of strikes: hits = [(t_contact, pose, op)]. Each strike winds
    up just before its contact, holds briefly and recovers toward the stance."""
    keys = [(0.0, base())]
    events = []
    for i, (t, pose, op) in enumerate(hits):
        start = keys[-1][0]
        wind = max(start + 0.02, t - 0.1)
        keys.append((wind, base(wind_up(pose))))
        keys.append((t, base(pose)))
        hold = t + 0.08
        keys.append((hold, base(pose)))
        events.append((round(t, 4), op))
        if i + 1 < len(hits):
            nxt = hits[i + 1][0]
            keys.append((min(hold + recover, nxt - 0.1 - 0.02) if nxt - hold > 0.16 else hold + 0.02, base()))
    keys.append((length, base()))
    keys = dedupe(keys)
    return clip(length, keys, root=root, events=events, bones=BONES[1:])


def wind_up(pose):
    """The pose a strike starts from: the striking limb drawn back a little."""
    w = {}
    for b, (x, y, z) in pose.items():
        if b.startswith("UpperArm"):
            w[b] = (-30.0, y, z)
            w["Lower" + b[5:]] = (-120.0, 0.0, 0.0)
        elif b.startswith("UpperLeg") and x < -40:
            w[b] = (-60.0, y, z)
            w["Lower" + b[5:]] = (90.0, 0.0, 0.0)
        elif b in ("Chest", "Spine"):
            w[b] = (x * 0.5, -y * 0.4, z)
    return w


def dedupe(keys):
    """Keeps times strictly increasing (a later key at the same time wins)."""
    out = []
    for t, p in sorted(keys, key=lambda k: k[0]):
        t = round(t, 4)
        if out and abs(out[-1][0] - t) < 1e-4:
            out[-1] = (t, p)
        elif out and t < out[-1][0]:
            continue
        else:
            out.append((t, p))
    return out


def hold_clip(length, poses, loop=False, root=0.0, events=(), bones=None):
    """poses: [(t, extra pose over the stance)]."""
    return clip(length, [(t, base(p)) for t, p in poses], loop=loop, root=root, events=events,
                bones=bones if bones is not None else BONES[1:])


def clips():
    c = {}
    c["idle"] = hold_clip(1.2, [(0, {}), (0.6, BREATHE), (1.2, {})], loop=True)
    c["long_wait"] = hold_clip(2.0, [
        (0, {}),
        (0.4, {"UpperArmL": (-10, 0, 60), "LowerArmL": (-40, 0, 0), "UpperArmR": (-10, 0, -60),
               "LowerArmR": (-40, 0, 0), "Head": (10, 30, 0), "Chest": (-6, 0, 0)}),
        (1.0, {"UpperArmL": (-10, 0, 60), "LowerArmL": (-40, 0, 0), "UpperArmR": (-10, 0, -60),
               "LowerArmR": (-40, 0, 0), "Head": (10, -30, 0), "Chest": (-6, 0, 0)}),
        (1.6, {"UpperArmL": (-20, 0, 20), "UpperArmR": (-20, 0, -20), "Head": (0, 0, 0)}),
        (2.0, {})], loop=True)

    # Single strikes: a step in (root motion) and one contact each.
    c["high_punch"] = strike_clip(0.55, [(0.2, CROSS_R, "enableRHand")], root=4.0)
    c["low_punch"] = strike_clip(0.55, [(0.2, BODY_L, "enableLHand")], root=4.0)
    c["high_kick"] = strike_clip(0.75, [(0.27, over(CHAMBER_R, HIGH_R), "enableRFoot")], root=2.2)
    c["low_kick"] = strike_clip(0.6, [(0.22, LOW_L, "enableLFoot")], root=3.2)

    # Combos: two to four strikes, pressing forward.
    c["combo_punch1"] = strike_clip(0.9, [(0.18, JAB_L, "enableLHand"), (0.46, CROSS_R, "enableRHand")], root=3.6)
    c["combo_punch2"] = strike_clip(1.15, [(0.18, CROSS_R, "enableRHand"), (0.46, JAB_L, "enableLHand"),
                                           (0.78, UPPER_R, "enableRHand")], root=3.4)
    c["combo_punch3"] = strike_clip(1.2, [(0.18, BODY_L, "enableLHand"), (0.46, CROSS_R, "enableRHand"),
                                          (0.82, over(UPPER_R, TUCK_HALF), "enableRHand")], root=3.4)
    c["combo_punch4"] = strike_clip(1.4, [(0.18, JAB_L, "enableLHand"), (0.44, CROSS_R, "enableRHand"),
                                          (0.72, BODY_L, "enableLHand"), (1.02, UPPER_R, "enableRHand")], root=3.2)
    c["combo_kick1"] = strike_clip(1.0, [(0.22, LOW_L, "enableLFoot"), (0.58, HIGH_R, "enableRFoot")], root=3.2)
    c["combo_kick2"] = strike_clip(1.3, [(0.25, HIGH_R, "enableRFoot"), (0.6, MID_L, "enableLFoot"),
                                         (0.95, HIGH_R, "enableRFoot")], root=2.4)
    c["combo_kick3"] = strike_clip(1.0, [(0.25, SWEEP_L, "enableLFoot"), (0.62, HIGH_R, "enableRFoot")], root=3.0)
    c["combo_kick4"] = strike_clip(1.6, [(0.22, LOW_L, "enableLFoot"), (0.55, HIGH_R, "enableRFoot"),
                                         (0.9, MID_L, "enableLFoot"), (1.25, FLYING_R, "enableRFoot")], root=3.0)
    c["jump_kick"] = clip(0.9, dedupe([(0, base()), (0.18, base(TUCK)), (0.34, base(FLYING_R)),
                                       (0.5, base(FLYING_R)), (0.72, base(TUCK_HALF)), (0.9, base())]),
                          root=3.4, events=[(0.34, "enableRFoot")], bones=BONES[1:])

    # Jumping: take-off, then the airborne pose while "InAir" holds.
    c["jump"] = hold_clip(0.3, [(0, {}), (0.12, {"UpperLegL": (-50, 0, 5), "LowerLegL": (80, 0, 0),
                                                 "UpperLegR": (-30, 0, -5), "LowerLegR": (70, 0, 0),
                                                 "Spine": (20, 0, 0)}), (0.3, TUCK)])
    c["in_air"] = hold_clip(0.8, [(0, TUCK), (0.4, over(TUCK, {"Spine": (8, 0, 0)})), (0.8, TUCK)], loop=True)

    c["taunt"] = hold_clip(1.6, [
        (0, {}),
        (0.3, {"UpperArmL": (-165, 0, 25), "LowerArmL": (-20, 0, 0), "UpperArmR": (-165, 0, -25),
               "LowerArmR": (-20, 0, 0), "Chest": (-12, 0, 0), "Head": (-20, 0, 0)}),
        (0.7, {"UpperArmL": (-150, 0, 40), "LowerArmL": (-60, 0, 0), "UpperArmR": (-150, 0, -40),
               "LowerArmR": (-60, 0, 0), "Chest": (-14, 0, 0), "Head": (-24, 0, 0)}),
        (1.1, {"UpperArmL": (-165, 0, 25), "LowerArmL": (-20, 0, 0), "UpperArmR": (-165, 0, -25),
               "LowerArmR": (-20, 0, 0), "Chest": (-12, 0, 0), "Head": (-20, 0, 0)}),
        (1.6, {})])
    flex = {"UpperArmL": (10, 0, 38), "LowerArmL": (-30, 0, 0), "UpperArmR": (10, 0, -38), "LowerArmR": (-30, 0, 0),
            "Spine": (-8, 0, 0), "Chest": (-10, 0, 0), "Head": (-16, 0, 0), "UpperLegL": (-14, 0, 14),
            "LowerLegL": (26, 0, 0), "UpperLegR": (-14, 0, -14), "LowerLegR": (26, 0, 0), "AnkleR": (-8, 0, 0)}
    c["super_charge"] = hold_clip(1.6, [(0, {}), (0.3, flex), (0.7, over(flex, {"Chest": (-14, 0, 0)})),
                                        (1.1, flex), (1.6, {})])
    # Forearms raised across the face: a guard the side camera cannot miss.
    block = {"UpperArmL": (-98, 0, -22), "LowerArmL": (-116, 0, 0), "UpperArmR": (-102, 0, 22),
             "LowerArmR": (-110, 0, 0), "Spine": (12, 0, 0), "Chest": (8, 0, 0), "Head": (8, 0, 0)}
    # On the second layer: the arms and upper body only, so the base layer
    # stays in "Idle" and the fighter keeps its guard while it blocks.
    c["block"] = hold_clip(0.6, [(0, {}), (0.08, block), (0.45, block), (0.6, {})], bones=TORSO + ARMS)
    c["deflect_power"] = hold_clip(0.7, [
        (0, {}), (0.12, {"UpperArmR": (-100, 0, -50), "LowerArmR": (-10, 0, 0), "Chest": (0, 30, 0)}),
        (0.3, {"UpperArmR": (-90, 0, 30), "LowerArmR": (-10, 0, 0), "Chest": (0, -30, 0)}),
        (0.45, {"UpperArmR": (-90, 0, 30), "LowerArmR": (-10, 0, 0), "Chest": (0, -30, 0)}), (0.7, {})])
    c["normal_power"] = clip(0.9, [(0, base()), (0.25, base(wind_up(PALMS))), (0.4, base(PALMS)),
                                   (0.6, base(PALMS)), (0.9, base())],
                             root=3.4, events=[(0.4, "enableRHand")], bones=BONES[1:])

    # Main power: charge with both hands at the hip, then thrust the ball and
    # the beam out. At the usual playback speed the thrust comes 1.5 s in,
    # when the ball leaves; the state lasts longer than the charge at every
    # playback speed, so the throw always finds it.
    charge = {"UpperArmL": (-10, 0, -24), "LowerArmL": (-86, 0, 0), "UpperArmR": (18, 0, -10),
              "LowerArmR": (-84, 0, 0), "Chest": (0, 40, 0), "Spine": (4, 16, 0), "Head": (-6, -30, 0),
              "UpperLegL": (-30, 0, 10), "LowerLegL": (34, 0, 0), "UpperLegR": (22, 0, -10), "LowerLegR": (22, 0, 0)}
    charge2 = over(charge, {"Chest": (-4, 44, 0), "Spine": (2, 18, 0)})
    thrust = over(PALMS, {"UpperLegL": (-36, 0, 8), "LowerLegL": (40, 0, 0), "UpperLegR": (26, 0, -8),
                          "LowerLegR": (20, 0, 0), "Spine": (14, 0, 0)})
    c["main_power"] = hold_clip(3.9, [(0, {}), (0.3, charge), (0.8, charge2), (1.3, charge), (1.75, charge2),
                                      (1.95, thrust), (3.5, thrust), (3.9, {})],
                                events=[(1.95, "enableBeam")])
    c["beam_start"] = hold_clip(0.5, [(0, charge), (0.12, thrust), (0.5, thrust)], events=[(0.12, "enableBeam")])
    shake = over(thrust, {"UpperArmL": (-88, 0, -8), "UpperArmR": (-92, 0, 8), "Spine": (16, 0, 0)})
    c["beam_const"] = hold_clip(0.4, [(0, thrust), (0.2, shake), (0.4, thrust)], loop=True)

    # Reactions, light to heavy.
    c["got_punched"] = hold_clip(0.45, [(0, {}), (0.08, {"Head": (-30, 14, 0), "Neck": (-12, 0, 0),
                                                         "Chest": (-10, 0, 0)}), (0.45, {})])
    c["got_punched_medium"] = hold_clip(0.55, [(0, {}), (0.1, {"Head": (-24, -30, 0), "Chest": (-8, 26, 0),
                                                               "Spine": (-6, 10, 0), "UpperArmR": (-10, 0, -30)}),
                                               (0.55, {})])
    hard_back = {"Head": (-34, 0, 0), "Neck": (-14, 0, 0), "Chest": (-18, 0, 0), "Spine": (-24, 0, 0),
                 "UpperArmL": (-40, 0, 50), "LowerArmL": (-30, 0, 0), "UpperArmR": (-40, 0, -50),
                 "LowerArmR": (-30, 0, 0), "UpperLegL": (-30, 0, 5), "LowerLegL": (40, 0, 0)}
    c["got_punched_hard"] = hold_clip(0.8, [(0, {}), (0.12, hard_back), (0.4, hard_back), (0.8, {})])
    bend = {"Spine": (30, 0, 0), "Chest": (18, 0, 0), "Head": (10, 0, 0), "UpperArmL": (-30, 0, -10),
            "LowerArmL": (-80, 0, 0), "UpperArmR": (-30, 0, 10), "LowerArmR": (-80, 0, 0),
            "UpperLegL": (-20, 0, 5), "LowerLegL": (40, 0, 0), "UpperLegR": (-10, 0, -5), "LowerLegR": (40, 0, 0)}
    c["got_kicked"] = hold_clip(0.5, [(0, {}), (0.1, bend), (0.5, {})])
    c["got_kicked_medium"] = hold_clip(0.6, [(0, {}), (0.1, over(bend, {"Chest": (16, 24, 0)})),
                                             (0.3, over(bend, {"Chest": (16, 24, 0)})), (0.6, {})])
    c["got_kicked_hard"] = hold_clip(1.0, [(0, {}), (0.12, hard_back), (0.45, over(hard_back, {"Spine": (-30, 0, 0)})),
                                           (0.75, bend), (1.0, {})])

    # Knock-out: a stagger, then the whole body falls back about the feet.
    limp = {"Head": (-20, 20, 0), "UpperArmL": (-120, 0, 60), "LowerArmL": (-10, 0, 0),
            "UpperArmR": (-110, 0, -70), "LowerArmR": (-20, 0, 0), "Spine": (-6, 0, 0), "Chest": (-4, 0, 0),
            "UpperLegL": (-20, 0, 8), "LowerLegL": (30, 0, 0), "UpperLegR": (-8, 0, -8), "LowerLegR": (10, 0, 0)}
    c["knockout"] = clip(1.6, [(0, base(hard_back, {"Root": (0, 0, 0)})),
                               (0.3, base(hard_back, {"Root": (-12, 0, 0)})),
                               (0.9, base(limp, {"Root": (-80, 0, 0)})),
                               (1.1, base(limp, {"Root": (-86, 0, 0)})),
                               (1.6, base(limp, {"Root": (-85, 0, 0), "Head": (-10, 40, 0)}))],
                         bones=BONES)

    # Second layer: the resting state keys nothing, so the base layer shows.
    c["init"] = {"length": 1.0, "loop": True, "bones": {}, "events": []}
    # The crouch ducks the upper body only: the legs stay with the base layer,
    # so a low kick performed while crouching still reaches out.
    crouch = over(CROUCH_TORSO, {"UpperArmL": (-60, 0, 10), "LowerArmL": (-110, 0, 0),
                                 "UpperArmR": (-50, 0, -10), "LowerArmR": (-115, 0, 0)})
    c["crouch"] = clip(1.0, [(0, crouch), (0.5, over(crouch, {"Spine": (44, -6, 0)})), (1.0, crouch)], loop=True,
                       bones=TORSO + ARMS)

    # Locomotion layer: legs only, with the root motion.
    c["stand"] = {"length": 1.0, "loop": True, "bones": {}, "events": []}

    def stride(length, reach, back, root):
        a = {"UpperLegL": (-reach, 0, 5), "LowerLegL": (18, 0, 0), "UpperLegR": (back, 0, -5),
             "LowerLegR": (30, 0, 0)}
        b = {"UpperLegL": (back, 0, 5), "LowerLegL": (30, 0, 0), "UpperLegR": (-reach, 0, -5),
             "LowerLegR": (18, 0, 0)}
        mid = {"UpperLegL": (-10, 0, 5), "LowerLegL": (45, 0, 0), "UpperLegR": (-10, 0, -5), "LowerLegR": (45, 0, 0)}
        return clip(length, [(0, a), (length / 4, mid), (length / 2, b), (3 * length / 4, mid), (length, a)],
                    loop=True, root=root, bones=["UpperLegL", "LowerLegL", "UpperLegR", "LowerLegR"])

    c["walk_forward"] = stride(0.8, 30, 18, 3.6)
    c["walk_back"] = stride(0.9, 24, 14, -3.0)
    c["run"] = stride(0.5, 50, 34, 8.5)
    return c


TUCK_HALF = {"UpperLegL": (-45, 0, 6), "LowerLegL": (70, 0, 0), "UpperLegR": (-20, 0, -6), "LowerLegR": (50, 0, 0)}


# --- the state machine --------------------------------------------------------

def on(param, op="if", value=None):
    c = {"param": param, "op": op}
    if value is not None:
        c["value"] = value
    return c


def go(to, *conds, exit_time=None, duration=0.1, self_ok=None):
    t = {"to": to}
    if conds:
        t["conditions"] = list(conds)
    if exit_time is not None:
        t["exitTime"] = exit_time
    t["duration"] = duration
    if self_ok is not None:
        t["canTransitionToSelf"] = self_ok
    return t


def state(name, clip_name, transitions, speed=None):
    s = {"name": name, "clip": clip_name}
    if speed is not None:
        s["speed"] = speed
    s["transitions"] = transitions
    return s


TRIGGERS = ["HighPunch", "LowPunch", "HighKick", "LowKick", "Jump", "JumpKick",
            "ComboKick1", "ComboKick2", "ComboKick3", "ComboKick4",
            "ComboPunch1", "ComboPunch2", "ComboPunch3", "ComboPunch4",
            "Taunt", "NormalPower", "MainPower", "SuperCharge", "BlockAttack", "DeflectPower",
            "BeamStruggleActive", "GotPunched", "GotPunchedMedium", "GotPunchedHard",
            "GotKicked", "GotKickedMedium", "GotKickedHard", "Dead"]
BOOLS = ["IsCrouched", "Crouch", "LongWait", "Running", "BeamStruggle"]
FLOATS = [("Health", 100), ("Forward", 0), ("InAir", 0), ("Rage", 0)]
INTS = [("MainAttacks", 0)]

# Moves started from "Idle" by a trigger of the same name: (state, clip).
MOVES = [("HighPunch", "high_punch"), ("LowPunch", "low_punch"), ("HighKick", "high_kick"),
         ("LowKick", "low_kick"),
         ("ComboKick1", "combo_kick1"), ("ComboKick2", "combo_kick2"), ("ComboKick3", "combo_kick3"),
         ("ComboKick4", "combo_kick4"),
         ("ComboPunch1", "combo_punch1"), ("ComboPunch2", "combo_punch2"), ("ComboPunch3", "combo_punch3"),
         ("ComboPunch4", "combo_punch4"),
         ("JumpKick", "jump_kick"), ("Taunt", "taunt"), ("SuperCharge", "super_charge"),
         ("DeflectPower", "deflect_power"), ("NormalPower", "normal_power")]
# Heaviest first, so that the strongest of several pending reactions plays.
REACTIONS = [("GotKickedHard", "got_kicked_hard"), ("GotPunchedHard", "got_punched_hard"),
             ("GotKickedMedium", "got_kicked_medium"), ("GotPunchedMedium", "got_punched_medium"),
             ("GotKicked", "got_kicked"), ("GotPunched", "got_punched")]


def controller():
    params = [{"name": t, "kind": "trigger"} for t in TRIGGERS]
    params += [{"name": b, "kind": "bool", "default": False} for b in BOOLS]
    params += [{"name": n, "kind": "float", "default": v} for n, v in FLOATS]
    params += [{"name": n, "kind": "int", "default": v} for n, v in INTS]

    back_to_idle = [go("Idle", exit_time=0.95, duration=0.12)]
    idle_out = [go(name, on(name), duration=0.06) for name, _ in MOVES[:4]]
    idle_out += [go(name, on(name), duration=0.06) for name, _ in MOVES[4:]]
    idle_out += [
        go("Jump", on("Jump"), duration=0.05),
        go("MainPower", on("MainPower"), duration=0.08),
        go("BeamStart", on("BeamStruggleActive"), duration=0.05),
        go("BeamConst", on("BeamStruggle"), duration=0.08),
        go("InAir", on("InAir", "greater", 0.5), duration=0.1),
        go("LongWait", on("LongWait"), duration=0.12),
    ]
    states = [state("Idle", "idle", idle_out)]
    states += [state(name, c, back_to_idle) for name, c in MOVES]
    states += [
        state("Jump", "jump", [go("InAir", exit_time=1.0, duration=0.08)]),
        state("InAir", "in_air", [go("Idle", on("InAir", "less", 0.5), duration=0.15)]),
        state("LongWait", "long_wait", [go("Idle", on("LongWait", "ifNot"), duration=0.2)]),
        # The throw: the ball leaves 1.5 s after the trigger while this state
        # plays; the beam fires from the clip's event and is then held.
        state("MainPower", "main_power", [go("BeamConst", on("BeamStruggle"), exit_time=1.0, duration=0.15),
                                          go("Idle", exit_time=1.0, duration=0.2)]),
        # Joining a beam struggle without a beam up: fire it and hold.
        state("BeamStart", "beam_start", [go("BeamConst", exit_time=1.0, duration=0.08)]),
        state("BeamConst", "beam_const", [go("MainPower", on("MainPower"), duration=0.08),
                                          go("Idle", on("BeamStruggle", "ifNot"), duration=0.2)]),
    ]
    states += [state(name, c, back_to_idle) for name, c in REACTIONS]
    states.append(state("Dead", "knockout", []))

    alive = on("Health", "greater", 0)
    any_state = [go("Dead", on("Dead"), duration=0.1, self_ok=False)]
    any_state += [go(name, on(name), alive, duration=0.05, self_ok=True) for name, _ in REACTIONS]

    base_layer = {"name": "Base", "default": "Idle", "weight": 1.0, "anyState": any_state, "states": states}
    second = {"name": "Second", "default": "Init", "weight": 1.0, "states": [
        state("Init", "init", [go("Block", on("BlockAttack"), duration=0.04),
                               go("Crouch", on("IsCrouched"), duration=0.12)]),
        state("Crouch", "crouch", [go("Block", on("BlockAttack"), duration=0.04),
                                   go("Init", on("IsCrouched", "ifNot"), duration=0.12)]),
        state("Block", "block", [go("Crouch", on("IsCrouched"), exit_time=0.95, duration=0.12),
                                 go("Init", exit_time=0.95, duration=0.12)]),
    ]}
    locomotion = {"name": "Locomotion", "default": "Stand", "weight": 1.0, "states": [
        state("Stand", "stand", [go("Running", on("Running"), on("Forward", "greater", 0.1), duration=0.15),
                                 go("Forward", on("Forward", "greater", 0.1), duration=0.15),
                                 go("Backward", on("Forward", "less", -0.1), duration=0.15)]),
        state("Forward", "walk_forward", [go("Backward", on("Forward", "less", -0.1), duration=0.15),
                                          go("Stand", on("Forward", "less", 0.1), duration=0.15),
                                          go("Running", on("Running"), duration=0.2)]),
        state("Backward", "walk_back", [go("Forward", on("Forward", "greater", 0.1), duration=0.15),
                                        go("Stand", on("Forward", "greater", -0.1), duration=0.15)]),
        state("Running", "run", [go("Stand", on("Forward", "less", 0.1), duration=0.15),
                                 go("Forward", on("Running", "ifNot"), duration=0.2)]),
    ]}
    return {"parameters": params, "layers": [base_layer, second, locomotion], "clipFiles": ["fighter_clips.json"]}


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "fighter.json"), "w") as f:
        json.dump(controller(), f, indent=1)
        f.write("\n")
    with open(os.path.join(OUT, "fighter_clips.json"), "w") as f:
        json.dump(clips(), f, indent=None, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
