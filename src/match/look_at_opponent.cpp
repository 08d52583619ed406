#include "match/look_at_opponent.h"

#include <cmath>

#include "common/timers.h"
#include "fighter/fighter_controller.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

void LookAtOpponent::fixedUpdate() {
    const float dt = engine().time().deltaTime();
    GameObject* me = gameObject();

    // The opponent is looked up half a second after the fighter appears.
    if (!updateFighter) {
        counter += dt;
        if (timeAbove(counter, period)) {
            updateFighter = true;
            counter = 0.f;
            const bool side2 = me->parent() && me->parent()->name().find('2') != std::string::npos;
            GameObject* anchor = scene().findByName(side2 ? "Fighter1" : "Fighter2");
            FighterB = anchor && !anchor->children().empty() ? anchor->children().front() : nullptr;
            FighterA = me;
        }
        return;
    }

    FighterController* own = this->own();
    Animator* anim = own ? own->animator.get() : nullptr;
    if (!anim) anim = me->getComponent<Animator>();

    if (GameObject* opp = FighterB.get()) {
        const Vec3 mine = me->position();
        const Vec3 theirs = opp->position();
        // The distance the camera and the brains read.
        distance = glm::distance(mine, theirs);
        // Turn about the vertical axis only, from the idle state.
        if (distance > 2.f && anim && anim->isInState(0, "Idle") && canLookAgain) {
            canLookAgain = false;
            const float dx = theirs.x - mine.x, dz = theirs.z - mine.z;
            if (dx != 0.f || dz != 0.f) me->setRotation(quatFromYawDeg(glm::degrees(std::atan2(dx, dz))));
        }
        // Spacing along the depth axis.
        if (distance < 6.f && !(own && own->jumping) && mine.z != theirs.z) {
            Vec3 goal = mine;
            goal.z = mine.z < theirs.z ? theirs.z - 6.2f : theirs.z + 6.2f;
            me->setPosition(glm::mix(mine, goal, dt * 1.8f));
        }
    }

    // A knocked-out fighter settles to the ground.
    settleKnockedOut(dt);

    // Turn cooldown.
    if (!canLookAgain) {
        counter += dt;
        if (timeAbove(counter, period - 0.2f)) {
            canLookAgain = true;
            counter = 0.f;
        }
    }
}

FighterController* LookAtOpponent::own() {
    if (!own_) own_ = gameObject()->getComponent<FighterController>();
    return own_.get();
}

void LookAtOpponent::settleKnockedOut(float dt) {
    GameObject* me = gameObject();
    FighterController* own = this->own();
    if (!own || own->health > 0.f) return;
    // Only the height moves: the same position with the ground height as the
    // goal leaves depth and width where they are.
    float& y = me->localPosition.y;
    y = glm::mix(y, own->originalY, dt * 10.f);
    Animator* anim = own->animator.get();
    if (!anim) anim = me->getComponent<Animator>();
    if (anim) anim->setFloat("InAir", 0.f);
}

}  // namespace vk
