/*
 * Adds the match behaviours to a fighter's parts, by handing the equipping function to the
 * template builder as a callback.
 */
#include "match/fight_templates.h"

#include "fighter/fighter_template.h"
#include "match/detect_impact.h"
#include "match/increase_beam.h"
#include "match/look_at_opponent.h"
#include "match/power_check.h"
#include "platform/effects.h"
#include "platform/scene.h"

namespace vk {

void equipForFight(const FighterParts& parts) {
    if (parts.root) parts.root->addComponent<LookAtOpponent>();
    // The root and beam may be null and are skipped, but entries in these lists must not be.
    for (GameObject* h : parts.hurtVolumes) h->addComponent<DetectImpact>();
    for (GameObject* b : parts.balls) b->addComponent<PowerCheck>();
    if (parts.beam) {
        auto* ib = parts.beam->addComponent<IncreaseBeam>();
        // The line is looked up on the beam object itself, while the ball comes from the parts as
        // a separate object.
        ib->vlb = parts.beam->getComponent<VolumetricLine>();
        ib->ball = parts.beamBall;
    }
}

std::vector<std::string> registerFightTemplates(Scene& scene, const std::string& contentDir) {
    return registerFighterTemplates(scene, contentDir, equipForFight);
}

}  // namespace vk
