// The input stage and the key buffer, driven through named virtual axes:
// the quiet time, the combo table and its windows, single strikes, crouch
// rules, computer decision flags, guarding and the press buzz.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/fighter_axes.h"
#include "common/game_wide_state.h"
#include "engine/headless_device.h"
#include "fighter_fixture.h"
#include "platform/input.h"

namespace vk::test {
namespace {

// The subset of kFighterTriggers that counts as a move here; taunts, blocks, charges and hit
// reactions are left out, so they cannot disturb a check for exactly one action.
const char* const kActionTriggers[] = {"HighPunch",   "LowPunch",    "HighKick",    "LowKick",     "Jump",
                                       "JumpKick",    "ComboKick1",  "ComboKick2",  "ComboKick3",  "ComboKick4",
                                       "ComboPunch1", "ComboPunch2", "ComboPunch3", "ComboPunch4", "MainPower"};

std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? "nothing" : out;
}

// One input: an axis held at a value for one frame.
struct Press {
    const char* axis;
    float value = 1.f;
};

class BufferTest : public FighterTest {
protected:
    // Each press takes a frame of its own, so the entries reach the buffer one after the other in
    // the listed order, and all of them are released again on return.
    void press(FighterController& f, const std::vector<Press>& presses) {
        for (const Press& p : presses) tap(f, p.axis, p.value);
    }
    // Runs `frames` frames and lists every action trigger the fighter set.
    std::vector<std::string> watch(FighterController& f, int frames) {
        // Whatever was seen during the presses is dropped; only the watched frames count.
        clearSeen();
        step(frames);
        return actionsSeen(f);
    }
    // Keeps the order of first sighting. A trigger raised twice since the last clear is still
    // listed once, so a size of 1 means one kind of action.
    std::vector<std::string> actionsSeen(FighterController& f) {
        std::vector<std::string> out;
        for (const std::string& t : triggersSeen(f))
            if (std::find(std::begin(kActionTriggers), std::end(kActionTriggers), t) != std::end(kActionTriggers))
                out.push_back(t);
        return out;
    }
    // The cast is to a reference, so an engine running on another device throws here instead of
    // giving a null.
    HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(engine.device()); }
};

// The frame of the press is run before counting starts, so the 32 counted frames lie entirely
// after it.
TEST_F(BufferTest, ASingleStrikeComesOutHalfASecondAfterItsPress) {
    for (const char* strike : {"HighPunch", "LowPunch", "HighKick", "LowKick"}) {
        FighterController* f = spawn();
        step();
        waitReady(*f);
        // Held for a while: the press is buffered once and the quiet time is not restarted.
        set(*f, strike, 1.f);
        step();
        EXPECT_FALSE(f->canHitAgain);
        int n = framesUntilSeen(*f, strike, 60);
        set(*f, strike, 0.f);
        // 0.5 s = 32 frames of 1/64 s; the evaluation needs strictly more.
        EXPECT_EQ(n, 32) << strike;
        EXPECT_FALSE(f->canForward) << "a strike locks forward movement";
        EXPECT_TRUE(f->keys.empty());
        // Each strike gets a new fighter, so no lock or leftover entry reaches the next round. The
        // old one must go, as it would listen to the same axes.
        engine.scene().destroy(&obj(*f));
        step();
    }
}

TEST_F(BufferTest, HoldingAStrikeDoesNotRestartTheQuietTime) {
    FighterController* f = spawn();
    step();
    waitReady(*f);
    set(*f, "LowKick", 1.f);
    int n = framesUntilSeen(*f, "LowKick", 60);
    set(*f, "LowKick", 0.f);
    // One more than the 32 of the test above, because here the count starts with the frame of the
    // press itself.
    EXPECT_EQ(n, 33);
}

