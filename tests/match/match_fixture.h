#pragma once
// A headless fight for the match tests: the real fight scene, stages and
// fighter templates. The brains are off ("GameMode" 7) unless a test
// switches them on, and nobody presses anything, so nothing moves unless
// the test makes it. Frames last 1/64 s so sums of them are exact.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/game_wide_state.h"
#include "fighter/fighter_controller.h"
#include "match/fight_scene.h"
#include "match/game_controller.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk::test {

inline constexpr float kDt = 1.f / 64.f;

EngineConfig testConfig();
// Registers the real fighter and stage templates; the roster names.
std::vector<std::string> registerContent(Engine& engine);

class MatchTest : public ::testing::Test {
protected:
    MatchTest();

    // Sets the choices, activates the controller and runs the frame in which
    // its start builds the first round.
    void startRound(int p1 = 0, int p2 = 1);
    void step(int frames = 1) { engine.runFrames(frames, kDt); }
    // Runs frames until `s` seconds of game time passed (slow motion makes
    // that more frames than real seconds).
    void runSeconds(float s) {
        const double end = engine.time().time() + s - 1e-6;
        for (int i = 0; i < 200000 && engine.time().time() < end; ++i) step();
    }

    FighterController& f1() { return *gc->player1FighterController.get(); }
    FighterController& f2() { return *gc->player2FighterController.get(); }
    Animator& anim(FighterController& f) { return *f.gameObject()->getComponent<Animator>(); }
    GameObject* part(FighterController& f, const char* name) { return f.gameObject()->findDescendant(name); }
    // Records that `entering` touched the hurt volume `hurtName` of `victim`.
    void contact(GameObject* entering, FighterController& victim, const char* hurtName = "HurtTorso");
    // A strike volume of the attacker shown and touching the victim; one
    // frame resolves it.
    void strike(FighterController& attacker, FighterController& victim, bool kick);
    std::string callOut(int side) const;
    bool shown(const ObjRef& o) const { return o && o->activeSelf(); }

    Engine engine;
    std::vector<std::string> names;  // the roster
    FightScene fs;
    GameController* gc = nullptr;
    GameWideState& wide;
};

}  // namespace vk::test
