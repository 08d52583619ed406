// Hit resolution: chains, blocks, kills, online damage, power hits, the
// one-contact-per-frame rule, slow motion and the hit-streak display.
#include "engine/headless_device.h"
#include "match/detect_impact.h"
#include "match/increase_beam.h"
#include "match_fixture.h"
#include "common/online_player_record.h"
#include "platform/effects.h"

namespace vk::test {
namespace {

class ImpactTest : public MatchTest {
protected:
    // The fighters' own steps are off: an idle fighter guards by itself
    // every frame, and these tests set the guard themselves.
    void SetUp() override {
        startRound(0, 1);
        for (FighterController* f : {&f1(), &f2()}) {
            f->setEnabled(false);
            f->blocked = false;
        }
    }
    DetectImpact& torso(FighterController& f) { return *part(f, "HurtTorso")->getComponent<DetectImpact>(); }
    // A main-power ball of fighter 1 in flight (a hit destroys it, so never the template itself).
    GameObject* ballOfFighter1() {
        GameObject* ball = engine.scene().instantiate(*f1().mainPowerBall.get(), fs.fighter1Anchor->parent());
        ball->setLayer(10);
        ball->setTag("0");
        ball->setActive(true);
        return ball;
    }
};

struct ChainStep {
    float extra;  // on top of the attacker's punch value
    const char* callOut;  // on the attacker's side; "" none
    float slowMo;         // internalSlowMoTime after the hit
};

TEST_F(ImpactTest, PunchChainRisesAndTheFourthStartsOver) {
    const ChainStep steps[] = {{0.f, "", 0.1f}, {1.f, "2X Punch!", 0.15f}, {2.f, "3X Punch!", 0.2f}, {0.f, "", 0.1f}};
    float health = 100.f;
    for (const auto& s : steps) {
        strike(f1(), f2(), false);
        health -= f1().punchAttack + s.extra;
        EXPECT_FLOAT_EQ(f2().health, health);
        EXPECT_EQ(callOut(1), s.callOut);
        EXPECT_FLOAT_EQ(gc->internalSlowMoTime, s.slowMo);
        EXPECT_FALSE(f1().rightHand->activeSelf()) << "the strike volume goes dark once it lands";
        if (gc->player1CounterText) gc->player1CounterText->gameObject()->setActive(false);
        runSeconds(0.5f);
    }
    EXPECT_EQ(gc->continuosHits1, 4);
    EXPECT_EQ(gc->continuosHits2, 0);
}

// One strike per case on a fresh round: the victim's reaction trigger and
// flag, whether its ground wave is scheduled and whether its airborne state
// is cleared, by strike kind, victim side and case.
// AfterPower: a kick on a volume whose kick count a power hit left at 3.
enum class Hit { First, Second, Third, Blocked, KnockOut, Kill, AfterPower };
struct ReactionCase {
    bool kick;
    int victim;  // 1 or 2
    Hit hit;
    const char* trigger;  // "" none
    const char* flag;     // "punch", "kick", "kickHard" or "" none
    bool wave;
    bool airCleared;
};

std::string reactionName(const ::testing::TestParamInfo<ReactionCase>& i) {
    static const char* const kHits[] = {"First", "Second", "Third", "Blocked", "KnockOut", "Kill", "AfterPower"};
    return std::string(i.param.kick ? "Kick" : "Punch") + "OnFighter" + std::to_string(i.param.victim) +
           kHits[static_cast<int>(i.param.hit)];
}

class StrikeReactions : public ImpactTest, public ::testing::WithParamInterface<ReactionCase> {};

TEST_P(StrikeReactions, FollowTheirTables) {
    const ReactionCase& c = GetParam();
    FighterController& v = c.victim == 1 ? f1() : f2();
    FighterController& a = c.victim == 1 ? f2() : f1();
    DetectImpact& h = torso(v);
    const int chain = c.hit == Hit::Second ? 1 : c.hit == Hit::Third ? 2 : c.hit == Hit::AfterPower ? 3 : 0;
    (c.kick ? h.gotKickedTimes : h.gotPunchedTimes) = chain;
    if (c.hit == Hit::Blocked) {
        ASSERT_TRUE(anim(v).isInState(0, "Idle"));
        v.blocked = true;
    }
    if (c.hit == Hit::KnockOut) v.health = 0.f;
    if (c.hit == Hit::Kill) v.health = 0.5f;
    v.jumping = true;
    anim(v).setFloat("InAir", 1.f);
    ASSERT_FALSE(v.isInvoking("showGroundEffect"));

    GameObject* limb = (c.kick ? a.rightFoot : a.rightHand).get();
    limb->setActive(true);
    contact(limb, v);
    gc->checkImpact();  // resolved here, so the triggers are read before the state machine takes them
    gc->detectedImpact.clear();
    gc->detectedImpactPart.clear();

    static const char* const kReactions[] = {"GotPunched",      "GotPunchedMedium", "GotPunchedHard", "GotKicked",
                                             "GotKickedMedium", "GotKickedHard",    "BlockAttack"};
    for (const char* t : kReactions) EXPECT_EQ(anim(v).getTrigger(t), std::string(t) == c.trigger) << t;
    EXPECT_EQ(anim(v).getTrigger("Dead"), c.hit == Hit::Kill);
    const std::string flag = c.flag;
    EXPECT_EQ(v.punchImpacted, flag == "punch");
    EXPECT_EQ(v.kickImpacted, flag == "kick");
    EXPECT_EQ(v.kickHardImpacted, flag == "kickHard");
    EXPECT_EQ(v.isInvoking("showGroundEffect"), c.wave);
    EXPECT_EQ(!v.jumping, c.airCleared);
    EXPECT_EQ(anim(v).getFloat("InAir") == 0.f, c.airCleared);
    EXPECT_FALSE(v.blocked);
    EXPECT_FALSE(limb->activeSelf());
    if (c.hit == Hit::AfterPower) {
        EXPECT_FLOAT_EQ(v.health, 100.f) << "no damage";
        EXPECT_EQ(h.gotKickedTimes, 0) << "the count wraps round";
        EXPECT_TRUE(h.gotHurt);
    } else {
        EXPECT_FLOAT_EQ(anim(v).getFloat("Forward"), 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Match, StrikeReactions,
    ::testing::Values(
        // Punches on fighter 1: the wave only after heavy hits.
        ReactionCase{false, 1, Hit::First, "GotPunched", "punch", false, false},
        ReactionCase{false, 1, Hit::Second, "GotPunchedMedium", "punch", false, false},
        ReactionCase{false, 1, Hit::Third, "GotPunchedHard", "kick", true, false},
        ReactionCase{false, 1, Hit::Blocked, "BlockAttack", "punch", false, false},
        ReactionCase{false, 1, Hit::KnockOut, "GotPunchedHard", "kick", true, true},
        ReactionCase{false, 1, Hit::Kill, "GotPunched", "punch", false, true},
        // Punches on fighter 2: the wave and the landing every time.
        ReactionCase{false, 2, Hit::First, "GotPunched", "punch", true, true},
        ReactionCase{false, 2, Hit::Second, "GotPunchedMedium", "punch", true, true},
        ReactionCase{false, 2, Hit::Third, "GotPunchedHard", "kick", true, true},
        ReactionCase{false, 2, Hit::Blocked, "BlockAttack", "punch", true, true},
        ReactionCase{false, 2, Hit::KnockOut, "GotPunchedHard", "kick", true, true},
        // Kicks on fighter 1: the wave unless guarded, the landing every time.
        ReactionCase{true, 1, Hit::First, "GotKicked", "kick", true, true},
        ReactionCase{true, 1, Hit::Second, "GotKickedMedium", "kickHard", true, true},
        ReactionCase{true, 1, Hit::Third, "GotKickedHard", "kick", true, true},
        ReactionCase{true, 1, Hit::Blocked, "BlockAttack", "punch", false, true},
        ReactionCase{true, 1, Hit::KnockOut, "GotKickedHard", "kick", true, true},
        ReactionCase{true, 1, Hit::AfterPower, "", "", true, true},
        // Kicks on fighter 2: the wave only after heavy hits.
        ReactionCase{true, 2, Hit::First, "GotKicked", "punch", false, false},
        ReactionCase{true, 2, Hit::Second, "GotKickedMedium", "kickHard", false, false},
        ReactionCase{true, 2, Hit::Third, "GotKickedHard", "kick", true, false},
        ReactionCase{true, 2, Hit::Blocked, "BlockAttack", "punch", false, false},
        ReactionCase{true, 2, Hit::KnockOut, "GotKickedHard", "kick", true, true},
        ReactionCase{true, 2, Hit::Kill, "GotKicked", "punch", false, true},
        ReactionCase{true, 2, Hit::AfterPower, "", "", false, false}),
    reactionName);

TEST_F(ImpactTest, KickChainOnFighterOneUsesItsFlags) {
    const float k = f2().kickAttack;
    strike(f2(), f1(), true);
    EXPECT_FLOAT_EQ(f1().health, 100.f - k);
    EXPECT_TRUE(f1().kickImpacted);
    runSeconds(0.5f);
    strike(f2(), f1(), true);
    EXPECT_FLOAT_EQ(f1().health, 100.f - 2.f * k - 1.f);
    EXPECT_TRUE(f1().kickHardImpacted);
    EXPECT_EQ(callOut(2), "2X Kick!");
    runSeconds(0.5f);
    strike(f2(), f1(), true);
    const float after3 = 100.f - 3.f * k - 3.f;
    EXPECT_FLOAT_EQ(f1().health, after3);
    EXPECT_EQ(callOut(2), "3X Kick!");
    EXPECT_TRUE(torso(f1()).recovering);
    // While the volume recovers a further kick does nothing.
    runSeconds(0.3f);
    strike(f2(), f1(), true);
    EXPECT_FLOAT_EQ(f1().health, after3);
}

TEST_F(ImpactTest, FirstKickOnFighterTwoIsALightReaction) {
    strike(f1(), f2(), true);
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().kickAttack);
    EXPECT_TRUE(f2().punchImpacted);
    EXPECT_FALSE(f2().kickImpacted);
}

TEST_F(ImpactTest, AStrikeOnAVolumeThatIsNotReadyDoesNothing) {
    strike(f1(), f2(), false);
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().punchAttack);
    runSeconds(0.1f);
    strike(f1(), f2(), false);
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().punchAttack);
    // The chain window closes after a quiet second: the next one is a first hit again.
    runSeconds(1.5f);
    EXPECT_EQ(torso(f2()).gotPunchedTimes, 0);
    strike(f1(), f2(), false);
    EXPECT_FLOAT_EQ(f2().health, 100.f - 2.f * f1().punchAttack);
}

TEST_F(ImpactTest, BlockedKickOnlyInIdle) {
    f2().blocked = true;
    strike(f1(), f2(), true);
    const float k = f1().kickAttack;
    EXPECT_FLOAT_EQ(f2().health, 100.f - (k - 2.f));
    EXPECT_EQ(callOut(2), "Counter!");   // on the guarding fighter's side
    EXPECT_FALSE(f2().blocked);
    EXPECT_TRUE(gc->blockParticles->activeSelf());
    EXPECT_FLOAT_EQ(gc->internalSlowMoTime, 0.07f);

    // Guarding outside "Idle" takes the full chain damage.
    runSeconds(0.5f);
    anim(f2()).setTrigger("MainPower");
    step(10);  // past the blend into the throw
    ASSERT_FALSE(anim(f2()).isInState(0, "Idle"));
    f2().blocked = true;
    strike(f1(), f2(), true);
    EXPECT_FLOAT_EQ(f2().health, 100.f - (k - 2.f) - (k + 1.f));  // second kick
}

TEST_F(ImpactTest, BlockedStrikeThatEmptiesHealthKills) {
    f2().health = 1.f;
    f2().blocked = true;
    strike(f1(), f2(), false);
    EXPECT_FLOAT_EQ(f2().health, 0.f);
    EXPECT_FLOAT_EQ(gc->internalSlowMoTime, 0.4f);
}

// Training's rule holds on every damage path: a strike (blocked or not)
// and a power ball each leave the victim at 1 health, never knocked out.
TEST_F(ImpactTest, NoKnockOutLeavesOneHealthOnEveryDamagePath) {
    gc->noKnockOut = true;
    enum class Path { Strike, BlockedStrike, PowerBall };
    for (Path p : {Path::Strike, Path::BlockedStrike, Path::PowerBall}) {
        SCOPED_TRACE(static_cast<int>(p));
        f2().health = 2.f;
        f2().blocked = p == Path::BlockedStrike;
        if (p == Path::PowerBall) {
            contact(ballOfFighter1(), f2(), "HurtHead");
            step();
        } else {
            strike(f1(), f2(), true);
        }
        EXPECT_FLOAT_EQ(f2().health, 1.f);
        EXPECT_FALSE(anim(f2()).isInState(0, "Dead"));
        EXPECT_FALSE(gc->gameOver);
        runSeconds(1.2f);  // past the chain window and the recovery
    }
}

TEST_F(ImpactTest, StrikeOnAKnockedOutFighter) {
    f2().health = 0.f;
    strike(f1(), f2(), true);
    EXPECT_FLOAT_EQ(f2().health, 0.f);
    EXPECT_EQ(callOut(1), "K.O Kick!");
    EXPECT_FLOAT_EQ(gc->internalSlowMoTime, 0.4f);
}

TEST_F(ImpactTest, OnlineOpponentPowerAddsToEveryHit) {
    OnlinePlayerRecord opd;
    opd.power = 10;
    gc->opdCurrentPlayer = opd;
    strike(f1(), f2(), false);
    EXPECT_FLOAT_EQ(f2().health, 100.f - (f1().punchAttack + 2.f));  // 10 / 4 in whole numbers
    f2().mainPowerBall->setActive(true);
    contact(f2().mainPowerBall.get(), f1());
    step();
    EXPECT_FLOAT_EQ(f1().health, 100.f - (f2().mainAttack + 10.f));
}

TEST_F(ImpactTest, MainPowerBallHit) {
    GameObject* ball = engine.scene().instantiate(*f1().mainPowerBall.get(), fs.fighter1Anchor->parent());
    ball->setLayer(10);
    ball->setTag("0");
    ball->setActive(true);
    anim(f1()).setBool("BeamStruggle", true);
    wide.beamStruggle = true;
    contact(ball, f2(), "HurtHead");
    step();
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().mainAttack);
    EXPECT_TRUE(f2().powerImpacted);
    EXPECT_FALSE(wide.beamStruggle);
    EXPECT_EQ(callOut(1), "POWER BLAST!");
    EXPECT_FALSE(anim(f1()).getBool("BeamStruggle")) << "the thrower's beam goes off at once";
    EXPECT_FALSE(f1().powerImpacted);
    auto& head = *part(f2(), "HurtHead")->getComponent<DetectImpact>();
    EXPECT_TRUE(head.recovering);
    EXPECT_EQ(head.gotKickedTimes, 3);
    EXPECT_TRUE(gc->impactPowerParticles[0]->activeSelf());
    Ref<GameObject> alive(ball);
    runSeconds(0.9f);
    EXPECT_TRUE(alive);
    runSeconds(0.2f);
    EXPECT_FALSE(alive) << "the ball goes a second after the hit";

