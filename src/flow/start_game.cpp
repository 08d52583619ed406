/*
 * startGame only sets a flag, which the late step clears before loading, so repeated calls in one
 * frame load once.
 */
#include "flow/start_game.h"

#include "platform/scene.h"

namespace vk {

const OpTable& StartGame::opTable() {
    static const OpTable t = OpTable().add("startGame", &StartGame::startGame);
    return t;
}

void StartGame::lateUpdate() {
    if (!isSwitching) return;
    isSwitching = false;
    scene().loadScene(kGameSceneIndex);
}

}  // namespace vk
