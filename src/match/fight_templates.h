#pragma once
// The fighter templates as a fight uses them: the fighter builder's
// templates, equipped with the match's behaviours.
#include <string>
#include <vector>

namespace vk {

class Scene;
struct FighterParts;

// LookAtOpponent on the fighter, DetectImpact on every hurt volume,
// PowerCheck on both balls, and IncreaseBeam on the beam (its line and the
// ball at its head).
void equipForFight(const FighterParts& parts);

// registerFighterTemplates with equipForFight: what every fight registers.
// Returns the roster.
std::vector<std::string> registerFightTemplates(Scene& scene, const std::string& contentDir);

}  // namespace vk