    // Neither the chain window nor the recovery holds back a power hit.
    head.recovering = true;
    head.readyForAnotherHit = false;
    const float before = f2().health;
    contact(ballOfFighter1(), f2(), "HurtHead");
    step();
    EXPECT_FLOAT_EQ(f2().health, before - f1().mainAttack);
}

TEST_F(ImpactTest, BeamBallHitKnocksTheThrowerBackToo) {
    GameObject* beamBall = f1().beamBall->getComponent<IncreaseBeam>()->ball.get();
    anim(f1()).setBool("BeamStruggle", true);
    contact(beamBall, f2());
    step();
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().mainAttack);
    EXPECT_TRUE(f1().powerImpacted);
    EXPECT_TRUE(gc->isInvoking("DisablePlayer1Beam"));
    EXPECT_TRUE(anim(f1()).getBool("BeamStruggle")) << "the beam stays up for a second";
    runSeconds(1.1f);
    EXPECT_FALSE(anim(f1()).getBool("BeamStruggle"));
}

TEST_F(ImpactTest, OwnBallOrAStrikeVolumeOnTheWrongLayerDoesNothing) {
    // A ball of fighter 2 touching fighter 2.
    contact(f2().mainPowerBall.get(), f2());
    step();
    EXPECT_FLOAT_EQ(f2().health, 100.f);
    EXPECT_EQ(gc->continuosHits1 + gc->continuosHits2, 0);
    // Fighter 2's own hand inside its own torso, through the physics: a
    // fighter's layer never meets itself, so no contact is even recorded.
    GameObject* hand = f2().rightHand.get();
    hand->setActive(true);
    hand->setPosition(part(f2(), "HurtTorso")->position());
    step(3);  // at least one physics step
    EXPECT_FLOAT_EQ(f2().health, 100.f);
    EXPECT_EQ(gc->continuosHits1 + gc->continuosHits2, 0);
    EXPECT_TRUE(hand->activeSelf()) << "nothing landed, so the volume stays on";
    // The same hand inside fighter 1's torso lands.
    hand->setPosition(part(f1(), "HurtTorso")->position());
    step(3);
    EXPECT_FLOAT_EQ(f1().health, 100.f - f2().punchAttack);
    EXPECT_EQ(gc->continuosHits2, 1);
}

