#include "flow/fight_only_button.h"

#include "match/game_controller.h"
#include "platform/ui.h"
#include "platform/scene.h"

namespace vk {

void FightOnlyButton::update() {
    Button* b = gameObject()->getComponent<Button>();
    GameController* c = gc.get();
    if (!b || !c) return;
    GameObject* pause = c->pauseScreen.get();
    b->interactable = c->gameObject()->activeInHierarchy() && !c->gameOver && !(pause && pause->activeSelf());
}

}  // namespace vk
