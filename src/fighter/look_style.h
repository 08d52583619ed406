#pragma once
// The shape side of a fighter's look: build, hair, face and outfit. The
// colours live beside it in FighterLook; together they make the skinned mesh
// of src/fighter/fighter_look.cpp.
#include <string>

namespace vk {

struct LookStyle {
    // Build: girth multipliers on top of the look's overall bulk. The rig
    // (and so reach, hurt and strike volumes) is the same for everyone, so
    // fighters differ in breadth and outline, never in gameplay.
    float shoulders = 1.f;
    float waist = 1.f;
    float hips = 1.f;
    float arms = 1.f;
    float legs = 1.f;

    // Part names; an empty name means "none" (a file that names a part we do
    // not have gets it left out, with a log line).
    std::string hair = "short";  // short, spiky, long, ponytail, mohawk, bun, topknot, afro, braid, none
    std::string beard;           // full, goatee, moustache
    std::string face = "calm";   // calm, fierce, stern, cheerful
    std::string top = "shirt";   // bare, vest, shirt, longsleeve, gi, coat, armor
    std::string bottom = "trousers";  // trousers, shorts, hakama, tights, kilt
    std::string gloves = "wraps";     // none, wraps, gloves, gauntlets
    std::string boots = "shoes";      // bare, shoes, boots, tall
    std::string extra;                // scarf, cape, pads, sash
    bool belt = true;

    bool operator==(const LookStyle&) const = default;
};

}  // namespace vk
