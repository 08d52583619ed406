/*
 * Counts real time from onEnable and sends `op` to the target once, from a key or the timeout in
 * update, or from a pointer press. Either way waits for armDelay and the blocker.
 */
#include "flow/any_input.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace vk {

void AnyInput::visitRefs(RefVisitor& v) {
    v(target);
    v(blocker);
    if (auto* r = std::get_if<ObjRef>(&arg.value)) v(*r);
}

void AnyInput::onEnable() {
    elapsed_ = 0.f;
    fired_ = false;
}

void AnyInput::update() {
    if (fired_) return;
    // Real time: a splash or title is no part of the fight's clock.
    elapsed_ += engine().time().unscaledDeltaTime();
    // Time counts on while blocked, so a timeout that ran out behind the blocker fires on the
    // first update after it hides.
    if (elapsed_ < armDelay || blocked()) return;
    if (engine().input().anyKeyDown() || (timeout >= 0.f && elapsed_ >= timeout)) fire();
}

void AnyInput::onPointerDown() {
    if (!fired_ && elapsed_ >= armDelay && !blocked()) fire();
}

bool AnyInput::blocked() const {
    const GameObject* b = blocker.get();
    return b && b->activeInHierarchy();
}

void AnyInput::fire() {
    fired_ = true;
    if (hideSelf) gameObject()->setActive(false);
    if (GameObject* t = target.get()) t->sendMessage(op, arg);
}

}  // namespace vk
