// Placeholder until the animation system is built; delete this file then.
#include "platform/animation.h"
namespace vk {
AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {}
void AnimationSystem::update(float) {}
}  // namespace vk
