/*
 * Each time it is enabled, switches its own object off if the controller reports ladderCompleted.
 */
#include "flow/hide_when_ladder_complete.h"

#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk {

void HideWhenLadderComplete::onEnable() {
    if (GameController* c = gc.get(); c && c->ladderCompleted()) gameObject()->setActive(false);
}

}  // namespace vk
