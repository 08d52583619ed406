// Placeholders for the facilities that are still to be built; each moves to
// its own file as it is filled in.
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace vk {

void PhysicsWorld::step(float) {}
void AnimationSystem::update(float) {}
void Input::beginFrame() {}
void Rendering::present() {}

}  // namespace vk
