// Placeholder until input, audio, rendering, effects and UI are built; delete this file then.
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/ui.h"
namespace vk {
Input::Input(Engine& engine) : engine_(engine) {}
void Input::beginFrame() {}
Audio::Audio(Engine& engine) : engine_(engine) {}
void Rendering::present() {
    if (renderer_) renderer_->render(engine_);
}
void Effects::update(float) {}
}  // namespace vk