// The buffer is judged as a set, once the quiet time is over. A push to the right becomes
// "MoveAhead" for this unturned fighter, which is how "Horizontal" takes part in a row.
TEST_F(BufferTest, ComboRowsDecideOnTheWholeSet) {
    struct Case {
        const char* name;
        std::vector<Press> presses;
        const char* trigger;
        float rage;
    };
    // Row 4 (low kick, high kick, down) is contained in row 3, which also wants up, so row 3 has
    // to be tried first or ComboKick4 could never come out. The set of up, down, high kick and low
    // kick completes rows 3, 4 and 5 and still gives ComboKick4, although its order differs from
    // the first row 3 case.
    const Case cases[] = {
        {"row 1", {{"Horizontal"}, {"LowKick"}}, "ComboKick1", 0.1f},
        {"row 2", {{"Horizontal"}, {"HighKick"}}, "ComboKick2", 0.2f},
        {"row 3", {{"LowKick"}, {"HighKick"}, {"Vertical", -1.f}, {"Vertical", 1.f}}, "ComboKick4", 0.4f},
        {"row 4", {{"LowKick"}, {"HighKick"}, {"Vertical", -1.f}}, "ComboKick3", 0.3f},
        {"row 5", {{"Vertical", 1.f}, {"LowKick"}}, "JumpKick", 0.1f},
        {"row 6", {{"Horizontal"}, {"LowPunch"}}, "ComboPunch1", 0.1f},
        {"row 7", {{"Horizontal"}, {"HighPunch"}}, "ComboPunch2", 0.2f},
        {"row 8", {{"LowPunch"}, {"HighPunch"}, {"Vertical", 1.f}}, "ComboPunch3", 0.3f},
        // The first complete row wins: these sets also hold a later row.
        {"row 3 before 4 and 5", {{"Vertical", 1.f}, {"Vertical", -1.f}, {"HighKick"}, {"LowKick"}}, "ComboKick4", 0.4f},
        {"row 1 before 6", {{"Horizontal"}, {"LowPunch"}, {"LowKick"}}, "ComboKick1", 0.1f},
    };
    for (const Case& c : cases) {
        FighterController* f = spawn();
        step();
        waitReady(*f);
        press(*f, c.presses);
        clearSeen();
        // The evaluation comes about 32 frames after the last press, so 40 leaves some room. A
        // timeout gives -1 and fails the check.
        ASSERT_GT(framesUntil([&] { return !actionsSeen(*f).empty(); }, 40), 0) << c.name << ": nothing";
        // Read in the evaluation frame, before the move's own strikes add to it.
        EXPECT_NEAR(anim(*f).getFloat("Rage"), c.rage, 1e-6) << c.name;
        // The extra frames give a second action the chance to show up. Nothing is cleared in
        // between, so the list still holds the first one.
        step(8);
        std::vector<std::string> seen = actionsSeen(*f);
        ASSERT_EQ(seen.size(), 1u) << c.name << ": " << join(seen);
        EXPECT_EQ(seen[0], c.trigger) << c.name;
        EXPECT_FALSE(f->canForward) << c.name << " locks forward movement";
        // Rows 3, 5 and 8 contain an upward push, which would be a jump on its own; as part of a
        // combo it must not start one.
        EXPECT_FALSE(f->jumping) << c.name << " is no jump";
        engine.scene().destroy(&obj(*f));
        step();
    }
}

