// The five brains: what each band may decide, the tick period, the power
// cooldown and the flag clearing of the brain tick.
#include <map>
#include <set>

#include "fighter/computer_brain.h"
#include "match_fixture.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// A lone computer fighter (no running controller), so the test sets the
// distance the brain sees.
class BrainTest : public ::testing::Test {
protected:
    // Fighter1 and Fighter2 are bare parents 40 apart, each holding an instance of the same
    // template; the tests drive the one under Fighter2. Its settings are written before the first
    // frame, because that frame runs its start.
    BrainTest() : engine(testConfig()), wide(engine.shared<GameWideState>()) {
        const auto names = registerContent(engine);
        GameObject* a1 = engine.scene().createObject("Fighter1");
        GameObject* a2 = engine.scene().createObject("Fighter2");
        a2->localPosition = {0.f, 0.f, 40.f};
        a2->localRotation = quatFromYawDeg(180.f);
        GameObject* t = engine.scene().loadTemplate(names.at(0));
        engine.scene().instantiate(*t, a1);
        fighter = engine.scene().instantiate(*t, a2)->getComponent<FighterController>();
        fighter->playerNumber = "2";
        fighter->isPlayer = false;
        fighter->periodBrainSlowness = 0.1f;
        mode(0);
        step();  // starts
    }
    // Takes effect on a fighter that has already started, so tests may change the mode at any
    // point after construction.
    void mode(int m) { engine.prefs().setInt("GameMode", m); }
    void step(int n = 1) { engine.runFrames(n, kDt); }
    Animator& anim() { return *fighter->gameObject()->getComponent<Animator>(); }
    // The flags of one decision: movement cleared first, the tick forced.
    std::string decide() {
        fighter->compForward = fighter->compBackward = false;
        // With the movement timer back at zero, the frame that makes the decision doesn't also
        // clear the forward or backward flag it has just set.
        fighter->counter = 0.f;
        // The tick counter is put right at its period, so the time added by the next frame carries
        // it over and each call of decide makes one decision.
        fighter->counterBrain = fighter->periodBrainSlowness;
        step();
        return flags();
    }
    // Joins the short names of the set flags with a plus sign in the fixed order below, so one
    // decision always gives one string: jump with power is "J+P", never "P+J". An empty string
    // means that no flag is set.
    std::string flags() const {
        std::string s;
        auto add = [&](bool on, const char* n) {
            if (!on) return;
            if (!s.empty()) s += "+";
            s += n;
        };
        const FighterController& f = *fighter;
        add(f.compKickLow, "LK");
        add(f.compKickHigh, "HK");
        add(f.compPunchLow, "LP");
        add(f.compPunchHigh, "HP");
        add(f.compForward, "F");
        add(f.compBackward, "B");
        add(f.compJump, "J");
        add(f.compCrouch, "C");
        add(f.compPower, "P");
        return s;
    }

    Engine engine;
    GameWideState& wide;
    FighterController* fighter = nullptr;
};

// One distance band of one game mode. The outcomes are the complete set of flag strings the band
// may produce, and periodBrain is the movement time it must set with each decision.
struct BandCase {
    int mode;
    float distance;
    bool balls;  // main-power balls left and the cooldown run out
    std::set<std::string> outcomes;
    float periodBrain;
};

class BrainBands : public BrainTest, public ::testing::WithParamInterface<BandCase> {};

// The sets are compared for equality, so the test fails both on a decision outside the band and on
// a listed one that never came up. The 300 draws are there to let the rarer outcomes appear;
// cutting them makes the test unreliable.
TEST_P(BrainBands, DecideOnlyTheirOutcomes) {
    const auto& c = GetParam();
    mode(c.mode);
    wide.DistanceBetweenPlayers = c.distance;
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        // Set again for each draw, since a tick lowers the cooldown and a power press resets it.
        // Without balls it is held at 5, so it never runs out; with balls it sits at its floor of
        // -50.
        anim().setInteger("MainAttacks", c.balls ? 5 : 0);
        fighter->periodPowerDuration = c.balls ? -50.f : 5.f;
        fighter->health = 100.f;
        // A jump chosen in one draw must not influence the next one.
        fighter->jumping = false;
        seen.insert(decide());
        EXPECT_FLOAT_EQ(fighter->periodBrain, c.periodBrain);
    }
    EXPECT_EQ(seen, c.outcomes);
}

// Shared by several modes: the near set serves modes 0 to 3 and the middle set modes 0 to 2. No
// near outcome contains a movement flag.
const std::set<std::string> kNear = {"LK", "HK", "LP", "HP", "LK+C"};
const std::set<std::string> kMiddle = {"LK+F", "HK+F", "LP+HP+F", "HK+J", "B"};

