/*
 * Effects report their attach, detach and activation to the engine's Effects registry, whose
 * per-frame update then adds the frame time to the age of those on its active list.
 */
#include "platform/effects.h"

#include <algorithm>

#include "platform/engine.h"

namespace vk {

void Effect::attached() {
    // A copy of a template or of a live effect must not inherit its progress.
    age_ = 0.f;
    plays_ = 0;
    engine().effects().add(this);
}

void Effect::detached() { engine().effects().remove(this); }

void Effect::activeChanged(bool active) {
    engine().effects().activeChanged(this, active);
    // Deactivation stops here, so the age and play count stay as the last run left them.
    if (!active) return;
    age_ = 0.f;
    ++plays_;
}

void Effects::add(Effect* e) {
    if (e && std::find(effects_.begin(), effects_.end(), e) == effects_.end()) effects_.push_back(e);
}

void Effects::remove(Effect* e) {
    effects_.erase(std::remove(effects_.begin(), effects_.end(), e), effects_.end());
    // update() follows these raw pointers, so a detached effect must leave this list too.
    active_.erase(std::remove(active_.begin(), active_.end(), e), active_.end());
}

void Effects::activeChanged(Effect* e, bool active) {
    auto it = std::find(active_.begin(), active_.end(), e);
    if (active && it == active_.end())
        active_.push_back(e);
    else if (!active && it != active_.end())
        active_.erase(it);
}

void Effects::update(float dt) {
    for (Effect* e : active_) {
        GameObject* o = e->gameObject();
        if (o && o->activeInHierarchy()) e->age_ += dt;
    }
}

}  // namespace vk
