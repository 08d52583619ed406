/*
 * Both contact callbacks hand the other object to touched, which compares ball layers and sets the
 * shared struggle flag that the round code times.
 */
#include "match/power_check.h"

#include "common/fight_rules.h"
#include "common/game_wide_state.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace vk {

void PowerCheck::touched(const GameObject& other) {
    const int l = other.layer();
    if ((l != kFighter1BallLayer && l != kFighter2BallLayer) || l == gameObject()->layer()) return;
    GameWideState& w = engine().shared<GameWideState>();
    // When both balls report the same contact, the second report must not restart the counter.
    if (w.beamStruggle) return;
    w.beamStruggleCounter = 0.f;
    w.beamStruggle = true;
}

void PowerCheck::onCollisionEnter(const Collision& collision) {
    if (collision.gameObject) touched(*collision.gameObject);
}

void PowerCheck::onTriggerEnter(Collider& other) {
    if (other.gameObject()) touched(*other.gameObject());
}

}  // namespace vk