// Rows that differ only in balls show what power adds. In mode 0 at distance 25 it adds "P" and
// removes nothing, but in mode 4 at distance 6 "J+P" and "P" take the place of "HK+J", "LK+J" and
// "J".
INSTANTIATE_TEST_SUITE_P(
    Match, BrainBands,
    ::testing::Values(
        BandCase{0, 5.f, false, kNear, 0.9f}, BandCase{0, 15.f, false, kMiddle, 0.9f},
        BandCase{0, 25.f, false, {"LK+HK+F", "HK+F", "F", "F+J"}, 0.9f},
        BandCase{0, 25.f, true, {"LK+HK+F", "HK+F", "P", "F+J", "F"}, 0.9f},
        BandCase{0, 35.f, false, {"F", "F+J"}, 1.0f}, BandCase{0, 35.f, true, {"P", "F+J", "F"}, 1.0f},
        BandCase{1, 9.f, false, kNear, 0.3f}, BandCase{1, 12.f, false, kMiddle, 0.5f},
        BandCase{1, 25.f, true, {"LK+HK+F", "HK+F", "P", "F"}, 0.5f},
        BandCase{2, 6.5f, false, kNear, 0.2f}, BandCase{2, 10.f, false, kMiddle, 0.6f},
        // Draw 2 of the hard brain presses power on the cooldown alone.
        BandCase{2, 20.f, false, {"LK+HK+F", "HK+F", "F"}, 0.6f},
        BandCase{2, 30.f, true, {"P", "F+J", "F"}, 1.0f},
        BandCase{3, 3.f, false, kNear, 0.1f},
        BandCase{3, 10.f, false, {"LK", "HK", "LP", "HP", "LK+C", "HK+F", "J", "", "LK+HK+F+C", "LP+HP+F+C"}, 0.4f},
        BandCase{3, 20.f, true, {"LK+HK+F", "F", "P"}, 0.6f}, BandCase{3, 28.f, false, {"F"}, 0.8f},
        BandCase{3, 28.f, true, {"P", "F"}, 0.8f},
        BandCase{4, 6.f, false, {"LK", "HK", "LP", "HP", "HK+J", "HK+F", "LK+J", "J", "LK+HK+F+C", "LP+HP+F+C"}, 0.03f},
        BandCase{4, 6.f, true, {"LK", "HK", "LP", "HP", "J+P", "HK+F", "P", "LK+HK+F+C", "LP+HP+F+C"}, 0.03f},
        BandCase{4, 8.f, false, {"LK+F", "J", "LK+J", "F", "LP+HP+F"}, 0.2f},
        BandCase{4, 8.f, true, {"LK+F", "J", "P", "F", "LP+HP+F"}, 0.2f},
        BandCase{4, 16.f, false, {"LK+HK+F", "F", "F+J"}, 0.3f},
        BandCase{4, 16.f, true, {"LK+HK+F", "F", "P"}, 0.3f}, BandCase{4, 40.f, true, {"P", "F"}, 0.5f}));

// Calls each brain by its operation name, with no frame and no tick in between, so the results
// come from that brain alone and not from the mode setting.
TEST_F(BrainTest, EachBrainIsAnOperationOfTheFighter) {
    struct Case {
        const char* op;
        float nearPeriod;
    } cases[] = {{"computerEasyBrain", 0.9f},     {"computerNormalBrain", 0.3f},  {"computerHardBrain", 0.2f},
                 {"computerVeryHardBrain", 0.1f}, {"computerInsaneBrain", 0.03f}};
    wide.DistanceBetweenPlayers = 3.f;
    // Without balls the insane brain can't answer with power alone, which would fail the strike
    // check below.
    anim().setInteger("MainAttacks", 0);
    for (const auto& c : cases) {
        // A value none of the brains sets here, so the check proves that the call wrote the
        // period.
        fighter->periodBrain = 5.f;
        fighter->compBackward = true;
        ASSERT_TRUE(fighter->call(c.op)) << c.op;
        EXPECT_FLOAT_EQ(fighter->periodBrain, c.nearPeriod) << c.op;
        EXPECT_FALSE(fighter->compBackward) << c.op << ": close in, it stops first";
        EXPECT_TRUE(fighter->compKickLow || fighter->compKickHigh || fighter->compPunchLow || fighter->compPunchHigh ||
                    fighter->compJump)
            << c.op;
        ASSERT_TRUE(fighter->call("resetCompStatus"));
        EXPECT_EQ(flags(), "") << "a decision's strikes last one frame";
    }
}

// The band table runs this distance with no balls and a cooldown of 5, and sees no "P". Here only
// the cooldown differs, and "P" joins the same three outcomes.
TEST_F(BrainTest, HardBrainPressesPowerWithoutBallsWhenTheCooldownRanOut) {
    mode(2);
    wide.DistanceBetweenPlayers = 20.f;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        anim().setInteger("MainAttacks", 0);
        fighter->periodPowerDuration = -50.f;
        seen.insert(decide());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"LK+HK+F", "HK+F", "P", "F"}));
}