TEST_F(BufferTest, WindowsOnForwardMovement) {
    // Forward movement at the evaluation, as the match or a walk may leave it.
    struct Case {
        std::vector<Press> presses;
        float forward;
        const char* trigger;  // null: nothing at all
    };
    // The values sit on both sides of two limits, with both signs. The rows with forward accept
    // 0.3 and -0.49 but not 0.5; the other combos and the single strikes accept 0.005 and -0.009
    // but not 0.02 or -0.02. A complete row whose window fails does not fall back to the plain
    // strike: forward and low kick at 0.5 give nothing, not LowKick.
    const Case cases[] = {
        {{{"Horizontal"}, {"LowKick"}}, 0.3f, "ComboKick1"},   // combo window
        {{{"Horizontal"}, {"LowKick"}}, -0.49f, "ComboKick1"},
        {{{"Horizontal"}, {"LowKick"}}, 0.5f, nullptr},        // complete row, failed window: nothing
        {{{"Vertical", 1.f}, {"LowKick"}}, 0.005f, "JumpKick"},  // single-strike window
        {{{"Vertical", 1.f}, {"LowKick"}}, 0.02f, nullptr},
        {{{"LowKick"}, {"HighKick"}, {"Vertical", -1.f}}, -0.02f, nullptr},
        {{{"HighPunch"}}, 0.02f, nullptr},
        {{{"HighPunch"}}, -0.009f, "HighPunch"},
    };
    for (const Case& c : cases) {
        FighterController* f = spawn();
        step();
        waitReady(*f);
        press(*f, c.presses);
        // Written after the presses, because a pushed stick sets Forward itself and would
        // overwrite the value under test.
        anim(*f).setFloat("Forward", c.forward);
        std::vector<std::string> seen = watch(*f, 40);
        if (c.trigger) {
            ASSERT_EQ(seen.size(), 1u) << "forward " << c.forward << ": " << join(seen);
            EXPECT_EQ(seen[0], c.trigger) << "forward " << c.forward;
        } else {
            EXPECT_TRUE(seen.empty()) << "forward " << c.forward << " gave " << join(seen);
            // The lock belongs to a performed move, so a failed window has to leave the fighter
            // free to walk.
            EXPECT_TRUE(f->canForward) << "no lock when nothing was done";
        }
        EXPECT_TRUE(f->keys.empty()) << "the buffer is emptied either way";
        engine.scene().destroy(&obj(*f));
        step();
    }
}

// The combo table ignores order, but filling the buffer does not: a waiting "MoveAhead" lets a
// kick join it, while a waiting kick keeps "MoveAhead" out.
TEST_F(BufferTest, ForwardThenKickIsAComboButKickThenForwardIsAKick) {
    FighterController* f = spawn();
    step();
    waitReady(*f);
    tap(*f, "Horizontal");
    EXPECT_TRUE(f->keys.contains("MoveAhead"));
    tap(*f, "LowKick");
    std::vector<std::string> seen = watch(*f, 40);
    ASSERT_EQ(seen.size(), 1u) << join(seen);
    EXPECT_EQ(seen[0], "ComboKick1");

    // The combo has locked the fighter, and the next kick is buffered only once it is back in
    // idle.
    waitReady(*f);
    tap(*f, "LowKick");
    // Holding forward while the kick waits adds no movement entry.
    set(*f, "Horizontal", 1.f);
    // The kick comes out 32 frames after its press, so 33 frames hold forward through the whole
    // wait and just past the evaluation.
    seen = watch(*f, 33);
    set(*f, "Horizontal", 0.f);
    ASSERT_EQ(seen.size(), 1u) << join(seen);
    EXPECT_EQ(seen[0], "LowKick");
}

// A movement entry goes through the same quiet time as a strike, but its evaluation sets no
// trigger. Walking itself happens at once, through the Forward parameter.
TEST_F(BufferTest, WalkingDrivesForwardAndOnlyResetsTriggers) {
    FighterController* f = spawn();
    step();
    waitReady(*f);
    set(*f, "Horizontal", 0.8f);
    step();
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Forward"), 0.8f);
    EXPECT_TRUE(f->keys.contains("MoveAhead"));
    // The entry was made in frame 1; with these 31 the next step is frame 33, the one that
    // evaluates it.
    step(31);
    // Set just before the evaluation: the movement entry's reset takes it
    // before the state machine can.
    anim(*f).setTrigger("ComboPunch1");
    step();
    EXPECT_FALSE(anim(*f).getTrigger("ComboPunch1")) << "a movement entry resets the triggers";
    EXPECT_TRUE(anim(*f).isInState(0, "Idle"));
    EXPECT_TRUE(f->canHitAgain) << "walking is no action";
    // Ready again: the held stick walks on.
    step();
    EXPECT_TRUE(f->keys.contains("MoveAhead"));
    set(*f, "Horizontal", -0.6f);
    // The "MoveAhead" of the previous frame has to be worked off first. The frame after that
    // buffers the new direction.
    waitReady(*f);
    step();
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Forward"), -0.6f);
    EXPECT_TRUE(f->keys.contains("MoveBehind"));
    set(*f, "Horizontal", 0.f);
    waitReady(*f);
    step();
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Forward"), 0.f);

    // Fighter 2 on its turned anchor, facing fighter 1: pushing toward it (left) is ahead.
    FighterController* g = spawn(true, 2);
    step();
    waitReady(*g);
    set(*g, "Horizontal", -1.f);
    step();
    EXPECT_FLOAT_EQ(anim(*g).getFloat("Forward"), 1.f);
    EXPECT_TRUE(g->keys.contains("MoveAhead2"));
    set(*g, "Horizontal", 0.f);
}

