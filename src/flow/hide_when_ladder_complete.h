#pragma once
// On the won-fight screen: once the arcade ladder is completed there is no
// next opponent, so the completion screen stands in its place (it offers
// another fighter and the main menu only).
#include "platform/behaviour.h"

namespace vk {

class GameController;

class HideWhenLadderComplete : public ComponentOf<HideWhenLadderComplete, Behaviour> {
public:
    static constexpr const char* kTypeName = "HideWhenLadderComplete";
    Ref<GameController> gc;
    void onEnable() override;
    void visitRefs(RefVisitor& v) override { v(gc); }
};

}  // namespace vk
