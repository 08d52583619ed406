#pragma once
// Plays the chosen fighter's announcement voice (GameController's
// `heroVoices`, by fighter index) each time its object is shown: the versus
// screen carries one for each side. Nothing is played while that side has
// no fighter chosen (index -1) or its index has no voice.
//
// `delay` holds a side back after the showing, so that the second name is
// called once the first has been said rather than over it; hiding the
// object before then drops the call.
#include "platform/behaviour.h"

namespace vk {

class GameController;

class UpdateVoice : public ComponentOf<UpdateVoice, Behaviour> {
public:
    static constexpr const char* kTypeName = "UpdateVoice";
    VK_DECLARE_OPS

    Ref<GameController> gc;
    bool player1 = true;  // true: fighter 1's voice (`selectedPlayer`); false: fighter 2's (`currentStage`)
    float delay = 0.f;    // seconds after the showing

    void onEnable() override;
    void onDisable() override;
    // Plays the voice now (the delayed call).
    void playVoice();
    void visitRefs(RefVisitor& v) override { v(gc); }
};

}  // namespace vk
