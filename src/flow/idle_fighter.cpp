#include "flow/idle_fighter.h"

#include "fighter/fighter_template.h"
#include "platform/object.h"

namespace vk {

void makeIdleFighter(GameObject* fighter) {
    if (!fighter) return;
    for (Behaviour* b : fighter->getComponentsInChildren<Behaviour>(true))
        if (!dynamic_cast<LookRig*>(b)) b->setEnabled(false);
}

}  // namespace vk
