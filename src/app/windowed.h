#pragma once
// The pieces of the windowed run, for tests that drive the front end in
// their own process (under a virtual display).
#include "app/options.h"

namespace vk {
class Engine;
namespace sdl {
class Frontend;
}
}  // namespace vk

namespace vk::app {

// A fight of fighter o.p1 (the player) against o.p2 (the computer); false
// when no fighters can be loaded.
bool buildWindowedFight(Engine& engine, const Options& o);
// The fight, or the demo scene when there are no fighters.
void buildWindowedScene(Engine& engine, const Options& o);
// Events, frames, screenshot (o.screenshot after o.frames frames), pacing.
int windowedLoop(Engine& engine, sdl::Frontend& fe, const Options& o);

}  // namespace vk::app
