#pragma once
// A small scene of two capsule fighters on a stage, with health bars, for
// the front end to show (and to be measured with) when no fight is built.
namespace vk {
class Engine;
}

namespace vk::sdl {

void buildDemoScene(Engine& engine);

}  // namespace vk::sdl
