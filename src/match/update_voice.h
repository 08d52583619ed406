#pragma once
// Plays the announcement voice of fighter 1 or fighter 2 each time its
// object is shown (the versus screen carries one per side).
#include "platform/behaviour.h"

namespace vk {

class GameController;

class UpdateVoice : public ComponentOf<UpdateVoice, Behaviour> {
public:
    static constexpr const char* kTypeName = "UpdateVoice";
    Ref<GameController> gc;
    bool player1 = true;
    void onEnable() override;
    void visitRefs(RefVisitor& v) override { v(gc); }
};

}  // namespace vk
