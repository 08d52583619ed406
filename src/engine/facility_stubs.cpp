// Placeholders for the facilities that are still to be built; each moves to
// its own file as it is filled in (delete the matching lines here then).
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace vk {

// physics
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {}
void PhysicsWorld::step(float) {}
// animation
AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {}
void AnimationSystem::update(float) {}
// input
Input::Input(Engine& engine) : engine_(engine) {}
void Input::beginFrame() {}
// audio
Audio::Audio(Engine& engine) : engine_(engine) {}
// rendering
void Rendering::present() {
    if (renderer_) renderer_->render(engine_);
}
// effects
void Effects::update(float) {}

}  // namespace vk