TEST_F(ImpactTest, OnlyTheFirstOfTwoContactsInAFrameIsResolved) {
    f1().rightHand->setActive(true);
    f1().rightFoot->setActive(true);
    contact(f1().rightHand.get(), f2(), "HurtTorso");
    contact(f1().rightFoot.get(), f2(), "HurtHead");
    step();
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().punchAttack);
    EXPECT_TRUE(gc->detectedImpact.empty());
    EXPECT_TRUE(gc->detectedImpactPart.empty());
    step(3);
    EXPECT_FLOAT_EQ(f2().health, 100.f - f1().punchAttack);
}

TEST_F(ImpactTest, VanishedStrikerIsDropped) {
    f1().rightHand->setActive(true);
    ObjRef hand = f1().rightHand.get();
    contact(hand.get(), f2());
    engine.scene().destroy(hand.get());
    // A frame without the controller's step: the hand goes at its end while
    // the contact still waits.
    gc->setEnabled(false);
    step();
    ASSERT_FALSE(hand);
    ASSERT_EQ(gc->detectedImpact.size(), 1u);
    gc->setEnabled(true);
    step();
    EXPECT_TRUE(gc->detectedImpact.empty());
    EXPECT_FLOAT_EQ(f2().health, 100.f) << "a striker that is gone deals no damage";
    EXPECT_EQ(gc->continuosHits1, 0);
}

