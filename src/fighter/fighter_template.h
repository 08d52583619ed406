#pragma once
// Fighter templates: one object template per roster name, built from
// data/fighters/<name>.json (display name, two looks, attack values, sounds)
// on one shared rig and the shared state machine data/animation/fighter.json.
// The roster in fighter index order is data/fighters/roster.json.
//
// The hierarchy of a fighter (it faces +z at yaw 0, feet on its origin):
//   <name>            FighterController, Animator, AudioSource
//     Root > Hips > Spine > Chest > Neck > Head       the rig (bones, no shapes)
//                          Chest > UpperArmL/R > LowerArmL/R
//            Hips > UpperLegL/R > LowerLegL/R > AnkleL/R
//       LowerArmR/L: "RightHand", "LeftHand"           strike volumes (inactive)
//       AnkleR/L:    "RightFoot", "LeftFoot"
//       Head: "HurtHead", Chest: "HurtTorso", Hips: "HurtLegs"   hurt volumes
//     PrimaryLook, SecondaryLook   the two looks: one skinned mesh each, over the rig
//     MainPowerStart, Aura, WaveBelow   effects
//     PowerBall                         the main-power ball template (inactive)
//     Beam > BeamBall                   the beam and its ball (inactive)
//     Cinematic                         a camera facing the fighter (inactive)
//
// A fighter file (colours are 3 or 4 numbers from 0 to 1; only displayName,
// and body and trim of both looks, are required; the two looks must differ):
//   {"displayName": "Arden Vale",
//    "looks": {"primary":   {"body": [..], "trim": [..], "skin": [..], "hair": [..],
//                            "shoes": [..], "accent": [..], "bulk": 1.0, "head": 1.0,
//                            "build": {"shoulders": 1.1, "waist": 1.0, "hips": 1.0,
//                                      "arms": 1.0, "legs": 1.0},
//                            "hairStyle": "spiky", "beard": "goatee",
//                            "face": "fierce",
//                            "outfit": {"top": "gi", "bottom": "hakama", "gloves": "wraps",
//                                       "boots": "shoes", "belt": true, "extra": "scarf"}},
//              "secondary": {...}},
//    (the part names are listed in fighter/look_style.h; docs/content-fighters.md)
//    "power": [..],                      ball, beam, charge and aura colour
//    "values": {"kickAttack": 6, "punchAttack": 4, "mainAttack": 25, "delayInButton": 0.5,
//               "periodForward": 0.5, "powerImpactedPeriod": 1, "periodWait": 4,
//               "punchImpactedPeriod": 0.3, "counterJumpPeriod": 0.9, "periodRun": 1.3},
//    "sounds": {"kick1Sound": "kick1", "kick2Sound": "kick2", "punch1Sound": "punch1",
//               "punch2Sound": "punch2", "jumpSound": "jump", "mainPowerSound": "main_power",
//               "landSound": "land", "beamSound": "beam", "powerBallSound": "power_ball",
//               "rageSound": "rage", "grunts": ["grunt1", "grunt2"]}}
// Adding a fighter: a file here and its name at the end of roster.json.
//
// The builder gives the fighter its own behaviour and what it owns; the
// behaviours of the fight around it (facing, hurt volumes, beam line, ball
// checks) belong to the match, which adds them through the equip hook.
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "fighter/look_style.h"
#include "platform/math.h"

namespace vk {

class Log;
class Scene;

struct FighterLook {
    Color body{0.6f, 0.6f, 0.6f, 1.f};  // torso and sleeves
    Color trim{0.2f, 0.2f, 0.2f, 1.f};  // hips, legs, gloves
    Color skin{0.85f, 0.68f, 0.55f, 1.f};
    Color hair{0.1f, 0.08f, 0.06f, 1.f};
    Color shoes{0.1f, 0.1f, 0.1f, 1.f};
    Color accent{0.92f, 0.9f, 0.82f, 1.f};  // belt, wraps, scarf, sash, pads
    float bulk = 1.f;  // thickness of torso and limbs
    float head = 1.f;  // head size
    LookStyle style;   // build, hair, face, outfit
    bool operator==(const FighterLook&) const = default;
};

// What a fighter file says; the template values keep FighterController's
// defaults where the file is silent.
struct FighterFile {
    std::string name;         // template name (the roster entry)
    std::string displayName;  // full name for screens
    FighterLook primary, secondary;
    Color power{0.4f, 0.8f, 1.f, 1.f};  // ball, beam, charge and aura
    float kickAttack = 6.f, punchAttack = 4.f, mainAttack = 25.f;
    float delayInButton = 0.5f, periodForward = 0.5f, powerImpactedPeriod = 1.f, periodWait = 4.f,
          punchImpactedPeriod = 0.3f, counterJumpPeriod = 0.9f, periodRun = 1.3f;
    std::string kick1Sound = "kick1", kick2Sound = "kick2", punch1Sound = "punch1", punch2Sound = "punch2",
                jumpSound = "jump", mainPowerSound = "main_power", landSound = "land", beamSound = "beam",
                powerBallSound = "power_ball", rageSound = "rage";
    std::vector<std::string> grunts{"grunt1", "grunt2", "grunt3"};
};

// The parts of a freshly built template that the code around the fighter
// equips with its own behaviours. All are template objects of that fighter.
struct FighterParts {
    GameObject* root = nullptr;
    std::vector<GameObject*> hurtVolumes;  // trigger spheres on the body that strikes land on
    std::vector<GameObject*> balls;        // the main-power ball template and the beam's ball
    GameObject* beam = nullptr;            // the beam object, with its volumetric line
    GameObject* beamBall = nullptr;        // the ball at the head of the beam
};
// Called once per template as it is built, after the fighter's own parts.
using FighterEquip = std::function<void(const FighterParts&)>;

// The rig's size: a fighter stands about this tall (world units).
float fighterHeight();

// Template names in fighter index order (the match's characters). A missing
// or malformed roster is logged and gives an empty list; a bad entry cuts
// the list there.
std::vector<std::string> loadRoster(const std::string& contentDir, Log& log);

// Reads data/fighters/<name>.json; false (and a log line naming the file
// and the fault) when it is missing or malformed.
bool loadFighterData(const std::string& contentDir, const std::string& name, Log& log, FighterFile& out);

// Adds a template loader that builds the roster's fighters by name; names
// outside the roster are left to other loaders. A fighter whose file is
// missing or malformed, or whose state machine would leave it frozen, is
// logged and gives no template. `equip`, when given, is called on every
// template built. Returns the roster (read once, so its faults are said
// once).
std::vector<std::string> registerFighterTemplates(Scene& scene, const std::string& contentDir,
                                                  FighterEquip equip = {});

// Builds the template from data already read (tests, tools).
GameObject* buildFighterTemplate(Scene& scene, const FighterFile& data, const FighterEquip& equip = {});

}  // namespace vk
