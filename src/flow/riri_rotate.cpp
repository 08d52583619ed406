#include "flow/riri_rotate.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

void riri_rotate::update() {
    const float dt = engine().time().deltaTime();
    GameObject* o = gameObject();
    // About the object's own axes: the turn is applied on the local side.
    o->localRotation = glm::normalize(o->localRotation * quatFromEulerDeg({rotate_x * dt, rotate_y * dt, rotate_z * dt}));
}

}  // namespace vk