TEST_F(ImpactTest, HitsVibrateOnlyWhenVibrationIsOn) {
    auto* device = dynamic_cast<HeadlessDevice*>(&engine.device());
    ASSERT_NE(device, nullptr);
    for (bool on : {false, true}) {
        wide.vibrateMode = on;
        const int before = device->vibrations();
        strike(f1(), f2(), false);
        contact(ballOfFighter1(), f2(), "HurtHead");
        step();
        EXPECT_EQ(device->vibrations() - before, on ? 2 : 0) << "a strike and a power hit, vibration " << on;
        if (on) {
            EXPECT_EQ(device->lastVibrationMs(), 5);
        }
        runSeconds(1.5f);
    }
}

TEST_F(ImpactTest, ALaterHitOnlyReplacesTheSlowMotionFactor) {
    strike(f1(), f2(), false);
    runSeconds(0.1f);
    const float counted = gc->slowMoCounter;
    ASSERT_GT(counted, 0.f);
    // A power hit lands before the slow motion of the punch is over.
    contact(ballOfFighter1(), f2(), "HurtHead");
    step();
    EXPECT_FLOAT_EQ(gc->internalSlowMoTime, 0.2f);
    EXPECT_GT(gc->slowMoCounter, counted) << "the slow motion is not started over";
}

