/*
 * On each enable, shows the badge exactly when fighterUnlocked is false for this fighter.
 */
#include "flow/lock_mark.h"

#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk {

void LockMark::onEnable() {
    GameController* c = gc.get();
    if (GameObject* m = mark.get(); m && c) m->setActive(!c->fighterUnlocked(fighter));
}

}  // namespace vk
