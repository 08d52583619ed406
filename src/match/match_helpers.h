#pragma once
// Small helpers the match's source files share: a fighter's animator and its
// parameters. (Showing, hiding and showing again are the object's own:
// platform/object.h.)
#include "fighter/fighter_controller.h"
#include "platform/animation.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vk::match {

// The fighter's state machine: the field once its start has run, else the
// component on its object (a fighter hit before its first frame).
inline Animator* animatorOf(FighterController* f) {
    if (!f) return nullptr;
    if (Animator* a = f->animator.get()) return a;
    return f->gameObject()->getComponent<Animator>();
}
inline void trigger(FighterController* f, const char* name) {
    if (Animator* a = animatorOf(f)) a->setTrigger(name);
}
inline void setFloat(FighterController* f, const char* name, float v) {
    if (Animator* a = animatorOf(f)) a->setFloat(name, v);
}
inline float getFloat(FighterController* f, const char* name) {
    Animator* a = animatorOf(f);
    return a ? a->getFloat(name) : 0.f;
}
inline int mainAttacks(FighterController* f) {
    Animator* a = animatorOf(f);
    return a ? a->getInteger("MainAttacks") : 0;
}

}  // namespace vk::match
