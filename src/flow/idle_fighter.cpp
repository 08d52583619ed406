#include "flow/idle_fighter.h"

#include "platform/behaviour.h"
#include "platform/object.h"

namespace vk {

// Every behaviour goes off: the animator and the skinned look are not
// behaviours, so the idle animation still plays and the look follows it.
void makeIdleFighter(GameObject* fighter) {
    if (!fighter) return;
    for (Behaviour* b : fighter->getComponentsInChildren<Behaviour>(true)) b->setEnabled(false);
}

}  // namespace vk
