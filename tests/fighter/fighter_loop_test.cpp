// The frame step's body work and timers, and the late step's rage mode.
#include <vector>

#include "common/game_wide_state.h"
#include "fighter_fixture.h"

namespace vk::test {
namespace {

struct Sample {
    float t;  // seconds since the jump began
    Vec3 pos;
    float inAir;
};

class JumpTest : public FighterTest {
protected:
    // Jumps with the stick held forward until `releaseAt` seconds into the jump.
    std::vector<Sample> jumpWithStick(FighterController& f, float releaseAt) {
        waitReady(f);
        tap(f, "Vertical", 1.f);
        set(f, "Horizontal", 1.f);
        int n = framesUntil([&] { return f.jumping; }, 40);
        EXPECT_EQ(n, 32);
        std::vector<Sample> out;
        for (int i = 1; i <= 70; ++i) {
            float t = i * kDt;
            if (t > releaseAt) set(f, "Horizontal", 0.f);
            step();
            out.push_back({t, obj(f).localPosition, anim(f).getFloat("InAir")});
            if (!f.jumping) break;
        }
        set(f, "Horizontal", 0.f);
        return out;
    }
    static const Sample& at(const std::vector<Sample>& s, float t) {
        for (const Sample& x : s)
            if (x.t >= t - 1e-6f) return x;
        return s.back();
    }
};

TEST_F(JumpTest, ArcTimingWithTheStickHeld) {
    FighterController* f = spawn();
    step();
    // Let go as the fall ends: back in its idle state a held stick would walk.
    std::vector<Sample> s = jumpWithStick(*f, 0.7f);
    // Ends when the counter passes 0.9 s: the 58th frame.
    ASSERT_EQ(s.size(), 58u);
    EXPECT_FALSE(f->jumping);
    EXPECT_FALSE(f->jumpDown);
    EXPECT_FLOAT_EQ(f->counterJump, 0.f);
    for (const Sample& x : s) {
        if (x.t <= 0.1f) {
            EXPECT_FLOAT_EQ(x.pos.y, 0.f) << "nothing moves in the first 0.1 s, t " << x.t;
            EXPECT_FLOAT_EQ(x.pos.z, 0.f) << x.t;
        }
    }
    // Rising until 0.45 s, with "InAir" 1.
    EXPECT_GT(at(s, 0.2f).pos.y, at(s, 0.12f).pos.y);
    EXPECT_GT(at(s, 0.43f).pos.y, 1.9f);
    EXPECT_LT(at(s, 0.43f).pos.y, 2.2f);
    EXPECT_FLOAT_EQ(at(s, 0.3f).inAir, 1.f);
    // Drifting fall until 0.72 s, then the landing.
    EXPECT_LT(at(s, 0.7f).pos.y, at(s, 0.47f).pos.y);
    EXPECT_FLOAT_EQ(at(s, 0.75f).inAir, 0.f);
    EXPECT_LT(s.back().pos.y, 0.25f);
    // Forward all along the rise and the fall, still during the landing.
    EXPECT_GT(at(s, 0.43f).pos.z, at(s, 0.2f).pos.z);
    EXPECT_GT(at(s, 0.7f).pos.z, at(s, 0.47f).pos.z + 1.f);
    EXPECT_FLOAT_EQ(at(s, 0.85f).pos.z, at(s, 0.75f).pos.z);
    // Back on the ground the fighter settles to height 0.
    step(64);
    EXPECT_NEAR(obj(*f).localPosition.y, 0.f, 0.01f);
}

TEST_F(JumpTest, ReleasingTheStick) {
    struct Case {
        float releaseAt;
        bool fallDrifts;  // the travel captured before 0.3 s carries the fall
    };
    const Case cases[] = {{0.2f, false}, {0.35f, true}};
    for (const Case& c : cases) {
        FighterController* f = spawn();
        step();
        std::vector<Sample> s = jumpWithStick(*f, c.releaseAt);
        // The rise stops drifting forward at once.
        float zRelease = at(s, c.releaseAt + 2 * kDt).pos.z;
        EXPECT_FLOAT_EQ(at(s, 0.43f).pos.z, zRelease) << c.releaseAt;
        float fall = at(s, 0.71f).pos.z - at(s, 0.47f).pos.z;
        if (c.fallDrifts) {
            EXPECT_GT(fall, 1.f) << c.releaseAt;
        } else {
            EXPECT_FLOAT_EQ(fall, 0.f) << c.releaseAt;
        }
        engine.scene().destroy(&obj(*f));
        step();
    }
}

TEST_F(FighterTest, GroundReturnPullsOntoTheLine) {
    FighterController* f = spawn(true, 1, 0.f, Vec3(1.f, 0.2f, 3.f));
    step();
    // Just above the floor the pull is gentle (rate 2).
    Vec3 p = obj(*f).localPosition;
    EXPECT_NEAR(p.y, 0.2f * (1.f - 2.f * kDt), 1e-4f);
    EXPECT_NEAR(p.x, 1.f * (1.f - 2.f * kDt), 1e-4f);
    obj(*f).localPosition = Vec3(1.f, 1.f, 3.f);
    step();
    p = obj(*f).localPosition;
    EXPECT_NEAR(p.y, 1.f * (1.f - 10.f * kDt), 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 3.f);
}

TEST_F(FighterTest, StrikeReactionsPushBackForTheirLength) {
    struct Case {
        bool FighterController::*flag;
        float speed;  // d * k
        int frames;   // until the timer passes the length
    };
    const Case cases[] = {{&FighterController::powerImpacted, 5.f, 65},
                          {&FighterController::punchImpacted, 0.08f * 13.f, 20},
                          {&FighterController::kickImpacted, 0.18f * 15.f, 20},
                          {&FighterController::kickHardImpacted, 0.21f * 15.f, 20}};
    for (float yaw : {0.f, 180.f}) {
        for (const Case& c : cases) {
            // Pushed away from the anchor, so the slide stays on one side of it.
            const float z0 = yaw == 0.f ? 8.f : -5.5f;
            FighterController* f = spawn(true, 1, yaw, Vec3(0.f, 0.f, z0));
            step();
            waitReady(*f);
            f->enableRHand();
            f->*c.flag = true;
            int n = framesUntil([&] { return !(f->*c.flag); }, 200);
            EXPECT_EQ(n, c.frames) << "speed " << c.speed;
            float moved = obj(*f).localPosition.z - z0;
            float expected = c.speed * c.frames * kDt * (yaw == 0.f ? -1.f : 1.f);
            EXPECT_NEAR(moved, expected, 1e-3f) << "speed " << c.speed << " yaw " << yaw;
            EXPECT_FALSE(f->rightHand->activeSelf()) << "strike volumes go dark";
            EXPECT_FLOAT_EQ(f->punchImpactedCounter + f->powerImpactedCounter, 0.f);
            engine.scene().destroy(&obj(*f));
            step();
        }
    }
}

TEST_F(FighterTest, OneReactionAtATimePowerFirst) {
    FighterController* f = spawn();
    step();
    waitReady(*f);
    f->powerImpacted = true;
    f->punchImpacted = true;
    step(64);
    EXPECT_TRUE(f->powerImpacted);
    EXPECT_TRUE(f->punchImpacted);
    EXPECT_FLOAT_EQ(f->punchImpactedCounter, 0.f) << "the waiting reaction's timer does not run";
    // A reeling fighter reads no input.
    tap(*f, "HighPunch");
    EXPECT_FALSE(f->powerImpacted);
    EXPECT_TRUE(f->keys.empty());
    int n = framesUntil([&] { return !f->punchImpacted; }, 100);
    EXPECT_EQ(n, 20);
}

TEST_F(FighterTest, KnockedOutFighterFreezes) {
    FighterController* f = spawn(true, 1, 0.f, Vec3(0.f, 0.f, 2.f));
    step();
    f->kickImpacted = true;
    step(3);
    f->health = 0.f;
    anim(*f).setBool("IsCrouched", true);
    f->enableLFoot();
    f->vertical = 1.f;
    Vec3 p = obj(*f).localPosition;
    set(*f, "LowKick", 1.f);
    step(30);
    set(*f, "LowKick", 0.f);
    EXPECT_EQ(obj(*f).localPosition, p);
    EXPECT_TRUE(f->kickImpacted) << "no reaction runs";
    EXPECT_FALSE(f->leftFoot->activeSelf());
    EXPECT_FALSE(anim(*f).getBool("IsCrouched"));
    EXPECT_FLOAT_EQ(f->vertical, 0.f);
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Health"), 0.f);
    EXPECT_TRUE(f->keys.empty());
}

TEST_F(FighterTest, StageClamp) {
    const std::pair<float, float> cases[] = {{13.f, 12.f}, {-7.f, -6.f}, {5.f, 5.f}, {12.f, 12.f}, {-6.f, -6.f}};
    FighterController* f = spawn();
    step();
    for (auto [z, expected] : cases) {
        obj(*f).localPosition = Vec3(0.f, 0.f, z);
        step();
        EXPECT_FLOAT_EQ(obj(*f).localPosition.z, expected) << z;
    }
    // A reaction may push past the limit within a frame; the next frame puts it back.
    obj(*f).localRotation = quatFromYawDeg(180.f);
    obj(*f).localPosition = Vec3(0.f, 0.f, 12.f);
    f->kickHardImpacted = true;
    step();
    EXPECT_GT(obj(*f).localPosition.z, 12.f);
    f->kickHardImpacted = false;
    step();
    EXPECT_FLOAT_EQ(obj(*f).localPosition.z, 12.f);
}

TEST_F(FighterTest, IdleLongWaitWindowAndRestart) {
    FighterController* f = spawn();
    // The fighter's first frame step is frame 1: after n frames it idled n/64 s.
    step();
    f->enableBeam();  // a beam left showing outside a struggle
    GameObject* beam = f->beamBall.get();
    int on = framesUntil([&] { return anim(*f).getBool("LongWait"); }, 400);
    EXPECT_EQ(1 + on, 257);  // first frame past 4 s
    EXPECT_FALSE(beam->activeSelf()) << "the beam goes off when the window opens";
    EXPECT_FALSE(anim(*f).getBool("BeamStruggle"));
    int off = framesUntil([&] { return !anim(*f).getBool("LongWait"); }, 400);
    EXPECT_EQ(1 + on + off, 321);  // first frame past 5 s
    EXPECT_FLOAT_EQ(f->waitingTime, 0.f);
    int again = framesUntil([&] { return anim(*f).getBool("LongWait"); }, 400);
    EXPECT_EQ(again, 257);
}

TEST_F(FighterTest, IdleWindowKeepsABeamDuringAStruggle) {
    engine.shared<GameWideState>().beamStruggle = true;
    FighterController* f = spawn();
    step();
    f->enableBeam();
    step(260);
    EXPECT_TRUE(anim(*f).getBool("LongWait"));
    EXPECT_TRUE(f->beamBall->activeSelf());
}

TEST_F(FighterTest, PressesKeepTheFighterFromWaiting) {
    FighterController* f = spawn();
    for (int i = 0; i < 4; ++i) {
        step(150);
        tap(*f, "Vertical", -1.f);  // crouch and stand, over and over
        EXPECT_FALSE(anim(*f).getBool("LongWait"));
    }
    EXPECT_LT(f->waitingTime, 3.f);
}

TEST_F(FighterTest, RageModeOnAndOff) {
    engine.shared<GameWideState>().GameSpeed = 2.f;
    FighterController* f = spawn();
    step();
    Animator& a = anim(*f);
    auto* aura = f->aura->getComponent<ShowCounter>();
    const int shows = aura->shows;
    a.setFloat("Rage", 0.4f);
    step();
    EXPECT_FALSE(f->isInRage);
    EXPECT_FLOAT_EQ(a.speed, 2.f);
    a.setFloat("Rage", 0.6f);
    step();
    EXPECT_TRUE(f->isInRage);
    EXPECT_FLOAT_EQ(a.speed, 2.2f);
    EXPECT_EQ(aura->shows, shows + 1);
    step(10);
    a.setFloat("Rage", 0.5f);
    step();
    EXPECT_EQ(aura->shows, shows + 1) << "the aura restarts once per rage mode";
    EXPECT_FLOAT_EQ(a.speed, 2.2f);
    a.setFloat("Rage", 0.45f);
    step();
    EXPECT_FALSE(f->isInRage);
    EXPECT_FLOAT_EQ(a.speed, 2.f);
    a.setFloat("Rage", 0.7f);
    step();
    EXPECT_EQ(aura->shows, shows + 2);
}

TEST_F(FighterTest, ForwardLockLiftsAfterItsPeriod) {
    FighterController* f = spawn();
    step();
    waitReady(*f);
    tap(*f, "LowPunch");
    int n = framesUntil([&] { return !f->canForward; }, 40);
    EXPECT_EQ(n, 32);
    // Strictly more than 0.5 s counted from the frame after the lock.
    n = framesUntil([&] { return f->canForward; }, 40);
    EXPECT_EQ(n, 33);
}

}  // namespace
}  // namespace vk::test