TEST_F(BufferTest, TurnedFightersWalkByTheWayTheyFace) {
    // Once the fighters have crossed over and turned, the same push means the
    // other way: the sign follows the facing flag, not just the side.
    struct Case {
        int side;
        float yaw;
        float forward;  // for the stick pushed right
        const char* entry;
    };
    // Add the yaw of the anchor to that of the fighter: side 1 stands on 0 degrees and side 2 on
    // 180. Sums of 0 and 360 (side 1 yaw 0, side 2 yaw 180) make a push to the right go ahead, and
    // a sum of 180 makes it go back. The suffix keeps following the side, whichever way the
    // fighter faces.
    const Case cases[] = {{1, 0.f, 1.f, "MoveAhead"},
                          {1, 180.f, -1.f, "MoveBehind"},
                          {2, 0.f, -1.f, "MoveBehind2"},
                          {2, 180.f, 1.f, "MoveAhead2"}};
    for (const Case& c : cases) {
        FighterController* f = spawn(true, c.side, c.yaw);
        step();
        waitReady(*f);
        set(*f, "Horizontal", 1.f);
        step();
        set(*f, "Horizontal", 0.f);
        EXPECT_FLOAT_EQ(anim(*f).getFloat("Forward"), c.forward) << "side " << c.side << " yaw " << c.yaw;
        EXPECT_TRUE(f->keys.contains(c.entry)) << "side " << c.side << " yaw " << c.yaw;
        engine.scene().destroy(&obj(*f));
        step();
    }
}

TEST_F(BufferTest, HoldingADirectionInIdleStartsARun) {
    FighterController* f = spawn();
    step();
    set(*f, "Horizontal", 1.f);
    // 1.3 s of holding: the 84th frame reaches it.
    int n = framesUntil([&] { return anim(*f).getBool("Running"); }, 200);
    // 83 frames are 1.297 s and 84 are 1.3125 s, so the 84th is the first to reach 1.3 s.
    EXPECT_EQ(n, 84);
    set(*f, "Horizontal", 0.4f);
    step();
    // A stick at 0.4 is too weak to keep running. The flag drops in that same frame and the held
    // time goes back to zero, so a short dip does not keep the progress towards the next run.
    EXPECT_FALSE(anim(*f).getBool("Running"));
    EXPECT_FLOAT_EQ(f->counterRun, 0.f);
    set(*f, "Horizontal", 0.f);
}

