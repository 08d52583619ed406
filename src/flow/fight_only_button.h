#pragma once
// A button of the fight's display (pause): it takes presses only while a
// round runs, so a Submit between rounds or on a result screen (the pad's A
// is also a kick) cannot reach it.
#include "platform/behaviour.h"

namespace vk {

class GameController;

class FightOnlyButton : public ComponentOf<FightOnlyButton, Behaviour> {
public:
    static constexpr const char* kTypeName = "FightOnlyButton";
    Ref<GameController> gc;
    void update() override;
    void visitRefs(RefVisitor& v) override { v(gc); }
};

}  // namespace vk
