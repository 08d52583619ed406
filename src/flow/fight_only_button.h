#pragma once
// A button of the fight's display (pause) that shows only while a round
// runs: a Submit between rounds, on the pause menu or on a result screen
// (the pad's A is also a kick) cannot reach it, and the pad navigation does
// not count it. Sits on the button's holder, which stays shown.
#include "platform/behaviour.h"

namespace vk {

class GameController;

class FightOnlyButton : public ComponentOf<FightOnlyButton, Behaviour> {
public:
    static constexpr const char* kTypeName = "FightOnlyButton";
    Ref<GameController> gc;
    ObjRef button;
    void update() override;
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(button);
    }
};

}  // namespace vk
