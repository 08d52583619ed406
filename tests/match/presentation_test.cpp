// What the picture takes from a hit and from a round start: heavy hits shake
// the view, a knock-out holds the picture, a round opens with the camera
// sweep; none of it reaches back into the fight.
#include "match_fixture.h"
#include "platform/rendering.h"
#include "platform/time.h"

namespace vk::test {
namespace {

class PresentationTest : public MatchTest {
protected:
    // The fighters' own steps off: an idle fighter would guard by itself.
    void SetUp() override {
        startRound(0, 1);
        for (FighterController* f : {&f1(), &f2()}) {
            f->setEnabled(false);
            f->blocked = false;
        }
    }
    const PresentationState& pres() { return engine.rendering().presentation(); }
};

TEST_F(PresentationTest, HitsShakeByTheirWeightAndAKnockOutHoldsThePicture) {
    for (int i = 0; i < 200; ++i) step();  // past the round's intro
    strike(f1(), f2(), false);  // a first punch: no jolt
    EXPECT_EQ(pres().impacts, 1u);
    EXPECT_FLOAT_EQ(pres().shake, 0.f);
    EXPECT_FLOAT_EQ(pres().freeze, 0.f);

    runSeconds(0.5f);
    strike(f1(), f2(), false);
    runSeconds(0.5f);
    strike(f1(), f2(), false);  // the third of a chain is heavy
    ASSERT_EQ(callOut(1), "3X Punch!");
    EXPECT_GT(pres().shake, 0.f);
    EXPECT_FLOAT_EQ(pres().freeze, 0.f) << "only a knock-out holds the picture";

    // The jolt runs on real time: it is over in half a second of frames
    // however slow the impact slow motion makes the game.
    for (int i = 0; i < 32; ++i) step();
    EXPECT_FLOAT_EQ(pres().shake, 0.f);

    f2().health = 1.f;
    runSeconds(1.5f);
    strike(f1(), f2(), true);
    ASSERT_LE(f2().health, 0.f);
    EXPECT_GT(pres().freeze, 0.f);
    EXPECT_GT(pres().shake, 0.f);
    for (int i = 0; i < 40; ++i) step();
    EXPECT_FLOAT_EQ(pres().freeze, 0.f) << "the hold lets go after a moment";
}

TEST_F(PresentationTest, EveryRoundOpensWithTheCameraSweep) {
    EXPECT_GT(pres().intro, 0.f) << "the first round's banner cues the sweep";
    EXPECT_GT(pres().introLength, 0.f);
    for (int i = 0; i < 200; ++i) step();
    EXPECT_FLOAT_EQ(pres().intro, 0.f);
    // The next round shows the banner anew.
    gc->setUpRound();
    step();
    EXPECT_GT(pres().intro, 0.f);
}

}  // namespace
}  // namespace vk::test
