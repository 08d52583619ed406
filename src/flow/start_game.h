#pragma once
// On the start-up scene: startGame (bound to the splash's input) asks for
// the game scene, which loads in the next late step.
#include "platform/behaviour.h"

namespace vk {

class StartGame : public ComponentOf<StartGame, Behaviour> {
public:
    static constexpr const char* kTypeName = "StartGame";
    VK_DECLARE_OPS

    bool isSwitching = false;
    static constexpr int kGameSceneIndex = 1;

    void startGame() { isSwitching = true; }
    void lateUpdate() override;
};

}  // namespace vk