// Each case crouches first, lets that entry be evaluated, and then tries its presses from the
// settled crouch. What a crouch refuses and what it locks are separate: a move can fail to appear
// and still hold back forward movement.
TEST_F(BufferTest, CrouchRules) {
    struct Case {
        const char* name;
        std::vector<Press> presses;
        const char* trigger;  // null: none
        bool locked;
        bool crouchedAfter;
    };
    // The two combos with forward would give ComboKick1 and ComboKick2 when standing. Crouched,
    // both are refused, yet only the one with the high kick locks.
    const Case cases[] = {
        {"low kick is still performed", {{"LowKick"}}, "LowKick", true, true},
        {"high kick is not, but locks", {{"HighKick"}}, nullptr, true, true},
        {"high punch is not, but locks", {{"HighPunch"}}, nullptr, true, true},
        {"forward and low kick: no combo, no lock", {{"Horizontal"}, {"LowKick"}}, nullptr, false, true},
        {"forward and high kick: no combo, lock", {{"Horizontal"}, {"HighKick"}}, nullptr, true, true},
        {"up stands the fighter up", {{"Vertical", 1.f}}, nullptr, true, false},
    };
    for (const Case& c : cases) {
        FighterController* f = spawn();
        step();
        waitReady(*f);
        tap(*f, "Vertical", -1.f);
        // The downward push waits out the quiet time like any entry, so the crouch exists only
        // after about 32 of these 40 frames.
        std::vector<std::string> seen = watch(*f, 40);
        ASSERT_TRUE(anim(*f).getBool("IsCrouched")) << c.name;
        ASSERT_TRUE(seen.empty()) << c.name;
        EXPECT_TRUE(f->canForward) << "a crouch does not lock";
        waitReady(*f);
        // waitReady accepts a crouched fighter as soon as layer 1 has left "Init"; this makes sure
        // that it has arrived in "Crouch".
        EXPECT_TRUE(anim(*f).isInState(1, "Crouch"));
        press(*f, c.presses);
        // The evaluation falls about 32 frames in. With 8 frames left, a lock of 0.5 s, or 32
        // frames, is still on when it is checked below.
        seen = watch(*f, 40);
        if (c.trigger) {
            ASSERT_EQ(seen.size(), 1u) << c.name << ": " << join(seen);
            EXPECT_EQ(seen[0], c.trigger) << c.name;
        } else {
            EXPECT_TRUE(seen.empty()) << c.name << " gave " << join(seen);
        }
        // The lock lasts 0.5 s from the evaluation, 8 frames ago at most.
        EXPECT_EQ(!f->canForward, c.locked) << c.name;
        EXPECT_EQ(anim(*f).getBool("IsCrouched"), c.crouchedAfter) << c.name;
        // Up from a crouch only stands the fighter up; a jump would need another push.
        EXPECT_FALSE(f->jumping) << c.name;
        engine.scene().destroy(&obj(*f));
        step();
    }
}

// These buttons skip the quiet time: the trigger has to be seen in the very frame of the press,
// where a strike would wait another 32.
TEST_F(BufferTest, InstantButtonsActAtOnce) {
    struct Case {
        const char* axis;
        const char* trigger;
        bool idleReset;
    };
    const Case cases[] = {{"SuperCharge", "SuperCharge", false}, {"Block", "BlockAttack", true}, {"Taunt", "Taunt", true}};
    for (const Case& c : cases) {
        FighterController* f = spawn();
        step();
        waitReady(*f);
        // Lets the idle time grow, so that a reset shows as a smaller value after the press.
        // Without a reset, as for the super charge, it must not fall.
        step(20);
        float idle = f->waitingTime;
        clearSeen();
        tap(*f, c.axis);
        EXPECT_TRUE(saw(*f, c.trigger)) << c.axis;
        EXPECT_FALSE(f->canHitAgain);
        EXPECT_EQ(f->waitingTime < idle, c.idleReset) << c.axis;
        engine.scene().destroy(&obj(*f));
        step();
    }
}

// The buzz belongs to the press and not to the move, so it is counted right after the single frame
// of the tap, long before the punch comes out.
TEST_F(BufferTest, PressesBuzzOnlyWhenVibrationIsOn) {
    FighterController* f = spawn();
    step();
    waitReady(*f);
    int before = device().vibrations();
    tap(*f, "LowPunch");
    EXPECT_EQ(device().vibrations(), before + 1);
    EXPECT_EQ(device().lastVibrationMs(), 5);
    engine.shared<GameWideState>().vibrateMode = false;
    // The first punch must be over, or the next press might be ignored anyway and an unchanged
    // count would prove nothing.
    waitReady(*f);
    before = device().vibrations();
    tap(*f, "LowPunch");
    tap(*f, "Block");
    EXPECT_EQ(device().vibrations(), before);
}

// Moves the base layer out of "Idle" first. A strike pressed there is dropped and not kept for
// later.
TEST_F(BufferTest, StrikesAreBufferedOnlyInIdle) {
    FighterController* f = spawn();
    step();
    waitReady(*f);
    anim(*f).setBool("BeamStruggle", true);  // base layer goes to "BeamConst"
    ASSERT_GT(framesUntil([&] { return anim(*f).isInState(0, "BeamConst"); }, 30), 0);
    tap(*f, "HighKick");
    EXPECT_TRUE(f->keys.empty());
    EXPECT_FLOAT_EQ(f->waitingTime, 0.f) << "the press still counts as activity";
}

