/*
 * Compares each direct child's active flag with whether an opponent is set, no controller counting
 * as none, and switches those that differ.
 */
#include "online/online_only.h"

#include "match/game_controller.h"
#include "online/online_player_data.h"
#include "platform/scene.h"

namespace vk {

void OnlineOnly::lateUpdate() {
    const GameController* c = gc.get();
    const bool online = c && c->opdCurrentPlayer;
    for (GameObject* child : gameObject()->children())
        if (child->activeSelf() != online) child->setActive(online);
}

}  // namespace vk
