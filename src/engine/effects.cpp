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
    if (!active) return;
    age_ = 0.f;
    ++plays_;
}

void Effects::add(Effect* e) {
    if (e && std::find(effects_.begin(), effects_.end(), e) == effects_.end()) effects_.push_back(e);
}

void Effects::remove(Effect* e) { effects_.erase(std::remove(effects_.begin(), effects_.end(), e), effects_.end()); }

void Effects::update(float dt) {
    for (Effect* e : effects_) {
        GameObject* o = e->gameObject();
        if (o && o->activeInHierarchy()) e->age_ += dt;
    }
}

}  // namespace vk