TEST_F(BrainTest, TickPeriodFollowsBrainSlowness) {
    // A tick can only fall on a frame, so a period of 0.02 gives 32 ticks in a second rather than
    // 50. A period of 1.2 fits twice into 3 seconds, with about 0.6 left over.
    struct Case {
        float period;
        float seconds;
        int ticks;
    } cases[] = {{0.02f, 1.f, 32}, {1.2f, 3.f, 2}};
    for (const auto& c : cases) {
        fighter->periodBrainSlowness = c.period;
        fighter->counterBrain = 0.f;
        // The cooldown serves as the tick counter: it starts at 100, so 32 ticks leave 68. It must
        // start high enough to stay clear of the floor of -50.
        fighter->periodPowerDuration = 100.f;
        anim().setInteger("MainAttacks", 0);
        wide.DistanceBetweenPlayers = 5.f;
        engine.runFor(c.seconds, kDt);
        // Each tick lowers the cooldown by one; no power resets it without balls.
        EXPECT_EQ(100 - static_cast<int>(fighter->periodPowerDuration), c.ticks) << c.period;
    }
}

// Twenty ticks from -45 would reach -65 without the floor; the limit is met after five.
TEST_F(BrainTest, CooldownNeverBelowMinusFifty) {
    fighter->periodBrainSlowness = 0.f;
    fighter->periodPowerDuration = -45.f;
    wide.DistanceBetweenPlayers = 5.f;
    step(20);
    EXPECT_FLOAT_EQ(fighter->periodPowerDuration, -50.f);
}

// Each decide call is one tick, so the loop index measures the gap between powers. The balls are
// refilled every round, which leaves the cooldown as the only thing holding power back.
TEST_F(BrainTest, PowersAtLeastThreeTicksApart) {
    wide.DistanceBetweenPlayers = 35.f;
    fighter->periodPowerDuration = 0.f;
    // Far enough back that a power on the very first tick passes the gap check.
    int last = -100, powers = 0;
    for (int tick = 0; tick < 200; ++tick) {
        anim().setInteger("MainAttacks", 5);
        if (decide().find('P') != std::string::npos) {
            EXPECT_GE(tick - last, 3);
            last = tick;
            ++powers;
        }
    }
    // Without this the test would also pass if power were never pressed.
    EXPECT_GT(powers, 10);
}

TEST_F(BrainTest, FarFighterPushesItsBeamAtEveryTickOfAStruggle) {
    wide.DistanceBetweenPlayers = 35.f;
    wide.beamStruggle = true;
    // The cooldown isn't reset between rounds here, so all twenty ticks show up as a drop of
    // exactly 20. That needs a starting value of at least -30, or the floor would cut the drop
    // short.
    const float cooldown = fighter->periodPowerDuration;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(decide(), "P");
    EXPECT_FLOAT_EQ(fighter->periodPowerDuration, cooldown - 20.f) << "the cooldown is not set by struggle presses";
}

TEST_F(BrainTest, CloseFighterNeverKeepsWalking) {
    wide.DistanceBetweenPlayers = 5.f;
    fighter->periodBrainSlowness = 0.02f;
    for (int i = 0; i < 100; ++i) {
        // Both flags are raised again before every frame, so each of the 100 frames has to clear
        // them itself.
        fighter->compForward = true;
        fighter->compBackward = true;
        step();
        EXPECT_FALSE(fighter->compForward);
        EXPECT_FALSE(fighter->compBackward);
    }
}

// At distance 35 the rule that stops a close fighter doesn't apply, so only the timer can end the
// walk: still on after 0.45 s, and off after 0.55 s, past the 0.5 s set below.
TEST_F(BrainTest, MovementLastsUntilTheMovementTimerPasses) {
    mode(0);
    wide.DistanceBetweenPlayers = 35.f;
    fighter->periodBrainSlowness = 100.f;  // no further decisions
    fighter->compForward = true;
    fighter->counter = 0.f;
    fighter->periodBrain = 0.5f;
    engine.runFor(0.45f, kDt);
    EXPECT_TRUE(fighter->compForward);
    engine.runFor(0.1f, kDt);
    EXPECT_FALSE(fighter->compForward);
}

// The counter staying at zero for 3 seconds shows that no ticks are even being counted, which is
// stronger than finding no flags.
TEST_F(BrainTest, UnknownModeRunsNoBrain) {
    mode(7);
    wide.DistanceBetweenPlayers = 15.f;
    fighter->counterBrain = 0.f;
    engine.runFor(3.f, kDt);
    EXPECT_EQ(flags(), "");
    EXPECT_FLOAT_EQ(fighter->counterBrain, 0.f);
}

}  // namespace
}  // namespace vk::test