class ComputerInputTest : public BufferTest {
protected:
    // SetUp runs before the test body, so the mode is in place before any fighter is spawned.
    void SetUp() override { engine.prefs().setInt("GameMode", 7); }  // no brain runs: flags stay as set
};

// Flags set by hand stand in for the brain's decisions and must travel the same way as a player's
// presses: same entries, same quiet time, same walking. Each flag is cleared by the test after
// use, as a held one would go on acting.
TEST_F(ComputerInputTest, DecisionFlagsBecomeTheSameEntries) {
    FighterController* f = spawn(false, 2);
    step();
    waitReady(*f);
    f->compForward = true;
    step();
    // The flag is turned into the push a player on side 2 would make, -1 towards fighter 1, and
    // the facing then makes that Forward +1.
    EXPECT_FLOAT_EQ(f->horizontal, -1.f);
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Forward"), 1.f) << "forward always walks ahead for fighter 2";
    EXPECT_TRUE(f->keys.contains("MoveAhead2"));
    f->compForward = false;
    waitReady(*f);

    f->compBackward = true;
    step();
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Forward"), -1.f);
    EXPECT_TRUE(f->keys.contains("MoveBehind2"));
    // Released while the entry waits: the walk stops at once.
    f->compBackward = false;
    step();
    EXPECT_FLOAT_EQ(anim(*f).getFloat("Forward"), 0.f);
    // The "MoveBehind2" entry is still waiting even though the walk has stopped; a kick pressed
    // now would meet it in the buffer.
    waitReady(*f);

    int vibrations = device().vibrations();
    f->compKickHigh = true;
    step();
    f->compKickHigh = false;
    EXPECT_TRUE(f->keys.contains("HighKick2"));
    int n = framesUntilSeen(*f, "HighKick", 40);
    // The same 32 frames as for a player's strike, counted from the frame after the flag was read.
    EXPECT_EQ(n, 32);
    EXPECT_EQ(device().vibrations(), vibrations) << "the computer never buzzes";

    waitReady(*f);
    f->compJump = true;
    step();
    f->compJump = false;
    // The jump is recognised by its state here and not by its trigger, and it keeps the same delay
    // of 32 frames.
    n = framesUntil([&] { return f->jumping; }, 40);
    EXPECT_EQ(n, 32);
}

TEST_F(ComputerInputTest, GuardsOnlyEarlyInTheBrainPeriodAndWhenNotWalkingAhead) {
    struct Case {
        float counterBrain;
        bool forward;
        bool blocked;
    };
    // With a period of 1.2 s the limit for guarding lies between 0.19 and 0.21. The last case
    // repeats the 0.1 that guarded before, now with forward held, so walking ahead alone must take
    // the guard away.
    const Case cases[] = {{0.1f, false, true}, {0.19f, false, true}, {0.21f, false, false}, {0.1f, true, false}};
    FighterController* f = spawn(false, 2);
    f->periodBrainSlowness = 1.2f;
    step();
    for (const Case& c : cases) {
        waitReady(*f);
        // Set after the wait and right before the one frame that is judged, so nothing can change
        // them in between.
        f->counterBrain = c.counterBrain;
        f->compForward = c.forward;
        // Starts every case from standing, so that compForward alone decides whether the fighter
        // walks ahead.
        anim(*f).setFloat("Forward", 0.f);
        step();
        EXPECT_EQ(f->blocked, c.blocked) << "counterBrain " << c.counterBrain << " forward " << c.forward;
        f->compForward = false;
    }
    // A human guards whenever the buffer is empty and it is not walking ahead.
    FighterController* h = spawn(true, 1);
    step();
    waitReady(*h);
    step();
    EXPECT_TRUE(h->blocked);
    set(*h, "Horizontal", 1.f);
    // The push walks ahead and also fills the buffer, and either is enough to end the guard.
    step();
    EXPECT_FALSE(h->blocked);
    set(*h, "Horizontal", 0.f);
}

