/*
 * Sums frame time and deactivates the object past the limit; disableThis is also registered as an
 * operation.
 */
#include "common/deactive_after_time.h"

#include "platform/engine.h"

namespace vk {

const OpTable& DeactiveAfterTime::opTable() {
    static const OpTable t = OpTable().add("disableThis", &DeactiveAfterTime::disableThis);
    return t;
}

void DeactiveAfterTime::lateUpdate() {
    counter += engine().time().deltaTime();
    // Strictly more: at a time of 2, a sum of exactly 2 waits another frame.
    if (counter > time) {
        counter = 0.f;
        disableThis();
    }
}

void DeactiveAfterTime::disableThis() {
    if (GameObject* o = gameObject()) o->setActive(false);
}

}  // namespace vk
