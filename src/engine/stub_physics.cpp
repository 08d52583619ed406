// Placeholder until the physics world is built; delete this file then.
#include "platform/physics.h"
namespace vk {
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {}
void PhysicsWorld::step(float) {}
}  // namespace vk
