#pragma once
// Plays the chosen fighter's announcement voice (GameController's
// `heroVoices`, by fighter index) each time its object is shown: the versus
// screen carries one for each side. Nothing is played while that side has
// no fighter chosen (index -1) or its index has no voice.
#include "platform/behaviour.h"

namespace vk {

class GameController;

class UpdateVoice : public ComponentOf<UpdateVoice, Behaviour> {
public:
    static constexpr const char* kTypeName = "UpdateVoice";

    Ref<GameController> gc;
    bool player1 = true;  // true: fighter 1's voice (`selectedPlayer`); false: fighter 2's (`currentStage`)

    void onEnable() override;
    void visitRefs(RefVisitor& v) override { v(gc); }
};

}  // namespace vk
