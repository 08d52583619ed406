// Main powers, balls in flight, the beam and its struggle pushes, the
// ground wave; driven through the "Power" axis where the player presses it.
#include <cmath>
#include <cstdint>

#include "common/game_wide_state.h"
#include "fighter_fixture.h"
#include "match/increase_beam.h"
#include "platform/effects.h"
#include "platform/physics.h"

namespace vk::test {
namespace {

// Puts a fighter into a known state, triggers a power by a press of "Power" or a direct call, and
// checks the outcome by counting frames and reading live objects. A press is first buffered and
// takes effect only when the buffer empties, so most tests wait for that evaluation and then step
// on until a ball appears. The same press throws a ball from the "MainAttacks" count, or pushes
// the beam while the shared beamStruggle flag is set. Frames last 1/64 s, so 1.5 s is 96 frames.
class PowerTest : public FighterTest {
protected:
    // Presses "Power" once the fighter is ready; returns the frames until the
    // evaluation took the press (the buffer empty again), or -1.
    int pressPower(FighterController& f) {
        // "BeamConst" counts as ready too, because the struggle tests press again while the beam
        // is held and the fighter does not return to "Idle" between pushes.
        framesUntil(
            [&] { return f.canHitAgain && (anim(f).isInState(0, "Idle") || anim(f).isInState(0, "BeamConst")); }, 400);
        tap(f, "Power");
        // An empty buffer is also the sign of an evaluated press, so without this check a press
        // that was never taken in would pass for one already handled.
        EXPECT_FALSE(f.keys.empty()) << "the press was not buffered";
        return framesUntil([&] { return f.keys.empty(); }, 40);
    }
    // Gives null past the end. The list shrinks as balls expire, so an index does not stay with
    // one ball; tests that follow a ball over time keep an ObjRef instead.
    GameObject* ballOf(FighterController& f, size_t i) { return f.mainPowerBallTemp.size() > i ? f.mainPowerBallTemp[i].get() : nullptr; }
    IncreaseBeam& beam(FighterController& f) { return *f.beamBall->getComponent<IncreaseBeam>(); }
    // The body and the force sit on the ball inside the beam, not on the beam object itself.
    Rigidbody& beamBody(FighterController& f) { return *beam(f).ball->getComponent<Rigidbody>(); }
    ConstantForce& beamForce(FighterController& f) { return *beam(f).ball->getComponent<ConstantForce>(); }
};

TEST_F(PowerTest, BallSpeedGrowsWithRageAlongTheDirectionSign) {
    struct Case {
        int side;
        float yaw;
        float sign;
    };
    // Fighter 2's anchor is turned: at yaw 0 it faces fighter 1 (world -z).
    const Case cases[] = {{1, 0.f, 1.f}, {1, 180.f, -1.f}, {2, 0.f, -1.f}, {2, 180.f, 1.f}};
    for (const Case& c : cases) {
        FighterController* f = spawn(true, c.side, c.yaw);
        step();
        EXPECT_FLOAT_EQ(c.sign, obj(*f).forward().z > 0.f ? 1.f : -1.f) << "the ball flies the way the fighter faces";
        anim(*f).setInteger("MainAttacks", 1);
        anim(*f).setFloat("Rage", 0.5f);
        ASSERT_EQ(pressPower(*f), 32);
        // The throw is timed from this frame, so the frames spent below waiting for the animation
        // have to be counted in as well.
        const uint64_t evaluatedAt = engine.time().frameCount();
        EXPECT_TRUE(f->mainPowerStart->activeSelf()) << "charging";
        // The ball is paid for at the evaluation, not at the throw; a charge that is broken off
        // has therefore already cost it.
        EXPECT_EQ(anim(*f).getInteger("MainAttacks"), 0);
        EXPECT_GT(framesUntil([&] { return anim(*f).isInState(0, "MainPower"); }, 20), 0) << "the throw animation";
        // Thrown 1.5 s after the press was evaluated.
        const int waited = static_cast<int>(engine.time().frameCount() - evaluatedAt);
        int n = framesUntil([&] { return !f->mainPowerBallTemp.empty(); }, 200);
        EXPECT_EQ(waited + n, 96);
        GameObject* ball = ballOf(*f, 0);
        ASSERT_NE(ball, nullptr);
        EXPECT_TRUE(ball->activeSelf());
        EXPECT_EQ(ball->parent(), arena) << "the ball flies free of the fighter";
        EXPECT_NEAR(glm::distance(ball->position(), f->mainPowerBall->position()), 0.f, 1e-4f);
        Rigidbody* body = ball->getComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        // Speed is 40 without rage and 42.5 at rage 0.5, which fits 40 + 5 * rage.
        EXPECT_FLOAT_EQ(body->velocity.z, c.sign * 42.5f) << "side " << c.side << " yaw " << c.yaw;
        EXPECT_FALSE(f->mainPowerStart->activeSelf());
        EXPECT_EQ(playCount("main_power"), 1);
        engine.scene().destroy(&obj(*f));
        step();
        // Without this the next case would count this case's throw sound too and find more than
        // one.
        engine.audio().clearCounts();
    }
}

TEST_F(PowerTest, NoBallsLeftKeepsTheFighterReady) {
    FighterController* f = spawn();
    step();
    ASSERT_EQ(anim(*f).getInteger("MainAttacks"), 0);
    clearSeen();
    ASSERT_GE(pressPower(*f), 0);
    EXPECT_TRUE(f->canHitAgain);
    EXPECT_FALSE(saw(*f, "MainPower"));
    EXPECT_FALSE(f->mainPowerStart->activeSelf());
    // Longer than the 96 frames from evaluation to throw, so a ball wrongly thrown late would show
    // up.
    step(120);
    EXPECT_TRUE(f->mainPowerBallTemp.empty());
    EXPECT_EQ(anim(*f).getInteger("MainAttacks"), 0);
}

TEST_F(PowerTest, RageGainBecomesABallToThrow) {
    FighterController* f = spawn();
    step();
    // Near enough to the threshold that the gain from a single strike turns the rage into a ball.
    anim(*f).setFloat("Rage", 0.97f);
    f->call("enableLHand");  // the strike's animation event
    ASSERT_EQ(anim(*f).getInteger("MainAttacks"), 1);
    ASSERT_GE(pressPower(*f), 0);
    int n = framesUntil([&] { return !f->mainPowerBallTemp.empty(); }, 200);
    EXPECT_GT(n, 0);
    // Had the rage stayed at 0.97, the speed would be about 44.85 instead of 40.
    EXPECT_FLOAT_EQ(ballOf(*f, 0)->getComponent<Rigidbody>()->velocity.z, 40.f) << "rage was spent on the ball";
}

TEST_F(PowerTest, AHitDuringTheChargeLosesTheBall) {
    FighterController* f = spawn();
    step();
    anim(*f).setInteger("MainAttacks", 1);
    ASSERT_GE(pressPower(*f), 0);
    // Far enough in for the animation to have started, yet well short of the throw at frame 96.
    step(30);
    ASSERT_TRUE(anim(*f).isInState(0, "MainPower"));
    anim(*f).setTrigger("GotPunched");  // from any state: out of "MainPower"
    step(10);
    ASSERT_FALSE(anim(*f).isInState(0, "MainPower"));
    // 30 + 10 + 70 = 110 frames since the evaluation, past the moment the ball would have been
    // thrown.
    step(70);
    EXPECT_TRUE(f->mainPowerBallTemp.empty());
    EXPECT_FALSE(f->mainPowerStart->activeSelf());
    EXPECT_EQ(anim(*f).getInteger("MainAttacks"), 0) << "the spent count is not given back";
}

TEST_F(PowerTest, PowerImpactedFighterCannotThrow) {
    FighterController* f = spawn();
    step();
    anim(*f).setInteger("MainAttacks", 1);
    // Set by hand so that powerImpacted is the one thing that differs between the refused call and
    // the accepted one.
    f->canHitAgain = true;
    f->powerImpacted = true;
    f->mainPower();
    EXPECT_TRUE(f->canHitAgain);
    EXPECT_EQ(anim(*f).getInteger("MainAttacks"), 1);
    // Recovered, the same call throws.
    f->powerImpacted = false;
    f->mainPower();
    EXPECT_FALSE(f->canHitAgain);
    EXPECT_EQ(anim(*f).getInteger("MainAttacks"), 0);
}

TEST_F(PowerTest, BallsAreDestroyedOldestFirstSixSecondsAfterTheirThrow) {
    FighterController* f = spawn();
    step();
    anim(*f).setInteger("MainAttacks", 2);
    ASSERT_GE(pressPower(*f), 0);
    ASSERT_GT(framesUntil([&] { return f->mainPowerBallTemp.size() == 1; }), 0);
    // An ObjRef tests false once its object is destroyed, whereas the plain pointer from ballOf
    // would be left dangling.
    ObjRef first = ballOf(*f, 0);
    ASSERT_GE(pressPower(*f), 0);  // after the throw animation
    int gap = framesUntil([&] { return f->mainPowerBallTemp.size() == 2; });
    ASSERT_GT(gap, 0);
    ObjRef second = ballOf(*f, 1);
    EXPECT_TRUE(first && second);
    // The first ball was thrown some frames before the second.
    int n = framesUntil([&] { return !first; }, 800);
    EXPECT_GT(n, 0);
    EXPECT_TRUE(second) << "the younger ball is still flying";
    EXPECT_EQ(f->mainPowerBallTemp.size(), 1u);
    int m = framesUntil([&] { return !second; }, 800);
    EXPECT_GT(m, 0);
    EXPECT_TRUE(f->mainPowerBallTemp.empty());
    // Counted from its own throw, the younger ball also lived six seconds (384 frames).
    EXPECT_EQ(n + m, 384);
}

TEST_F(PowerTest, BallLifeIsSixSeconds) {
    FighterController* f = spawn();
    step();
    anim(*f).setInteger("MainAttacks", 1);
    ASSERT_GE(pressPower(*f), 0);
    ASSERT_GT(framesUntil([&] { return !f->mainPowerBallTemp.empty(); }), 0);
    ObjRef ball = ballOf(*f, 0);
    // 6 s = 384 frames; the destruction takes effect at the end of that frame.
    step(383);
    EXPECT_TRUE(ball);
    step(1);
    EXPECT_FALSE(ball);
}

TEST_F(PowerTest, RemovingTheFighterTakesItsBallsAlong) {
    FighterController* f = spawn();
    step();
    anim(*f).setInteger("MainAttacks", 1);
    ASSERT_GE(pressPower(*f), 0);
    ASSERT_GT(framesUntil([&] { return !f->mainPowerBallTemp.empty(); }), 0);
    ObjRef ball = ballOf(*f, 0);
    // The ball hangs under the arena, not under the fighter, so it does not go with the fighter's
    // own children; the fighter has to take it down itself.
    engine.scene().destroy(&obj(*f));
    step();
    EXPECT_FALSE(ball);
}

TEST_F(PowerTest, BeamFiresResetAndHidden) {
    FighterController* f = spawn();
    step();
    GameObject* beamObj = f->beamBall.get();
    auto* shows = beamObj->getComponent<ShowCounter>();
    // Later checks are relative to this count, so showings during spawning do not matter.
    int before = shows->shows;
    // Left over from an earlier beam that hit: its collider switched off, the ball still moving.
    auto* collider = beam(*f).ball->getComponent<SphereCollider>();
    collider->enabled = false;
    beamBody(*f).velocity = Vec3(0.f, 0.f, 25.f);
    f->call("enableBeam");  // the beam animation's event
    EXPECT_TRUE(collider->enabled) << "a fresh beam can hit again";
    EXPECT_EQ(beamBody(*f).velocity, Vec3(0.f));
    EXPECT_TRUE(beamObj->activeSelf());
    EXPECT_EQ(shows->shows, before + 1);
    EXPECT_TRUE(f->aura->activeSelf());
    EXPECT_TRUE(anim(*f).getBool("BeamStruggle"));
    EXPECT_FLOAT_EQ(beam(*f).vlb->lineWidth, 1.22f);
    EXPECT_EQ(beamForce(*f).relativeForce, Vec3(0.f, 0.f, 70.f));
    EXPECT_EQ(beam(*f).ball->localPosition, Vec3(0.f));
    EXPECT_EQ(beamBody(*f).collisionDetectionMode, CollisionDetection::ContinuousDynamic);
    EXPECT_FALSE(beamBody(*f).isKinematic);
    // Firing again restarts the beam's appearance.
    f->enableBeam();
    EXPECT_EQ(shows->shows, before + 2);
}

TEST_F(PowerTest, StrugglePressesPushTheBeamAndDisableResetsIt) {
    FighterController* f = spawn();
    step();
    f->enableBeam();
    step();
    engine.shared<GameWideState>().beamStruggle = true;
    ASSERT_GT(framesUntil([&] { return anim(*f).isInState(0, "BeamConst"); }, 30), 0);
    for (int i = 1; i <= 3; ++i) {
        // Cleared for every press, so a pose seen during an earlier one cannot fail this one.
        clearSeen();
        ASSERT_GE(pressPower(*f), 0) << "press " << i;
        EXPECT_FALSE(saw(*f, "BeamStruggleActive")) << "already firing: no pose change";
        // The force compounds by a tenth per press, 70 to 77 to 84.7 to 93.17, while the width
        // below grows by a fixed 0.1, from 1.22 to 1.52 after three.
        EXPECT_NEAR(beamForce(*f).relativeForce.z, 70.f * std::pow(1.1f, float(i)), 1e-3f) << "press " << i;
        EXPECT_NEAR(beam(*f).vlb->lineWidth, 1.22f + 0.1f * i, 1e-5f) << "press " << i;
        // A push locks the fighter like any other move, so the next pressPower has to wait for
        // canHitAgain.
        EXPECT_FALSE(f->canHitAgain);
    }
    EXPECT_EQ(anim(*f).getInteger("MainAttacks"), 0) << "pushes need no balls";
    EXPECT_TRUE(f->mainPowerBallTemp.empty());

    // Moves the ball away and sets it going, so that the reset checked below has something to
    // undo.
    beam(*f).ball->localPosition = Vec3(0.f, 0.f, 9.f);
    beamBody(*f).velocity = Vec3(0.f, 0.f, 30.f);
    f->disableBeam();
    EXPECT_FLOAT_EQ(beam(*f).vlb->lineWidth, 1.22f);
    EXPECT_EQ(beamForce(*f).relativeForce, Vec3(0.f, 0.f, 70.f));
    EXPECT_EQ(beam(*f).ball->localPosition, Vec3(0.f));
    EXPECT_EQ(beam(*f).vlb->endPos, Vec3(0.f));
    EXPECT_EQ(beamBody(*f).velocity, Vec3(0.f));
    EXPECT_FALSE(anim(*f).getBool("BeamStruggle"));
    EXPECT_FALSE(f->beamBall->activeSelf());
    EXPECT_FALSE(f->aura->activeSelf());
    EXPECT_EQ(beamBody(*f).collisionDetectionMode, CollisionDetection::ContinuousDynamic);

    // A beam switched off after it hit is ready to hit again when next fired.
    auto* collider = beam(*f).ball->getComponent<SphereCollider>();
    collider->enabled = false;
    // The beam is already off at this point, so the reset must run even when there is nothing left
    // to hide.
    f->disableBeam();
    EXPECT_TRUE(collider->enabled);
}

TEST_F(PowerTest, JoiningAStruggleTakesTheStrugglePose) {
    FighterController* f = spawn();
    step();
    engine.shared<GameWideState>().beamStruggle = true;
    // The struggle is on but this fighter's own flag is not; that difference makes the press
    // change the pose here, unlike a press by a fighter already firing.
    ASSERT_FALSE(anim(*f).getBool("BeamStruggle"));
    // No beam has been fired by this test, so the push is measured against whatever values the
    // beam has now.
    const float force = beamForce(*f).relativeForce.z;
    const float width = beam(*f).vlb->lineWidth;
    waitReady(*f);
    tap(*f, "Power");
    // 32 frames are the 0.5 s a press stays buffered, so the pose is taken in the evaluation frame
    // itself.
    EXPECT_EQ(framesUntilSeen(*f, "BeamStruggleActive", 40), 32);
    EXPECT_TRUE(anim(*f).getBool("BeamStruggle"));
    // Read in the evaluation frame (the pose's own animation may fire the beam afresh later).
    EXPECT_NEAR(beamForce(*f).relativeForce.z, force * 1.1f, 1e-3f);
    EXPECT_NEAR(beam(*f).vlb->lineWidth, width + 0.1f, 1e-5f);
}

TEST_F(PowerTest, GroundWaveShowsAfterADelayAndGoesOff) {
    FighterController* f = spawn();
    step(130);  // past the start-up wave-off
    GameObject* wave = obj(*f).child("WaveBelow");
    ASSERT_FALSE(wave->activeSelf());
    f->enableGroundImpact();
    // 0.2 s = 12.8 frames: shown in the 13th.
    int n = framesUntil([&] { return wave->activeSelf(); }, 100);
    EXPECT_EQ(n, 13);
    n = framesUntil([&] { return !wave->activeSelf(); }, 200);
    // Counted from the showing: 96 frames are 1.5 s, which puts the end 109 frames after the call.
    EXPECT_EQ(n, 96);
}

}  // namespace
}  // namespace vk::test
