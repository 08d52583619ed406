// The shipped fighters in the real fight scene: walking in, then a pressed
// punch and a pressed kick that land on the opponent through the physics
// contacts, with the match taking the health off.
#include <functional>

#include "common/game_wide_state.h"
#include "content_fixture.h"
#include "match/fight_scene.h"
#include "match/fight_templates.h"
#include "match/game_controller.h"
#include "match/stage_template.h"
#include "platform/input.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

class FightContentTest : public ::testing::Test {
protected:
    FightContentTest() : engine(contentConfig()) {
        registerStageTemplates(engine.scene());
        registerFightTemplates(engine.scene(), engine.config().contentDir);
        names = loadRoster(engine.config().contentDir, engine.log());
        fs = buildFightScene(engine.scene(), {names, loadStageList(engine)});
        engine.prefs().setInt("GameMode", 7);  // the computer stands still
    }
    void startRound(int p1, int p2) {
        GameController* gc = fs.controller;
        gc->selectedPlayer = p1;
        gc->currentStage = p2;
        gc->selectedStage = 0;
        gc->gameObject()->setActive(true);
        step(2);
    }
    void step(int frames = 1) { engine.runFrames(frames, kDt); }
    FighterController& f1() { return *fs.controller->player1FighterController.get(); }
    FighterController& f2() { return *fs.controller->player2FighterController.get(); }
    float distance() { return glm::distance(f1().gameObject()->position(), f2().gameObject()->position()); }
    void press(const char* axis, int frames = 3) {
        engine.input().setVirtualAxis(axis, 1.f);
        step(frames);
        engine.input().setVirtualAxis(axis, 0.f);
    }
    // Runs until pred holds or `seconds` of game time passed (the impact
    // slow motion stretches it); whether it held.
    bool within(float seconds, const std::function<bool()>& pred) {
        const double end = engine.time().time() + seconds;
        for (int i = 0; i < 100000 && engine.time().time() < end; ++i) {
            if (pred()) return true;
            step();
        }
        return pred();
    }
    void runSeconds(float seconds) {
        within(seconds, [] { return false; });
    }

    Engine engine;
    std::vector<std::string> names;
    FightScene fs;
};

TEST_F(FightContentTest, AWalkInPunchAndKickLandThroughThePhysics) {
    startRound(0, 1);
    ASSERT_NE(fs.controller->player1FighterController.get(), nullptr);
    const float start = distance();
    EXPECT_GT(start, 10.f);

    // Hold ahead until close, then let go: the spacing keeps them at about 6.2.
    engine.input().setVirtualAxis("Horizontal", 1.f);
    EXPECT_TRUE(within(6.f, [&] { return distance() < 7.f; })) << "walking brings fighter 1 in";
    engine.input().setVirtualAxis("Horizontal", 0.f);
    step(120);
    EXPECT_NEAR(distance(), 6.2f, 0.4f);
    EXPECT_EQ(f2().health, 100.f);

    press("HighPunch");
    EXPECT_TRUE(within(2.f, [&] { return f2().health < 100.f; })) << "the punch lands";
    // Standing still, the opponent guards: a guarded punch costs one less.
    const float afterPunch = f2().health;
    EXPECT_FLOAT_EQ(afterPunch, 100.f - (f1().punchAttack - 1.f));

    runSeconds(1.2f);  // slow motion, reaction and quiet time pass
    press("LowKick");
    EXPECT_TRUE(within(3.f, [&] { return f2().health < afterPunch; })) << "the kick lands";
    // A guard takes 2 off a kick, a chain adds up to 2.
    EXPECT_GE(afterPunch - f2().health, f1().kickAttack - 2.f);
    EXPECT_LE(afterPunch - f2().health, f1().kickAttack + 2.f);
}

TEST_F(FightContentTest, AThrownMainPowerHitsTheOpponentAcrossTheStage) {
    startRound(3, 4);
    f1().gameObject()->getComponent<Animator>()->setInteger("MainAttacks", 1);
    runSeconds(1.f);
    ASSERT_TRUE(f1().canHitAgain);
    f1().mainPower();
    EXPECT_TRUE(within(3.f, [&] { return f2().health < 100.f; })) << "the ball (or the beam) reaches fighter 2";
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().mainAttack);
    EXPECT_TRUE(f2().powerImpacted);
}

TEST_F(FightContentTest, TwoMainPowersMeetAndLockIntoABeamStruggle) {
    startRound(2, 5);
    GameWideState& wide = engine.shared<GameWideState>();
    for (FighterController* f : {&f1(), &f2()})
        f->gameObject()->getComponent<Animator>()->setInteger("MainAttacks", 1);
    runSeconds(1.f);  // both ready
    ASSERT_TRUE(f1().canHitAgain && f2().canHitAgain);
    f1().mainPower();
    f2().mainPower();
    EXPECT_TRUE(within(3.f, [&] { return wide.beamStruggle; })) << "the two throws meet between the fighters";
    EXPECT_EQ(f1().health, 100.f);
    EXPECT_EQ(f2().health, 100.f);
}

}  // namespace
}  // namespace vk::test