TEST_F(ComputerInputTest, InstantFlags) {
    FighterController* f = spawn(false, 2);
    step();
    waitReady(*f);
    f->compBlock = true;
    clearSeen();
    step();
    f->compBlock = false;
    EXPECT_TRUE(saw(*f, "BlockAttack"));
    waitReady(*f);
    // Both flags are up in the same frame, so the result shows which of the two is looked at
    // first.
    f->compSuperCharge = true;
    f->compBlock = true;
    clearSeen();
    step();
    f->compSuperCharge = f->compBlock = false;
    EXPECT_TRUE(saw(*f, "SuperCharge"));
    EXPECT_FALSE(saw(*f, "BlockAttack")) << "super charge comes first";
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

// Unlike the tests with hand-set flags, this one leaves all decisions to the brain and only asks
// that some action comes out, not which one.
TEST_F(BufferTest, ARunningBrainFightsThroughTheSameBuffer) {
    // Easy brain, close range: every tick picks strikes.
    engine.prefs().setInt("GameMode", 0);
    engine.shared<GameWideState>().DistanceBetweenPlayers = 5.f;
    FighterController* f = spawn(false, 2);
    // 0.1 s is between 6 and 7 frames, against a quiet time of 32.
    f->periodBrainSlowness = 0.1f;
    // Decisions come faster than the quiet time, so they often add up to combos.
    std::vector<std::string> seen = watch(*f, 320);
    EXPECT_FALSE(seen.empty()) << "five seconds of close fighting without a move";
    // Vibration is still on here, as no test step turned it off, so the silence comes from the
    // fighter being a computer one.
    EXPECT_EQ(device().vibrations(), 0);
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

// Binds two axes to keys, so that a hardware and a virtual value can exist for the same name at
// once.
TEST_F(BufferTest, HardwareAxesComeFirstAndVirtualOnesFillIn) {
    InputBinding horizontal;
    horizontal.name = "Horizontal";
    horizontal.positiveKey = "right";
    horizontal.negativeKey = "left";
    InputBinding kick;
    kick.name = "LowKick";
    kick.positiveKey = "k";
    engine.input().setBindings({horizontal, kick});
    FighterController* f = spawn();
    step();
    set(*f, "Horizontal", -0.5f);
    step();
    EXPECT_FLOAT_EQ(f->horizontal, -0.5f) << "the hardware axis reads 0: the virtual one counts";
    // The virtual axis still holds -0.5. The key makes the hardware axis 1, and the result must be
    // exactly that, neither a sum nor the older value.
    engine.input().setKey("right", true);
    step();
    EXPECT_FLOAT_EQ(f->horizontal, 1.f);
    engine.input().setKey("right", false);
    set(*f, "Horizontal", 0.f);
    // Walking has left an entry in the buffer; it must be worked off so that the kick starts from
    // idle.
    waitReady(*f);
    engine.input().setKey("k", true);
    step();
    engine.input().setKey("k", false);
    // The entry has the same name as one made through the virtual axis, so the later stages cannot
    // tell the two sources apart.
    EXPECT_TRUE(f->keys.contains("LowKick"));
}

// Every control a fighter reads can be pressed on the keyboard and on that
// fighter's pad, with the bindings as shipped: the list the training tape
// and the remote pads go by names nothing a player cannot reach.
TEST_F(FighterTest, EveryFighterAxisHasAKeyAndAPadControlOfItsOwn) {
    // The same suffixes that spawn gives to the two sides; the first player belongs to pad 0 and
    // the second to pad 1.
    for (const std::string_view number : {"", "2"}) {
        const int pad = number.empty() ? 0 : 1;
        for (const std::string& name : fighterAxisNames(number)) {
            bool key = false, padControl = false;
            // Several bindings may share a name, so the whole list is searched and the key may
            // come from one entry and the pad control from another. A control on the other
            // player's pad does not count.
            for (const InputBinding& b : engine.input().bindings()) {
                if (b.name != name) continue;
                key = key || !b.positiveKey.empty();
                padControl = padControl || (b.pad == pad && (!b.padButton.empty() || !b.padAxis.empty()));
            }
            EXPECT_TRUE(key) << name << " has no key";
            EXPECT_TRUE(padControl) << name << " has nothing on pad " << pad;
        }
    }
}

}  // namespace
}  // namespace vk::test
