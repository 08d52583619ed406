// Hand-over points to the online flow. Until the online screen is built they
// only say that they were reached; the online work replaces this file.
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace vk {

void GameController::onlineResultUpdate(bool playerWon) {
    engine().log().line(std::string("onlineResultUpdate: no online flow in this build (player ") +
                        (playerWon ? "won" : "lost") + ")");
}

void GameController::goToOnlineScreen() { engine().log().line("goToOnlineScreen: no online screen in this build"); }

}  // namespace vk
