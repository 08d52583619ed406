#include "flow/fight_only_button.h"

#include "flow/attract_mode.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/scene.h"

namespace vk {

void FightOnlyButton::update() {
    GameObject* b = button.get();
    GameController* c = gc.get();
    if (!b || !c) return;
    GameObject* pause = c->pauseScreen.get();
    // A demo fight cannot be paused: any input ends it (AttractMode).
    const bool demo = engine().shared<AttractState>().running;
    const bool running =
        !demo && c->gameObject()->activeInHierarchy() && !c->gameOver && !(pause && pause->activeSelf());
    if (b->activeSelf() != running) b->setActive(running);
}

}  // namespace vk
