// Hand-over points to the screen flow and the online result update. Until
// those are built they only say that they were reached; the flow issue
// replaces this file with the real operations (and adds its own ops here).
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace vk {

void addFlowOps(OpTable& table) {
    table.add("startGameAfterDelay", &GameController::startGameAfterDelay)
        .add("levelOver", &GameController::levelOver)
        .add("onlineResultUpdate", &GameController::onlineResultUpdate);
}

void GameController::startGameAfterDelay() { engine().log().line("startGameAfterDelay: no screen flow in this build"); }

void GameController::levelOver() { engine().log().line("levelOver: no ladder flow in this build"); }

void GameController::onlineResultUpdate(bool playerWon) {
    engine().log().line(std::string("onlineResultUpdate: no online flow in this build (player ") +
                        (playerWon ? "won" : "lost") + ")");
}

}  // namespace vk
