// Facing and spacing of LookAtOpponent.
#include <cmath>

#include "match/look_at_opponent.h"
#include "match_fixture.h"

namespace vk::test {
namespace {

class FacingTest : public MatchTest {
protected:
    void SetUp() override { startRound(0, 1); }
    LookAtOpponent& look(FighterController& f) { return *f.gameObject()->getComponent<LookAtOpponent>(); }
    float gap() { return std::fabs(f1().gameObject()->position().z - f2().gameObject()->position().z); }
    float yaw(FighterController& f) { return yawDeg(f.gameObject()->rotation()); }
};

TEST_F(FacingTest, FindsTheOpponentAfterHalfASecond) {
    EXPECT_FALSE(look(f1()).updateFighter);
    runSeconds(0.45f);
    EXPECT_FALSE(look(f1()).updateFighter);
    runSeconds(0.1f);
    EXPECT_TRUE(look(f1()).updateFighter);
    EXPECT_EQ(look(f1()).FighterB.get(), gc->player2.get());
    EXPECT_EQ(look(f2()).FighterB.get(), gc->player1.get());
    EXPECT_EQ(look(f1()).FighterA.get(), gc->player1.get());
}

TEST_F(FacingTest, CloseFightersDriftApartUntilSixApart) {
    f1().gameObject()->localPosition.z = 3.5f;  // world -2.5
    f2().gameObject()->localPosition.z = 3.5f;  // world +2.5
    runSeconds(0.4f);
    EXPECT_NEAR(gap(), 5.f, 0.05f) << "nothing moves while the opponent is still looked for";
    runSeconds(4.f);
    // Each step eases toward 6.2 apart, and the push stops once they are 6
    // or more apart: they come to rest in between.
    EXPECT_GE(gap(), 6.f);
    EXPECT_LE(gap(), 6.2f);
    const float rest = gap();
    runSeconds(1.f);
    EXPECT_FLOAT_EQ(gap(), rest);
}

TEST_F(FacingTest, FightersSixOrMoreApartAreNotPushed) {
    f1().gameObject()->localPosition.z = 3.f;
    f2().gameObject()->localPosition.z = 3.f;
    runSeconds(3.f);
    EXPECT_NEAR(gap(), 6.f, 1e-3f);
}

TEST_F(FacingTest, JumpingFighterIsNotPushed) {
    runSeconds(0.6f);
    f1().gameObject()->localPosition.z = 3.5f;
    f2().gameObject()->localPosition.z = 3.5f;
    look(f2()).setEnabled(false);
    f1().jumping = true;
    f1().counterJump = -100.f;  // keeps the jump arc still
    const float z = f1().gameObject()->position().z;
    runSeconds(0.5f);
    EXPECT_NEAR(f1().gameObject()->position().z, z, 1e-3f);
}

TEST_F(FacingTest, TurnsTowardTheOpponentFromIdleAtMostEveryThirdOfASecond) {
    runSeconds(1.f);
    GameObject* me = f1().gameObject();
    auto facing = [&] { return std::fabs(std::remainder(yaw(f1()), 360.f)) < 0.5f; };
    me->localRotation = quatFromYawDeg(90.f);
    const double t0 = engine.time().time();
    for (int i = 0; i < 100 && !facing(); ++i) step();
    ASSERT_TRUE(facing()) << "faces fighter 2 along +z again";
    EXPECT_LE(engine.time().time() - t0, 0.34);
    // Right after a turn the next one waits for the cooldown.
    me->localRotation = quatFromYawDeg(90.f);
    runSeconds(0.25f);
    EXPECT_NEAR(yaw(f1()), 90.f, 0.5f);
    runSeconds(0.1f);
    EXPECT_TRUE(facing());
}

TEST_F(FacingTest, NoTurnOutsideIdleOrWhenClose) {
    runSeconds(0.6f);
    anim(f1()).setTrigger("MainPower");
    step(10);  // past the blend into the throw
    ASSERT_FALSE(anim(f1()).isInState(0, "Idle"));
    f1().gameObject()->localRotation = quatFromYawDeg(90.f);
    runSeconds(0.2f);
    EXPECT_NEAR(yaw(f1()), 90.f, 0.5f);
}

TEST_F(FacingTest, NoTurnWithinTwoUnitsOfTheOpponent) {
    runSeconds(0.6f);
    ASSERT_TRUE(anim(f1()).isInState(0, "Idle"));
    // Nothing else moves them: both control loops and fighter 2's facing
    // off, and fighter 1 marked as jumping so that the spacing leaves it be.
    f1().setEnabled(false);
    f2().setEnabled(false);
    look(f2()).setEnabled(false);
    f1().jumping = true;
    GameObject* me = f1().gameObject();
    GameObject* other = f2().gameObject();
    const Vec3 home = other->localPosition;
    other->setPosition(me->position() - Vec3(1.5f, 0.f, 0.f));  // a turn would face -x
    me->localRotation = quatFromYawDeg(90.f);
    runSeconds(0.5f);
    EXPECT_NEAR(yaw(f1()), 90.f, 0.5f) << "turned with the opponent 1.5 away";
    other->localPosition = home;  // back at the other end of the line
    runSeconds(0.35f);
    EXPECT_LT(std::fabs(std::remainder(yaw(f1()), 360.f)), 0.5f) << "faces fighter 2 along +z again";
}

TEST_F(FacingTest, KnockedOutFighterSinksToTheGround) {
    runSeconds(0.6f);
    gc->gameObject()->setActive(false);  // no round end: it would switch the settling off
    f2().setEnabled(false);              // its own ground return would pull it down as well
    f2().health = 0.f;
    f2().gameObject()->localPosition.y = 1.5f;
    anim(f2()).setFloat("InAir", 1.f);
    runSeconds(1.f);
    EXPECT_NEAR(f2().gameObject()->localPosition.y, f2().originalY, 0.01f);
    EXPECT_FLOAT_EQ(anim(f2()).getFloat("InAir"), 0.f);
}

TEST_F(FacingTest, FighterKnockedOutInTheAirComesDownAfterTheRoundEnds) {
    runSeconds(0.6f);
    // Fighter 2 high in a jump (the arc held still) when its health runs out.
    f2().jumping = true;
    f2().counterJump = -100.f;
    f2().gameObject()->localPosition.y = 2.f;
    anim(f2()).setFloat("InAir", 1.f);
    const Vec3 at = f2().gameObject()->localPosition;
    f2().health = 0.f;
    step();
    ASSERT_TRUE(gc->gameOver);
    ASSERT_FALSE(look(f2()).enabled()) << "the round end switches the loser's facing off at once";
    runSeconds(1.f);
    const Vec3 now = f2().gameObject()->localPosition;
    EXPECT_NEAR(now.y, f2().originalY, 0.01f);
    EXPECT_FLOAT_EQ(now.x, at.x);
    EXPECT_FLOAT_EQ(now.z, at.z) << "it sinks straight down";
    EXPECT_FLOAT_EQ(anim(f2()).getFloat("InAir"), 0.f);
}

}  // namespace
}  // namespace vk::test
