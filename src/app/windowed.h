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

// --fight: round 1 of a fight of fighter o.p1 (the player) against o.p2
// (the computer) in the game scene; false when no fighters can be loaded.
bool buildWindowedFight(Engine& engine, const Options& o);
// With --fight that fight, else the start-up scene (splash, then the game
// scene's intro and menus); the demo scene when there are no fighters.
void buildWindowedScene(Engine& engine, const Options& o);

// Events, frames, screenshot (o.screenshot after o.frames frames), pacing.
int windowedLoop(Engine& engine, sdl::Frontend& fe, const Options& o);

}  // namespace vk::app
