#pragma once
// The pieces of the windowed run, for tests that drive the front end in
// their own process (under a virtual display).
#include <string>

#include "app/options.h"

namespace vk {
class Engine;
class Log;
namespace sdl {
class Frontend;
}
}  // namespace vk

namespace vk::app {

// --fight: round 1 of a fight of fighter o.p1 (the player) against o.p2
// (the computer) in the game scene (--training: a training session of o.p1
// against the dummy o.p2); false, with the reason in `why`, when the
// content does not make that fight.
bool buildWindowedFight(Engine& engine, const Options& o, std::string* why = nullptr);
// With --fight that fight, else the start-up scene (splash, then the game
// scene's intro and menus); the demo scene when there are no fighters.
void buildWindowedScene(Engine& engine, const Options& o);

// Events, frames, screenshot, pacing. With o.frames the run lasts that many
// frames of the fixed 1/60 s step; without, until the window is closed, or,
// when a screenshot is asked for, until the --fight is decided (without
// --fight, or in the demo scene: its first frame). The picture is of the last frame. A window nobody can
// see (SDL's offscreen driver) also runs on the fixed step, unpaced.
int windowedLoop(Engine& engine, sdl::Frontend& fe, const Options& o);

// The replay viewer in this window (its own engine, the window moved to it
// and back); false when the window was closed meanwhile. A replay that
// cannot be read is said in `log` and in `problem`, and nothing opens.
bool watchReplayInWindow(sdl::Frontend& fe, const std::string& path, Log& log, bool fixedStep,
                         std::string* problem = nullptr);

}  // namespace vk::app