TEST_F(ImpactTest, SlowMotionStartsHalfwayAndEnds) {
    strike(f1(), f2(), false);
    ASSERT_TRUE(gc->slowMoImpact);
    // 0.15 s of game time at full speed, then 0.15 s slowed (a first punch
    // slows to 0.1). The period is counted in physics steps, so each half
    // is met to within one of them.
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f) << "the hit frame itself is not slowed yet";
    const double physicsStep = engine.time().fixedDeltaTime();
    double fullSpeed = 0.0, slowed = 0.0;  // counted from the frame after the hit
    int slowFrames = 0;
    for (int i = 0; i < 400 && gc->slowMoImpact; ++i) {
        const float scale = engine.time().timeScale();
        const double t0 = engine.time().time();
        step();
        const double spent = engine.time().time() - t0;
        if (scale == 1.f) {
            EXPECT_EQ(slowFrames, 0) << "full speed again before the slow motion ended";
            fullSpeed += spent;
        } else {
            EXPECT_FLOAT_EQ(scale, 0.1f);
            slowed += spent;
            ++slowFrames;
        }
    }
    ASSERT_FALSE(gc->slowMoImpact);
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f);
    EXPECT_GT(slowFrames, 0);
    EXPECT_NEAR(fullSpeed, 0.15, physicsStep);
    EXPECT_NEAR(slowed, 0.15, physicsStep);
}

