#pragma once
// The real game scene for the flow tests, built headless on a fresh engine
// with an in-memory store: screens, the fight, the backdrop. Frames last
// 1/64 s so sums of them are exact; the computer brains are off ("GameMode"
// 7) unless a test switches them on, so a fight only moves when the test
// makes it.
#include <gtest/gtest.h>

#include <string>

#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk::test {

inline constexpr float kFlowDt = 1.f / 64.f;

EngineConfig flowConfig(uint64_t seed = 1, const std::string& contentDir = {});

// One run of the game: an engine (in-memory store, or the file store at
// `storePath`, as a program start would open it) with the game scene loaded.
class GameRun {
public:
    // `contentDir`: a content folder of the test's own (empty: the shipped data/).
    explicit GameRun(const std::string& storePath = {}, bool brainsOff = true, const std::string& contentDir = {});

    // Loads (again) the game scene and finds its controller.
    void loadGame();
    // The controller of the scene loaded now (after a reload the flow asked for).
    void findController();
    Scene& scene() { return engine.scene(); }
    void step(int frames = 1) { engine.runFrames(frames, kFlowDt); }
    void seconds(float s) { step(static_cast<int>(s * 64.f + 0.5f)); }
    // A pointer press on the named control (it must be shown and on top),
    // then a few frames for the screen to follow.
    void click(const std::string& name);
    bool reachable(const std::string& name);
    // Opens the named drop-down with the pointer and picks its row `index`.
    void choose(const std::string& name, int index);
    bool shown(const ObjRef& o) const { return o && o->activeInHierarchy(); }
    // A key held for a few frames, as a finger taps it.
    void tapKey(const std::string& key, int frames = 3);
    void tapPad(const std::string& button, int frames = 3);
    void padAxis(const std::string& axis, float value, int frames);
    // title -> main menu (the intro skipped)
    void toMainMenu();
    // ... -> arcade -> difficulty d -> fighter p1 -> versus; `fight` waits the versus screen out.
    void arcadeFight(int difficulty, int p1, bool fight = true);
    // The round's end through the real hit path: fighter 2 (or 1) down to 0.
    void knockOut(int loser);
    // Wins the round that runs now (and every round of the fight), then waits for the result screen.
    void winFight();
    void loseFight();

    Engine engine;
    GameController* gc = nullptr;
};

class FlowTest : public ::testing::Test, public GameRun {};

}  // namespace vk::test
