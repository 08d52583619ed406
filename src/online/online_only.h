#pragma once
// Keeps its object's children shown only while a fight has an online
// opponent (GameController::opdCurrentPlayer): the names of the versus
// screen and the badges of the fight's display belong to online fights,
// and an arcade fight after an online one must not show the last
// opponent's.
#include "platform/behaviour.h"

namespace vk {

class GameController;

class OnlineOnly : public ComponentOf<OnlineOnly, Behaviour> {
public:
    static constexpr const char* kTypeName = "OnlineOnly";
    Ref<GameController> gc;
    void lateUpdate() override;
    void visitRefs(RefVisitor& v) override { v(gc); }
};

}  // namespace vk
