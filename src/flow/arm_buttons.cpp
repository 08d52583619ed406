/*
 * Turns off the usable buttons under its object on enable and turns them on again after `delay`,
 * or on disable if that comes sooner.
 */
#include "flow/arm_buttons.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

void ArmButtons::onEnable() {
    release();
    elapsed_ = 0.f;
    for (Button* b : gameObject()->getComponentsInChildren<Button>(true)) {
        // A button that was already off is not held, so release never turns it on.
        if (!b->interactable) continue;
        b->interactable = false;
        held_.emplace_back(b);
    }
}

void ArmButtons::onDisable() { release(); }

void ArmButtons::update() {
    if (held_.empty()) return;
    elapsed_ += engine().time().unscaledDeltaTime();
    if (elapsed_ >= delay) release();
}

void ArmButtons::release() {
    for (auto& b : held_)
        if (Button* x = b.get()) x->interactable = true;
    held_.clear();
}

}  // namespace vk
