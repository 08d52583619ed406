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
    // A fight is being watched (not the demo scene).
    bool watching() const { return static_cast<bool>(driver_); }
    // The fight watched is over.
    bool over() const;

private:
    ObjRef driver_;
    ObjRef hint_;
};

// Events, frames, screenshot, pacing. With o.frames the run lasts that many
// frames of the fixed 1/60 s step; without, until the window is closed, or,
// when a screenshot is asked for, until the fight is over (the demo scene:
// its first frame). The picture is of the last frame. A window nobody can
// see (SDL's offscreen driver) also runs on the fixed step, unpaced.
int windowedLoop(Engine& engine, sdl::Frontend& fe, const Options& o);

}  // namespace vk::app