TEST_F(ImpactTest, HitStreakDisplayAndColours) {
    Text* text = gc->player1Hits.get();
    GameObject* panel = text->gameObject()->parent();
    const Color own = gc->player1HitsColor;
    const Color yellow{1.f, 0.92f, 0.016f, 1.f}, green{0.f, 1.f, 0.f, 1.f}, red{1.f, 0.f, 0.f, 1.f};
    struct Case {
        int streak;
        bool shown;
        Color color;
    } cases[] = {{1, false, own}, {2, true, own},   {3, true, yellow}, {4, true, yellow}, {6, true, green},
                 {7, true, green}, {15, true, red}, {16, true, red},  {0, false, own}};
    for (const auto& c : cases) {
        gc->continuosHits1 = c.streak;
        step(2);
        EXPECT_EQ(text->gameObject()->activeSelf(), c.shown) << c.streak;
        EXPECT_EQ(panel->activeSelf(), c.shown) << c.streak;
        EXPECT_TRUE(text->color == c.color) << c.streak;
        if (c.shown) {
            EXPECT_EQ(text->text, std::to_string(c.streak) + " Hits");
        }
    }
    // A new streak that reaches the count shown last time is shown again.
    gc->continuosHits1 = 2;
    step(2);
    gc->continuosHits1 = 0;
    step(2);
    gc->continuosHits1 = 2;
    step(2);
    EXPECT_TRUE(text->gameObject()->activeSelf());
}

TEST_F(ImpactTest, ChainWindowReadyAfterAQuarterPeriod) {
    DetectImpact& h = torso(f2());
    strike(f1(), f2(), false);
    EXPECT_FALSE(h.readyForAnotherHit);
    EXPECT_TRUE(h.gotHurt);
    runSeconds(0.2f);
    EXPECT_FALSE(h.readyForAnotherHit);
    runSeconds(0.1f);
    EXPECT_TRUE(h.readyForAnotherHit);
}

}  // namespace
}  // namespace vk::test
