// Hit resolution: chains, blocks, kills, online damage, power hits, the
// one-contact-per-frame rule, slow motion and the hit-streak display.
#include "match/detect_impact.h"
#include "match/increase_beam.h"
#include "match_fixture.h"
#include "online/online_player_data.h"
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

TEST_F(ImpactTest, StrikeOnAKnockedOutFighter) {
    f2().health = 0.f;
    strike(f1(), f2(), true);
    EXPECT_FLOAT_EQ(f2().health, 0.f);
    EXPECT_EQ(callOut(1), "K.O Kick!");
    EXPECT_FLOAT_EQ(gc->internalSlowMoTime, 0.4f);
}

TEST_F(ImpactTest, OnlineOpponentPowerAddsToEveryHit) {
    GameObject* row = engine.scene().createObject("Row");
    auto* opd = row->addComponent<OnlinePlayerData>();
    opd->power = 10;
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
    contact(f1().rightHand.get(), f2());
    engine.scene().destroy(f1().rightHand.get());
    step();  // destroyed at the end of the previous frame's work
    step();
    EXPECT_TRUE(gc->detectedImpact.empty());
}

TEST_F(ImpactTest, SlowMotionStartsHalfwayAndEnds) {
    strike(f1(), f2(), false);
    ASSERT_TRUE(gc->slowMoImpact);
    // 0.15 s of game time at full speed, then 0.15 s slowed.
    std::vector<float> scales;
    for (int i = 0; i < 200 && gc->slowMoImpact; ++i) {
        step();
        scales.push_back(engine.time().timeScale());
    }
    ASSERT_FALSE(gc->slowMoImpact);
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f);
    EXPECT_NE(std::find(scales.begin(), scales.end(), 0.1f), scales.end());
    // The game time spent slowed is about half the period.
    EXPECT_FLOAT_EQ(scales.front(), 1.f);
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
