// Start-up, the single actions and combos called directly (as animation
// events and controls do), trigger resets, sounds and grunts.
#include "common/game_wide_state.h"
#include "fighter_fixture.h"
#include "platform/audio.h"

namespace vk::test {
namespace {

TEST_F(FighterTest, StartFindsItsPartsAndAppliesGameSpeed) {
    // Must be set before the step below, in which the fighter starts and takes the speed over into
    // its animator.
    engine.shared<GameWideState>().GameSpeed = 2.f;
    FighterController* f = spawn(true, 1, 0.f, Vec3(0.f, 0.f, 1.f));
    GameObject* wave = obj(*f).child("WaveBelow");
    ASSERT_NE(wave, nullptr);
    // Remembered so that the end of the test can tell that the wave was only hidden and never
    // shown again in between.
    int waveShows = wave->getComponent<ShowCounter>()->shows;
    // The template's references point into the copy, not at the template.
    for (const ObjRef* r : {&f->rightHand, &f->leftHand, &f->leftFoot, &f->rightFoot, &f->beamBall, &f->aura,
                            &f->mainPowerBall, &f->mainPowerStart}) {
        ASSERT_TRUE(*r);
        EXPECT_TRUE((*r)->isDescendantOf(&obj(*f)));
    }
    // Switched on by hand before start has run, so that finding it off afterwards proves that
    // start did it.
    f->rightHand->setActive(true);
    step();
    ASSERT_TRUE(f->animator);
    EXPECT_EQ(f->animator.get(), obj(*f).getComponent<Animator>());
    EXPECT_FLOAT_EQ(anim(*f).speed, 2.f);
    EXPECT_EQ(f->mySoundSource.get(), obj(*f).getComponent<AudioSource>());
    EXPECT_EQ(f->groundWave.get(), wave);
    EXPECT_FALSE(f->canHitAgain);
    EXPECT_FALSE(f->rightHand->activeSelf()) << "start hides the strike volumes";

    // The ground wave goes off 2 s after start.
    EXPECT_TRUE(wave->activeSelf());
    // The wave is still on after 126 more steps and off two steps later, which pins the delay down
    // to that short span.
    step(126);
    EXPECT_TRUE(wave->activeSelf());
    step(2);
    EXPECT_FALSE(wave->activeSelf());
    EXPECT_EQ(wave->getComponent<ShowCounter>()->shows, waveShows);
}

TEST_F(FighterTest, GameModeSetsTheFirstPowerCooldown) {
    struct Case {
        int mode;  // -1: key missing (so it comes first)
        float cooldown;
    };
    // The missing key can only be tested first, because the preference stays set once a later case
    // has written it. Values outside 1 to 4, such as 7 and -3, fall back to the 10 of mode 0.
    const Case cases[] = {{-1, 10.f}, {0, 10.f}, {1, 8.f}, {2, 6.f}, {3, 5.f}, {4, 4.f}, {7, 10.f}, {-3, 10.f}};
    for (const Case& c : cases) {
        if (c.mode != -1) engine.prefs().setInt("GameMode", c.mode);
        // A human fighter: no brain tick counts the cooldown down.
        FighterController* f = spawn(true);
        // A value that no mode gives, so a start that left the field alone would fail the check.
        f->periodPowerDuration = 99.f;
        step();
        EXPECT_FLOAT_EQ(f->periodPowerDuration, c.cooldown) << "GameMode " << c.mode;
        // Each fighter is removed, and the step carries that out, before the next one is spawned.
        engine.scene().destroy(&obj(*f));
        step();
    }
}

TEST_F(FighterTest, FacingFlagFollowsTheYawBand) {
    // The angles bracket the edges of the band: the lower one lies between 14 and 16 degrees, the
    // upper one between 269 and 300.
    const std::pair<float, bool> cases[] = {{0.f, false},  {14.f, false}, {16.f, true},
                                            {180.f, true}, {269.f, true}, {300.f, false}};
    FighterController* f = spawn();
    step();
    for (auto [yaw, inverse] : cases) {
        obj(*f).localRotation = quatFromYawDeg(yaw);
        // One step is enough for the flag to follow a new yaw, in both directions.
        step();
        EXPECT_EQ(f->lookingInverse, inverse) << "yaw " << yaw;
    }
}

TEST_F(FighterTest, SingleActionsNeedReadinessAndClearIt) {
    struct Case {
        const char* op;
        const char* trigger;
    };
    // Pairs the operation name that animation events and controls use with the animator trigger it
    // must set. The power attack works once per fighter, and its refused first call must not use
    // that up.
    const Case cases[] = {{"highPunch", "HighPunch"},     {"lowPunch", "LowPunch"},       {"highKick", "HighKick"},
                          {"lowKick", "LowKick"},         {"superCharge", "SuperCharge"}, {"blockAttack", "BlockAttack"},
                          {"taunt", "Taunt"},             {"deflectPower", "DeflectPower"}, {"normalPower", "NormalPower"}};
    FighterController* f = spawn();
    step();
    for (const Case& c : cases) {
        f->canHitAgain = false;
        // Called while not ready, the operation must leave its trigger alone.
        f->call(c.op);
        EXPECT_FALSE(anim(*f).getTrigger(c.trigger)) << c.op << " ran while not ready";
        f->canHitAgain = true;
        f->call(c.op);
        EXPECT_TRUE(anim(*f).getTrigger(c.trigger)) << c.op;
        EXPECT_FALSE(f->canHitAgain) << c.op;
        // The clean-up runs four frame durations later.
        EXPECT_TRUE(f->isInvoking("resetTrigger")) << c.op;
        // After three steps the clean-up is still pending, and the fourth runs it. Each case
        // therefore ends with nothing scheduled for the next.
        step(3);
        EXPECT_TRUE(f->isInvoking("resetTrigger")) << c.op;
        step(1);
        EXPECT_FALSE(f->isInvoking("resetTrigger")) << c.op;
    }
    // For these operations only the readiness flag is checked.
    for (const char* op : {"moveAhead", "moveBack", "runAhead", "cancelAttacks"}) {
        f->canHitAgain = true;
        f->call(op);
        EXPECT_FALSE(f->canHitAgain) << op;
    }
}

TEST_F(FighterTest, NormalPowerWorksOncePerFighter) {
    FighterController* f = spawn();
    step();
    f->canHitAgain = true;
    f->normalPower();
    EXPECT_TRUE(anim(*f).getTrigger("NormalPower"));
    EXPECT_EQ(f->normalAttacksLeft, 0);
    // Five steps outlast the four-frame clean-up, so the trigger from the first use is gone and
    // the check below can only see a new one.
    step(5);
    f->canHitAgain = true;
    f->normalPower();
    EXPECT_FALSE(anim(*f).getTrigger("NormalPower"));
    // A refused power attack costs nothing: the fighter stays ready. A refused second jump, in the
    // next test, does use up the readiness.
    EXPECT_TRUE(f->canHitAgain);
}

TEST_F(FighterTest, JumpStandsUpACrouchingFighterAndIgnoresASecondJump) {
    FighterController* f = spawn();
    step();
    anim(*f).setBool("IsCrouched", true);
    f->canHitAgain = true;
    // The first call only clears the crouch. No trigger, no jumping flag and no sound follow until
    // jump is called again.
    f->jump();
    EXPECT_FALSE(anim(*f).getBool("IsCrouched"));
    EXPECT_FALSE(anim(*f).getTrigger("Jump"));
    EXPECT_FALSE(f->jumping);
    EXPECT_EQ(playCount("jump"), 0);

    f->canHitAgain = true;
    f->jump();
    EXPECT_TRUE(anim(*f).getTrigger("Jump"));
    EXPECT_TRUE(f->jumping && f->jumpUp);
    EXPECT_FLOAT_EQ(anim(*f).getFloat("InAir"), 1.f);
    EXPECT_EQ(playCount("jump"), 1);

    // Gives the scheduled clean-up time to clear the Jump trigger while the fighter still counts
    // as jumping, so that a second jump would be visible.
    step(5);
    f->canHitAgain = true;
    f->jump();
    EXPECT_FALSE(anim(*f).getTrigger("Jump")) << "no second jump while jumping";
    // The refused jump still clears readiness, though it sets no trigger and plays no sound.
    EXPECT_FALSE(f->canHitAgain);
    EXPECT_EQ(playCount("jump"), 1);
}

TEST_F(FighterTest, CombosGainRageAndAFullBarBecomesABall) {
    struct Case {
        const char* op;
        const char* trigger;
        float gain;
    };
    const Case cases[] = {{"comboKick1", "ComboKick1", 0.1f},   {"comboKick2", "ComboKick2", 0.2f},
                          {"comboKick3", "ComboKick3", 0.3f},   {"comboKick4", "ComboKick4", 0.4f},
                          {"comboPunch1", "ComboPunch1", 0.1f}, {"comboPunch2", "ComboPunch2", 0.2f},
                          {"comboPunch3", "ComboPunch3", 0.3f}, {"comboPunch4", "ComboPunch4", 0.4f},
                          {"jumpKick", "JumpKick", 0.1f}};
    FighterController* f = spawn();
    step();
    Animator& a = anim(*f);
    for (const Case& c : cases) {
        // Each combo starts from an empty bar, so its gain can be read directly and no case fills
        // the bar.
        a.setFloat("Rage", 0.f);
        a.setInteger("MainAttacks", 0);
        f->canHitAgain = true;
        f->call(c.op);
        EXPECT_TRUE(a.getTrigger(c.trigger)) << c.op;
        EXPECT_NEAR(a.getFloat("Rage"), c.gain, 1e-6) << c.op;
        EXPECT_FALSE(f->canHitAgain) << c.op;
        // Cleared by hand because no step runs inside this loop, so the scheduled clean-up does
        // not get its turn between cases.
        a.resetTrigger(c.trigger);
    }
    EXPECT_EQ(playCount("jump"), 1) << "jumpKick plays the jump sound";

    // 0.9 + 0.4 is a full bar: one more ball, the bar starts over.
    a.setFloat("Rage", 0.9f);
    a.setInteger("MainAttacks", 2);
    f->comboKick4();
    // 0.9 + 0.4 = 1.3, and the 0.3 above a full bar is dropped, not carried over.
    EXPECT_FLOAT_EQ(a.getFloat("Rage"), 0.f);
    EXPECT_EQ(a.getInteger("MainAttacks"), 3);
    // Above 1 (only another part can put it there) nothing changes.
    a.setFloat("Rage", 1.2f);
    // From 1.2 the combo's 0.1 is not added and no ball is given.
    f->comboPunch1();
    EXPECT_FLOAT_EQ(a.getFloat("Rage"), 1.2f);
    EXPECT_EQ(a.getInteger("MainAttacks"), 3);
}

TEST_F(FighterTest, ResetTriggerLeavesComboPunch4AndResetAllImpactClearsReactions) {
    FighterController* f = spawn();
    step();
    Animator& a = anim(*f);
    const char* cleared[] = {"HighPunch",   "LowPunch",    "HighKick",    "LowKick",     "Jump",        "JumpKick",
                             "ComboKick1",  "ComboKick2",  "ComboKick3",  "ComboKick4",  "ComboPunch1", "ComboPunch2",
                             "ComboPunch3", "Taunt",       "NormalPower", "SuperCharge", "BlockAttack", "DeflectPower",
                             "BeamStruggleActive"};
    for (const char* t : cleared) a.setTrigger(t);
    // These two triggers are set as well, so that the test can tell clearing the listed ones from
    // clearing everything.
    a.setTrigger("ComboPunch4");
    a.setTrigger("GotKicked");
    a.setBool("Crouch", true);
    f->resetTrigger();
    for (const char* t : cleared) EXPECT_FALSE(a.getTrigger(t)) << t;
    EXPECT_FALSE(a.getBool("Crouch"));
    EXPECT_TRUE(a.getTrigger("ComboPunch4"));
    EXPECT_TRUE(a.getTrigger("GotKicked")) << "reactions are not the buffer's triggers";

    // BlockAttack is in both lists: the first reset cleared it, so it is set again here for the
    // second.
    const char* reactions[] = {"BlockAttack", "GotKickedHard", "GotPunchedHard", "GotPunchedMedium",
                               "GotKickedMedium", "GotKicked"};
    for (const char* t : reactions) a.setTrigger(t);
    f->resetAllImpact();
    for (const char* t : reactions) EXPECT_FALSE(a.getTrigger(t)) << t;
}

TEST_F(FighterTest, StrikeVolumesShowOneAtATimeWithTheirSounds) {
    struct Case {
        const char* op;
        // A pointer to the member, so that each case can name the volume that belongs to its
        // operation.
        ObjRef FighterController::*volume;
        const char* sound;
    };
    const Case cases[] = {{"enableLFoot", &FighterController::leftFoot, "kick1"},
                          {"enableRFoot", &FighterController::rightFoot, "kick2"},
                          {"enableLHand", &FighterController::leftHand, "punch1"},
                          {"enableRHand", &FighterController::rightHand, "punch2"}};
    FighterController* f = spawn();
    step();
    f->grunts.clear();  // grunts are counted in their own test
    for (const Case& c : cases) {
        int before = playCount(c.sound);
        float rage = anim(*f).getFloat("Rage");
        // Showing one volume also hides the other three, which the loop below checks after each
        // call.
        f->call(c.op);
        for (const Case& other : cases)
            EXPECT_EQ((f->*other.volume)->activeSelf(), other.volume == c.volume) << c.op << " " << other.op;
        EXPECT_EQ(playCount(c.sound), before + 1) << c.op;
        // Each strike adds 0.05, so the four together reach only 0.2 and the bar never starts over
        // within this loop.
        EXPECT_NEAR(anim(*f).getFloat("Rage"), rage + 0.05f, 1e-6) << c.op;
    }
    f->disableAll();
    for (const Case& c : cases) EXPECT_FALSE((f->*c.volume)->activeSelf());
}

TEST_F(FighterTest, EveryFourthStrikeGrunts) {
    FighterController* f = spawn();
    step();
    // The running count after each activation: it goes up on the fourth and on the eighth.
    const int expected[] = {0, 0, 0, 1, 1, 1, 1, 2};
    for (int i = 0; i < 8; ++i) {
        // The same foot each time, so it is activations that count, even when the volume is
        // already showing.
        f->enableLFoot();
        EXPECT_EQ(gruntCount(*f), expected[i]) << "activation " << i + 1;
    }
    const int grunts = gruntCount(*f);
    ASSERT_EQ(grunts, 2);
    const int total = engine.audio().totalPlays();
    // A copy of the list, put back below before gruntCount is asked again.
    auto kept = f->grunts;
    f->grunts.clear();
    // Four more activations reach the next turn for a grunt, the twelfth strike. With an empty
    // list the turn passes and only the punch sounds play.
    for (int i = 0; i < 4; ++i) f->enableRHand();
    EXPECT_EQ(engine.audio().totalPlays(), total + 4) << "four punches and no grunt to play";
    f->grunts = kept;
    EXPECT_EQ(gruntCount(*f), 2);
}

TEST_F(FighterTest, StrikeRageFillsTheBarIntoABall) {
    FighterController* f = spawn();
    step();
    anim(*f).setFloat("Rage", 0.97f);
    f->call("enableRHand");
    // 0.97 + 0.05 = 1.02 fills the bar, so a strike turns rage into a ball in the same way as a
    // combo does.
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Rage"), 0.f);
    EXPECT_EQ(anim(*f).getInteger("MainAttacks"), 1);
}

TEST_F(FighterTest, KickAndPunchSoundsPickOneOfTwo) {
    FighterController* f = spawn();
    step();
    for (int i = 0; i < 40; ++i) {
        f->playKick();
        f->playPunch();
    }
    // Each call plays exactly one of its two sounds, so the pair adds up to the number of calls.
    EXPECT_EQ(playCount("kick1") + playCount("kick2"), 40);
    EXPECT_EQ(playCount("punch1") + playCount("punch2"), 40);
    // Two chances in five for the first sound.
    EXPECT_GT(playCount("kick1"), 4);
    // At those odds, 40 calls give about 16 of the first sound and 24 of the second. The limits
    // are set far below that, so that chance does not fail the test.
    EXPECT_GT(playCount("kick2"), playCount("kick1") / 2);
}

}  // namespace
}  // namespace vk::test
