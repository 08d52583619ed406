#pragma once
// On every fighter's root: turns the fighter toward its opponent, keeps the
// two apart along the depth axis, and lets a knocked-out fighter settle.
#include "platform/behaviour.h"

namespace vk {

class FighterController;

class LookAtOpponent : public ComponentOf<LookAtOpponent, Behaviour> {
public:
    static constexpr const char* kTypeName = "LookAtOpponent";

    ObjRef FighterA;  // the own fighter, set once the opponent is found
    ObjRef FighterB;  // the opponent
    float counter = 0.f;  // search delay first, then the turn cooldown
    float period = 0.5f;  // search delay; the turn cooldown is period - 0.2
    bool updateFighter = false;
    bool canLookAgain = true;
    float distance = 0.f;

    void fixedUpdate() override;

    // A knocked-out fighter sinks toward its ground height and takes the
    // grounded pose, one physics step of `dt`. The match keeps calling it
    // after the round end has switched this behaviour off, so that a
    // fighter knocked out in the air still comes down.
    void settleKnockedOut(float dt);

    void visitRefs(RefVisitor& v) override {
        v(FighterA);
        v(FighterB);
        v(own_);
    }

private:
    // The FighterController on the same object, found once.
    FighterController* own();
    Ref<FighterController> own_;
};

}  // namespace vk
