/*
 * Eases a camera towards a point offset from its target and turns it to face the target. Each
 * update blends from the position the previous late update stored, so the two must alternate. The
 * target is looked up only at start; without one the camera is not moved.
 */
#include "camera/camera_controller.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace vk {

void CameraController::start() {
    GameObject* t = scene().findWithTag("Player");
    cameraTarget_ = t;
    const Vec3 p = t ? t->position() : Vec3(0.f);
    lastPosition_ = {p.x, p.y + offsetHeight, p.z - offsetDistance};
    offset_ = {0.f, offsetHeight, -offsetDistance};
}

void CameraController::update() {
    const Input& in = engine().input();
    if (in.getKeyDown("f")) following_ = !following_;
    rotate_ = in.getKey("q") ? -1.f : in.getKey("e") ? 1.f : 0.f;
    GameObject* me = gameObject();
    GameObject* t = cameraTarget_.get();
    if (!t) return;
    const Vec3 target = t->position();
    if (following_) {
        // Positive angles turn clockwise seen from above: +z goes to +x.
        offset_ = glm::angleAxis(glm::radians(rotate_ * rotateSpeed), Vec3(0.f, 1.f, 0.f)) * offset_;
        // With smoothing 3 and a 1/60 s frame, k is 0.05, a twentieth of the remaining way; the
        // cap at 1 keeps a long frame from overshooting.
        const float k = std::min(1.f, std::max(0.f, smoothing * engine().time().deltaTime()));
        me->setPosition(lastPosition_ + (target + offset_ - lastPosition_) * k);
    } else {
        me->setPosition(lastPosition_);
    }
    const Vec3 from = me->position();
    const Vec3 dir = target - from;
    // A camera sitting on its target has no direction to normalize, so it keeps its rotation.
    if (glm::dot(dir, dir) > 1e-8f) {
        // Straight above or below the target, any horizontal heading will do.
        const Vec3 f = glm::normalize(dir);
        const Vec3 up = std::fabs(f.y) > 0.9999f ? Vec3(0.f, 0.f, 1.f) : Vec3(0.f, 1.f, 0.f);
        me->setRotation(glm::quatLookAtLH(f, up));
    }
}

void CameraController::lateUpdate() { lastPosition_ = gameObject()->position(); }

}  // namespace vk
