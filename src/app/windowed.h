#pragma once
// The pieces of the windowed run, for tests that drive the front end in
// their own process (under a virtual display).
#include "app/options.h"
#include "platform/object.h"

namespace vk {
class Engine;
namespace sdl {
class Frontend;
}
}  // namespace vk

namespace vk::app {

// A fight of fighter o.p1 (the player) against o.p2 (the computer); false,
// with the reason in `why`, when the content does not make that fight.
bool buildWindowedFight(Engine& engine, const Options& o, std::string* why = nullptr);
// The fight, or the demo scene (saying why) when there is none.
void buildWindowedScene(Engine& engine, const Options& o);
// Once the fight is over it says how to go on, and Submit (Enter, Space, the
// pad's A or Start) sets the same fight up again.
class Rematch {
public:
    void watch(Engine& engine);
    // Call between frames. True when it started a new fight.
    bool step(Engine& engine, const Options& o);

private:
    ObjRef driver_;
    ObjRef hint_;
};

// Events, frames, screenshot (o.screenshot after o.frames frames), pacing.
int windowedLoop(Engine& engine, sdl::Frontend& fe, const Options& o);

}  // namespace vk::app
