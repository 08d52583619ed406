// Animator state machines: parameters, transitions, clip events, root
// motion, poses, copies of templates, and the controller files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/scene.h"

using namespace vk;

namespace {

// Records the operations animation events call on it.
class Recorder : public ComponentOf<Recorder, Behaviour> {
public:
    static constexpr const char* kTypeName = "Recorder";
    VK_DECLARE_OPS
    std::vector<std::string> calls;
    // Arguments go into their own vectors, so "calls" holds the names of the operations without an
    // argument, in the order they ran.
    std::vector<float> numbers;
    std::vector<std::string> texts;
    void enableRHand() { calls.push_back("enableRHand"); }
    void step() { calls.push_back("step"); }
    void leave() { calls.push_back("leave"); }
    void enter() { calls.push_back("enter"); }
    void withNumber(float v) { numbers.push_back(v); }
    void withText(const std::string& s) { texts.push_back(s); }
    // Looks in "calls" alone: withNumber and withText add nothing there, so their names count as 0
    // even after they ran.
    int count(const std::string& op) const { return static_cast<int>(std::count(calls.begin(), calls.end(), op)); }
};

// Ties the strings that clip events carry to the member functions. The table is a function-local
// static, built on the first call and shared by every Recorder. An event naming an operation not
// listed here reaches nothing, which the missing-receiver test relies on.
const OpTable& Recorder::opTable() {
    static const OpTable t = OpTable()
                                 .add("enableRHand", &Recorder::enableRHand)
                                 .add("step", &Recorder::step)
                                 .add("leave", &Recorder::leave)
                                 .add("enter", &Recorder::enter)
                                 .add("withNumber", &Recorder::withNumber)
                                 .add("withText", &Recorder::withText);
    return t;
}

// Tests that build their controllers in code keep the default folder; those that load controller
// files pass their own temporary one.
EngineConfig quietConfig(std::string contentDir = "data") {
    EngineConfig c;
    c.logToStderr = false;
    c.contentDir = std::move(contentDir);
    return c;
}

// Without an exit time the conditions alone decide. With empty conditions and an exit time, as in
// Punch to Idle, the transition waits for the normalised time only. The duration is the length of
// the blend in seconds, and 0 switches within a single update.
AnimTransition to(std::string target, std::vector<AnimCondition> conds, float duration = 0.1f,
                  std::optional<float> exitTime = std::nullopt, bool toSelf = false) {
    AnimTransition t;
    t.to = std::move(target);
    t.conditions = std::move(conds);
    t.duration = duration;
    t.exitTime = exitTime;
    t.canTransitionToSelf = toSelf;
    return t;
}

// Key and event times count in seconds of the clip, not as a share of its length. rootSpeed is a
// distance per second of playback, so an animator at half speed covers half the ground.
AnimClip clip(float length, bool loop, std::map<std::string, std::vector<BoneKey>> bones = {},
              std::vector<ClipEvent> events = {}, float rootSpeed = 0.f) {
    AnimClip c;
    c.length = length;
    c.loop = loop;
    c.bones = std::move(bones);
    c.events = std::move(events);
    c.rootSpeed = rootSpeed;
    return c;
}

// Leaves the argument fields at their defaults; a test that needs an argument sets it on the
// returned event.
ClipEvent ev(float t, std::string op) {
    ClipEvent e;
    e.time = t;
    e.op = std::move(op);
    return e;
}

// A small fighter-like controller. Base layer: Idle (looping, 1 s), Punch
// (0.5 s, event at 0.2, back to Idle at exit time 0.9), Walk (looping, root
// motion 2/s) and Hurt, entered from the any-state entry by "Hit" (not into
// itself) or "HitAgain" (also into itself). Second layer: Init and Crouch,
// the latter keying the arm with weight 1.
AnimatorController fighterController() {
    AnimatorController c;
    c.name = "test-fighter";
    // Each default is stored as a float whatever the kind: 2 for the int "Count", 1 for a bool
    // that starts true. These two differ from zero so that a test can tell a default that was
    // applied from a value that was merely cleared.
    c.parameters = {{"Punch", ParamKind::Trigger, 0.f}, {"Hit", ParamKind::Trigger, 0.f},
                    {"HitAgain", ParamKind::Trigger, 0.f}, {"Crouched", ParamKind::Bool, 0.f},
                    {"Speed", ParamKind::Float, 0.f}, {"Count", ParamKind::Int, 2.f},
                    {"Guard", ParamKind::Bool, 1.f}};
    AnimLayer base;
    base.name = "Base";
    base.defaultState = "Idle";
    AnimState idle{"Idle", "idle", 1.f,
                   {to("Punch", {{"Punch", CondOp::If, 0.f}}, 0.2f), to("Walk", {{"Speed", CondOp::Greater, 0.1f}}, 0.2f)}};
    // The exit time is a share of the clip: 0.9 of the 0.5 s punch is 0.45 s, the very time of its
    // "leave" event.
    AnimState punch{"Punch", "punch", 1.f, {to("Idle", {}, 0.1f, 0.9f)}};
    AnimState walk{"Walk", "walk", 1.f, {to("Idle", {{"Speed", CondOp::Less, 0.1f}}, 0.2f)}};
    AnimState hurt{"Hurt", "hurt", 1.f, {to("Idle", {}, 0.1f, 1.f)}};
    // Tests reach into this list by position: states[0] must stay Idle and states[1] must stay
    // Punch.
    base.states = {idle, punch, walk, hurt};
    base.anyState = {to("Hurt", {{"Hit", CondOp::If, 0.f}}, 0.1f),
                     to("Hurt", {{"HitAgain", CondOp::If, 0.f}}, 0.1f, std::nullopt, true)};
    AnimLayer second;
    second.name = "Second";
    second.defaultState = "Init";
    // Init has no clip and keys no bone, so the arm is left to the base layer until Crouch takes
    // over. Both durations are 0, so the layer is never seen halfway between the two.
    second.states = {{"Init", "", 1.f, {to("Crouch", {{"Crouched", CondOp::If, 0.f}}, 0.f)}},
                     {"Crouch", "crouch", 1.f, {to("Init", {{"Crouched", CondOp::IfNot, 0.f}}, 0.f)}}};
    c.layers = {base, second};
    // Linear keys from 0 to 90 degrees over 1 s give 90 degrees per second about x, which makes
    // the expected angle easy to work out: 45 degrees at 0.5 s, 4.5 degrees at 0.05 s.
    c.clips["idle"] = clip(1.f, true, {{"Spine", {{0.f, {0, 0, 0}}, {1.f, {90, 0, 0}}}}});
    c.clips["punch"] = clip(0.5f, false, {{"Spine", {{0.f, {0, 0, 0}}}}, {"ArmR", {{0.f, {0, 0, 0}}, {0.5f, {0, 0, 60}}}}},
                            {ev(0.2f, "enableRHand"), ev(0.45f, "leave")});
    c.clips["walk"] = clip(1.f, true, {{"Spine", {{0.f, {0, 0, 0}}}}}, {ev(0.f, "enter"), ev(0.5f, "step")}, 2.f);
    c.clips["hurt"] = clip(0.4f, false, {{"Spine", {{0.f, {0, 90, 0}}}}});
    c.clips["crouch"] = clip(1.f, true, {{"ArmR", {{0.f, {0, 0, 30}}}}});
    return c;
}

// The dot product of two unit quaternions is the cosine of half the angle between them: for a turn
// of 90 degrees it is about 0.707, acos gives 45, doubled 90. The absolute value is needed because
// q and -q are the same rotation, and the cap at 1 keeps a rounding excess from turning acos into
// NaN.
float angleDeg(const Quat& a, const Quat& b) {
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.f * std::acos(std::min(1.f, d)));
}

// Gives each test a root with Animator and Recorder above the chain Hips, Spine, ArmR, whose names
// match the bones the clips key. The Recorder sits on the animator's own object, where clip events
// are delivered.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        root = e.scene().createObject("Fighter");
        GameObject* hips = e.scene().createObject("Hips", root);
        spine = e.scene().createObject("Spine", hips);
        arm = e.scene().createObject("ArmR", spine);
        rec = root->addComponent<Recorder>();
        anim = root->addComponent<Animator>();
        controller = std::make_shared<const AnimatorController>(fighterController());
        anim->setController(controller);
    }
    // The animation update alone, in steps of dt.
    void run(float seconds, float dt = 0.05f) {
        // Rounds because the float quotient may fall just short of a whole number; plain
        // truncation could then lose a step. run(0.15f) is three updates of 0.05 s.
        int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) e.animation().update(dt);
    }
    // Declared first, so it exists before the constructor body fills its scene. The raw pointers
    // below are owned by that scene; the fixture deletes none of them.
    Engine e{quietConfig()};
    GameObject* root;
    GameObject* spine;
    GameObject* arm;
    Recorder* rec;
    Animator* anim;
    std::shared_ptr<const AnimatorController> controller;
};

TEST_F(AnimatorTest, ParametersKeepDefaultsAndSetValuesOfEachKind) {
    // No update runs in this test: defaults are in place as soon as the controller is set, and
    // setters show at once.
    EXPECT_EQ(anim->getInteger("Count"), 2);
    EXPECT_TRUE(anim->getBool("Guard"));
    EXPECT_FALSE(anim->getTrigger("Punch"));
    anim->setInteger("Count", -3);
    anim->setFloat("Speed", 0.25f);
    anim->setBool("Guard", false);
    anim->setTrigger("Hit");
    EXPECT_EQ(anim->getInteger("Count"), -3);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0.25f);
    EXPECT_FALSE(anim->getBool("Guard"));
    EXPECT_TRUE(anim->getTrigger("Hit"));
    anim->resetTrigger("Hit");
    EXPECT_FALSE(anim->getTrigger("Hit"));
    EXPECT_TRUE(anim->hasParameter("Speed"));
    // Parameter names are matched with regard to case.
    EXPECT_FALSE(anim->hasParameter("speed"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterLogsOnceAndChangesNothing) {
    e.log().clearRecent();
    anim->setFloat("Nope", 1.f);
    anim->setFloat("Nope", 2.f);
    EXPECT_FLOAT_EQ(anim->getFloat("Nope"), 0.f);
    // Two sets and one get used the unknown name, yet one line is expected. The quotes in the
    // search text keep other words containing Nope from matching.
    int lines = 0;
    for (auto& l : e.log().recent()) lines += l.find("\"Nope\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    anim->setBool("Speed", true);  // a float, not a bool
    EXPECT_TRUE(e.log().contains("\"Speed\" is a float"));
    // The refused call must not be converted either: true would otherwise show up here as 1.
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0.f);
}

TEST_F(AnimatorTest, TransitionConsumesItsTriggerAndReportsTheSourceWhileBlending) {
    anim->setTrigger("Punch");
    // One update both starts the transition and advances it. The trigger is spent at the start of
    // the blend, while the current state keeps reporting the source until the blend is over.
    run(0.05f);
    EXPECT_FALSE(anim->getTrigger("Punch"));
    EXPECT_TRUE(anim->isInTransition(0));
    EXPECT_FALSE(anim->isInAnyStateTransition(0));
    EXPECT_EQ(anim->currentStateName(0), "Idle");
    EXPECT_TRUE(anim->isInState(0, "Idle"));
    EXPECT_EQ(anim->nextStateName(0), "Punch");
    // Together with the first update this makes 0.25 s, one step more than the blend needs, so
    // rounding in the summed time cannot leave it unfinished.
    run(0.2f);  // the blend lasts 0.2 s
    EXPECT_FALSE(anim->isInTransition(0));
    EXPECT_EQ(anim->currentStateName(0), "Punch");
    EXPECT_EQ(anim->nextStateName(0), "");
}

TEST_F(AnimatorTest, TriggerStaysSetUntilUsedOrReset) {
    // Nothing in Walk listens to "Punch": it waits, set, for the way back to Idle.
    anim->setFloat("Speed", 1.f);
    run(0.3f);
    ASSERT_EQ(anim->currentStateName(0), "Walk");
    anim->setTrigger("Punch");
    // Long enough for ten updates to look at the trigger, so a state that wrongly took or dropped
    // it would show.
    run(0.5f);
    EXPECT_TRUE(anim->getTrigger("Punch"));
    EXPECT_EQ(anim->currentStateName(0), "Walk");
    anim->resetTrigger("Punch");
    anim->setFloat("Speed", 0.f);
    // Walk blends back within 0.2 s, and the remaining 0.3 s are spent in Idle, where a trigger
    // still set would have started Punch.
    run(0.5f);
    EXPECT_EQ(anim->currentStateName(0), "Idle");
    EXPECT_FALSE(anim->isInTransition(0));  // the reset trigger started no punch
}

TEST_F(AnimatorTest, NoNewTransitionFromTheSourceWhileBlending) {
    anim->setTrigger("Punch");
    run(0.05f);
    // The condition is a float, not a trigger, so it keeps holding during the blend and would win
    // at any update that looked at the transitions of Idle.
    anim->setFloat("Speed", 1.f);  // Idle -> Walk would hold now
    run(0.05f);
    EXPECT_EQ(anim->nextStateName(0), "Punch");
    run(0.15f);
    EXPECT_EQ(anim->currentStateName(0), "Punch");
}

TEST_F(AnimatorTest, AnyStateTransitionIsDetectedInterruptsAndRespectsSelfRule) {
    anim->setTrigger("Punch");
    run(0.05f);
    ASSERT_EQ(anim->nextStateName(0), "Punch");
    anim->setTrigger("Hit");
    // The any-state entry is looked at even during a blend. Punch, until now the target, becomes
    // the current state and Hurt the next one; Idle drops out.
    run(0.05f);
    // The interrupted blend goes on from the state it was heading for.
    EXPECT_TRUE(anim->isInAnyStateTransition(0));
    EXPECT_EQ(anim->currentStateName(0), "Punch");
    EXPECT_EQ(anim->nextStateName(0), "Hurt");
    EXPECT_FALSE(anim->getTrigger("Hit"));
    // The 0.1 s blend already had 0.05 s, so the first of these two steps ends it. Hurt has played
    // since the blend began and stands at 0.15 s now.
    run(0.1f);
    ASSERT_EQ(anim->currentStateName(0), "Hurt");
    EXPECT_FALSE(anim->isInAnyStateTransition(0));

    // "Hit" may not re-enter Hurt: it stays set and nothing starts.
    anim->setTrigger("Hit");
    // Brings Hurt to 0.2 s of its 0.4 s, the 0.5 asserted below. It is still short of its exit
    // time of 1, so no way back to Idle disturbs the check.
    run(0.05f);
    EXPECT_FALSE(anim->isInTransition(0));
    EXPECT_TRUE(anim->getTrigger("Hit"));
    anim->resetTrigger("Hit");
    // "HitAgain" may: Hurt restarts from its beginning.
    ASSERT_NEAR(anim->normalizedTime(0), 0.5f, 1e-3f);
    anim->setTrigger("HitAgain");
    // Three steps from the restart: two finish the 0.1 s blend of Hurt into itself, the third
    // plays on. The time is 0.15 s since the restart, not 0.35 s since Hurt was first entered.
    run(0.15f);
    EXPECT_EQ(anim->currentStateName(0), "Hurt");
    EXPECT_NEAR(anim->normalizedTime(0), 0.15f / 0.4f, 1e-3f);
    EXPECT_FALSE(anim->getTrigger("HitAgain"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheNormalisedTime) {
    anim->setTrigger("Punch");
    run(0.25f);  // blend done, Punch at 0.2 s of 0.5
    ASSERT_EQ(anim->currentStateName(0), "Punch");
    float lastBefore = 0.f;
    while (anim->currentStateName(0) == "Punch" && !anim->isInTransition(0)) {
        // Read before the step, so after the loop it holds the time that the leaving update found
        // when it checked the exit time.
        lastBefore = anim->normalizedTime(0);
        run(0.05f);
        // A failed ASSERT leaves the test, so a Punch that played on past its exit time cannot
        // keep the loop going.
        ASSERT_LT(anim->normalizedTime(0), 1.5f);
    }
    // It left at the first update that saw 0.9 reached, not before.
    EXPECT_EQ(anim->nextStateName(0), "Idle");
    // The steps fall on 0.45 s, exactly 0.9. Rounding may put that sum a hair below, and then the
    // next step, at 1.0, is the one that leaves; hence the range instead of one value.
    EXPECT_GE(lastBefore, 0.9f - 1e-4f);
    EXPECT_LT(lastBefore, 1.0f + 1e-4f);
}

TEST_F(AnimatorTest, PlaybackSpeedMultipliesEveryLayerAndTheStateSpeed) {
    anim->speed = 2.f;
    run(0.2f);
    // 0.2 s at speed 2 is 0.4 s of a 1 s clip. The second layer sits in Init, which has no clip,
    // and its normalised time runs as if it were 1 s long.
    EXPECT_NEAR(anim->normalizedTime(0), 0.4f, 1e-4f);
    EXPECT_NEAR(anim->normalizedTime(1), 0.4f, 1e-4f);
    anim->speed = 0.f;
    run(0.5f);
    EXPECT_NEAR(anim->normalizedTime(0), 0.4f, 1e-4f);

    auto fast = fighterController();
    fast.layers[0].states[0].speed = 0.5f;
    // Setting a controller starts its layers afresh: the time below counts from 0, not from the
    // 0.4 reached before.
    anim->setController(std::make_shared<const AnimatorController>(fast));
    anim->speed = 2.f;
    run(0.5f);
    // Both speeds multiply: 0.5 s times 2 for the animator times 0.5 for the state gives 0.5 s.
    EXPECT_NEAR(anim->normalizedTime(0), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeAlsoOverALargeStep) {
    anim->setTrigger("Punch");
    run(0.05f);  // Punch entered at 0; after this update it is at 0.05 s
    run(0.1f);   // 0.15 s
    EXPECT_EQ(rec->count("enableRHand"), 0);
    run(0.05f);  // 0.20 s: the window [0.15, 0.2) still lies before the event
    EXPECT_EQ(rec->count("enableRHand"), 0);
    run(0.05f);
    EXPECT_EQ(rec->count("enableRHand"), 1);
    run(3.f);  // to its end, back to Idle, Idle loops
    EXPECT_EQ(rec->count("enableRHand"), 1);
    // Punch begins to leave at 0.45 s, the time of this event. It still fires because the clip
    // goes on playing during the blend out.
    EXPECT_EQ(rec->count("leave"), 1);

    // One step far past both events still fires each once, in time order;
    // a clamped clip held at its end fires nothing more.
    auto held = fighterController();
    // Without its way back to Idle, Punch stays held at its end, which the last check needs.
    held.layers[0].states[1].transitions.clear();
    // A window that leaves out its end would never cover an event at the clip's full length, so
    // reaching the end of a clip that does not loop has to include it.
    held.clips["punch"].events.push_back(ev(0.5f, "step"));  // at the very end
    anim->setController(std::make_shared<const AnimatorController>(held));
    rec->calls.clear();
    anim->setTrigger("Punch");
    // A step of 0 enters Punch without moving time, so the next step covers the clip from its very
    // start.
    e.animation().update(0.f);
    e.animation().update(5.f);
    ASSERT_EQ(rec->calls, (std::vector<std::string>{"enableRHand", "leave", "step"}));
    run(2.f);
    EXPECT_EQ(rec->calls.size(), 3u);
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventsOncePerPass) {
    anim->setFloat("Speed", 1.f);
    e.animation().update(0.f);  // Walk entered (blend of 0.2 s)
    // The extra 0.05 s matters: the pass at 3 s starts the clip over, and its event at 0 fires
    // only once time has moved beyond that point.
    run(3.05f);                 // passes at 0, 1, 2, 3 s; steps at 0.5, 1.5, 2.5
    EXPECT_EQ(rec->count("enter"), 4);
    EXPECT_EQ(rec->count("step"), 3);
    // Goes from 3.05 s to 13.05 s: "enter" at 4 to 13 and "step" at 3.5 to 12.5, ten of each. The
    // passes skipped inside one step must be counted one by one.
    e.animation().update(10.f);  // ten more passes in one step
    EXPECT_EQ(rec->count("step"), 13);
    EXPECT_EQ(rec->count("enter"), 14);
}

TEST_F(AnimatorTest, EventsOfTheLeftStateStillFireDuringTheBlend) {
    anim->setTrigger("Punch");
    // That is 0.7 of the clip, past the blend in and before the exit time of 0.9, so the Hit below
    // finds Punch alone and not yet on its way to Idle.
    run(0.35f);               // Punch at 0.35 s
    anim->setTrigger("Hit");  // any-state to Hurt with a 0.1 s blend
    run(0.05f);
    ASSERT_TRUE(anim->isInAnyStateTransition(0));
    EXPECT_EQ(rec->count("leave"), 0);
    run(0.05f);  // Punch passes 0.45 while it fades out
    EXPECT_EQ(rec->count("leave"), 1);
    EXPECT_EQ(anim->currentStateName(0), "Hurt");
}

TEST_F(AnimatorTest, EventArgumentsAndMissingReceiver) {
    auto c = fighterController();
    ClipEvent num = ev(0.1f, "withNumber");
    // The flag marks the number as given; without it the event would not be told apart from one
    // with no argument.
    num.hasNumber = true;
    num.number = 2.5f;
    ClipEvent txt = ev(0.1f, "withText");
    txt.arg = "left";
    // Two events share one time and both must fire. The unknown operation comes last and is
    // reported in the log.
    c.clips["idle"].events = {num, txt, ev(0.2f, "noSuchOperation")};
    anim->setController(std::make_shared<const AnimatorController>(c));
    e.log().clearRecent();
    // Covers less than one pass of the 1 s Idle clip, so each event comes up once and the vectors
    // below hold one value each.
    run(0.3f);
    EXPECT_EQ(rec->numbers, std::vector<float>{2.5f});
    EXPECT_EQ(rec->texts, std::vector<std::string>{"left"});
    EXPECT_TRUE(e.log().contains("missing receiver"));
    EXPECT_TRUE(e.log().contains("noSuchOperation"));
}

TEST_F(AnimatorTest, RootMotionMovesAlongTheLocalForwardScaledAndBlended) {
    root->localRotation = quatFromYawDeg(90.f);  // forward is world +x
    anim->setFloat("Speed", 1.f);
    run(0.2f);  // the 0.2 s blend: the walk weight rises from 0.25 to 1
    // With weights 0.25, 0.5, 0.75 and 1 and 0.1 of walking per step, the four steps give about
    // 0.25. At full weight they would give 0.4, so the upper bound of 0.3 shows that the blend
    // scales the motion.
    float blended = root->localPosition.x;
    EXPECT_GT(blended, 0.05f);
    EXPECT_LT(blended, 0.4f * 0.75f);
    run(1.f);
    EXPECT_NEAR(root->localPosition.x - blended, 2.f, 1e-3f);
    EXPECT_NEAR(root->localPosition.z, 0.f, 1e-4f);
    anim->speed = 0.5f;
    float x = root->localPosition.x;
    // Half speed slows the clip and its root motion alike: 2 per second for 1 s becomes 1.
    run(1.f);
    EXPECT_NEAR(root->localPosition.x - x, 1.f, 1e-3f);
    anim->applyRootMotion = false;
    x = root->localPosition.x;
    run(1.f);
    EXPECT_FLOAT_EQ(root->localPosition.x, x);
}

TEST_F(AnimatorTest, LaterLayerRootMotionCountsByItsWeight) {
    auto c = fighterController();
    // Idle in the base layer has no root speed, so all movement in this test comes from the second
    // layer.
    c.clips["crouch"].rootSpeed = 1.f;
    c.layers[1].weight = 0.5f;
    anim->setController(std::make_shared<const AnimatorController>(c));
    anim->setBool("Crouched", true);  // second layer switches at once
    run(1.f);
    // 1 per second for 1 s at weight 0.5. The root is not turned, so its forward is +z.
    EXPECT_NEAR(root->localPosition.z, 0.5f, 1e-3f);
}

TEST_F(AnimatorTest, PoseInterpolatesBlendsAndLaterLayerOverrides) {
    // The arm is turned after the fixture has set the controller, so the checks hold only if the
    // rest pose is taken later than that.
    Quat rest = quatFromEulerDeg({0, 0, 10});
    arm->localRotation = rest;
    e.log().clearRecent();
    run(0.5f, 0.25f);  // Idle: Spine keyed 0 -> 90 about x over 1 s
    EXPECT_NEAR(angleDeg(spine->localRotation, quatFromEulerDeg({45, 0, 0})), 0.f, 0.1f);
    EXPECT_NEAR(angleDeg(arm->localRotation, rest), 0.f, 0.1f);  // not keyed: rest

    anim->setBool("Crouched", true);  // second layer, weight 1, keys the arm at 30
    run(0.25f, 0.25f);
    // Keys are turns on top of the rest pose, not replacements for it: 10 degrees of rest and 30
    // of key, both about z, give 40.
    EXPECT_NEAR(angleDeg(arm->localRotation, rest * quatFromEulerDeg({0, 0, 30})), 0.f, 0.1f);
    auto pose = anim->samplePose();
    ASSERT_TRUE(pose.count("ArmR"));
    EXPECT_NEAR(angleDeg(pose["ArmR"], arm->localRotation), 0.f, 0.1f);
    anim->setBool("Crouched", false);

    // Halfway through the 0.1 s blend to Hurt (Spine yaw 90) from Idle.
    Engine e2{quietConfig()};
    GameObject* r2 = e2.scene().createObject("F");
    GameObject* s2 = e2.scene().createObject("Spine", r2);
    auto* a2 = r2->addComponent<Animator>();
    // Both animators read the same constant controller; playback state and parameters belong to
    // each one.
    a2->setController(controller);
    a2->setTrigger("HitAgain");
    e2.animation().update(0.05f);
    ASSERT_TRUE(a2->isInTransition(0));
    // The state being left plays on during the blend, so Idle stands at 0.05 s and 4.5 degrees,
    // not at its first key. The weight is 0.05 / 0.1 = 0.5.
    Quat idleAt = quatFromEulerDeg({0.05f * 90.f, 0, 0});
    Quat half = glm::slerp(idleAt, quatFromEulerDeg({0, 90, 0}), 0.5f);
    EXPECT_NEAR(angleDeg(s2->localRotation, half), 0.f, 0.2f);
    // That animator has no "ArmR" bone: it says so once and goes on.
    EXPECT_TRUE(e2.log().contains("ArmR"));
    e2.animation().update(0.05f);
    EXPECT_EQ(a2->currentStateName(0), "Hurt");
}

TEST(AnimatorCopy, CopySharesControllerWithFreshStateAndItsOwnBones) {
    Engine e{quietConfig()};
    GameObject* t = e.scene().createTemplateObject("FighterT");
    e.scene().createTemplateObject("Spine", t);
    auto* ta = t->addComponent<Animator>();
    auto c = std::make_shared<const AnimatorController>(fighterController());
    ta->setController(c);
    ta->setInteger("Count", 9);  // a value on the template is not a default

    GameObject* a = e.scene().instantiate(*t);
    GameObject* b = e.scene().instantiate(*t);
    Animator* aa = a->getComponent<Animator>();
    Animator* ba = b->getComponent<Animator>();
    ASSERT_TRUE(aa && ba);
    EXPECT_EQ(aa->controller(), c.get());
    // The copy starts from the controller's default of 2, not from the 9 set on the template.
    EXPECT_EQ(aa->getInteger("Count"), 2);
    EXPECT_EQ(e.animation().animatorCount(), 2u);  // the template never runs

    aa->setTrigger("HitAgain");
    // Three frames of 1/60 s are 0.05 s, half of the blend, so Hurt is still the next state and
    // the spine of this copy is well away from the other one.
    e.runFrames(3);
    EXPECT_EQ(aa->nextStateName(0), "Hurt");
    EXPECT_EQ(ba->currentStateName(0), "Idle");
    EXPECT_FALSE(ba->isInTransition(0));
    // Each copy turns its own spine; the template's stays at rest.
    EXPECT_GT(angleDeg(a->findDescendant("Spine")->localRotation, b->findDescendant("Spine")->localRotation), 1.f);
    // Quat takes w first, so this is the identity, the rotation the template's bone was created
    // with.
    EXPECT_NEAR(angleDeg(t->findDescendant("Spine")->localRotation, Quat(1, 0, 0, 0)), 0.f, 1e-3f);

    // A copy of a live, animated fighter takes the original's rest pose, not
    // the pose its bones happen to hold.
    GameObject* c2 = e.scene().instantiate(*a);
    e.runFrames(1);
    // One frame of Idle is 90 / 60 = 1.5 degrees. Had the bent spine of the original been taken as
    // rest, its turn would be added to that.
    EXPECT_NEAR(angleDeg(c2->findDescendant("Spine")->localRotation, quatFromEulerDeg({1.5f, 0, 0})), 0.f, 0.1f);
    e.scene().destroy(c2);

    // Destroyed at the end of a frame: no longer updated.
    e.scene().destroy(a);
    e.runFrames(1);
    // The one left is b: the second copy was destroyed before, and the template was never counted.
    EXPECT_EQ(e.animation().animatorCount(), 1u);
}

TEST(AnimatorSystem, OnlyActiveObjectsAdvanceAndShowingAgainRestarts) {
    Engine e{quietConfig()};
    // This object has neither bones nor a Recorder, yet its states must still advance.
    GameObject* o = e.scene().createObject("Banner");
    auto* a = o->addComponent<Animator>();
    a->setController(std::make_shared<const AnimatorController>(fighterController()));
    a->setFloat("Speed", 1.f);
    e.runFrames(30);  // 0.5 s, through the engine's frame
    EXPECT_EQ(a->currentStateName(0), "Walk");
    o->setActive(false);
    // Read after hiding, so the comparison covers only the frames in which the object is inactive.
    float t = a->normalizedTime(0);
    e.runFrames(30);
    EXPECT_FLOAT_EQ(a->normalizedTime(0), t);
    o->setActive(true);
    // No frame runs between showing and this check: becoming active itself puts the layers back to
    // their default states.
    EXPECT_EQ(a->currentStateName(0), "Idle");
    EXPECT_FLOAT_EQ(a->getFloat("Speed"), 1.f);  // parameters are kept
}

// --- controller files ---------------------------------------------------------

class ControllerFiles : public ::testing::Test {
protected:
    ControllerFiles() {
        // The process id and the test name keep the folders of tests running side by side apart,
        // as each removes its whole folder at the end.
        dir = std::filesystem::temp_directory_path() /
              ("vk_anim_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "animation");
    }
    ~ControllerFiles() override { std::filesystem::remove_all(dir); }
    void write(const std::string& file, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a loader opens it.
        std::ofstream(dir / "animation" / file) << text;
    }
    std::filesystem::path dir;
};

TEST_F(ControllerFiles, LoadsOnceWithClipFilesAndRuns) {
    // The keys of "idle" are listed with 0.6 before 0 on purpose, to show that the loader sorts
    // them. The clip "high_punch" is named here but defined only in the second file.
    write("fighter.json", R"({
      "parameters": [{"name": "HighPunch", "kind": "trigger"}, {"name": "MainAttacks", "kind": "int", "default": 3},
                     {"name": "Forward", "kind": "float"}, {"name": "IsCrouched", "kind": "bool", "default": true}],
      "layers": [{"name": "Base", "default": "Idle",
                  "anyState": [],
                  "states": [{"name": "Idle", "clip": "idle",
                              "transitions": [{"to": "HighPunch", "conditions": [{"param": "HighPunch", "op": "if"}], "duration": 0}]},
                             {"name": "HighPunch", "clip": "high_punch", "speed": 1.0,
                              "transitions": [{"to": "Idle", "exitTime": 0.95, "duration": 0.1}]}]},
                 {"name": "Second", "default": "Init", "weight": 1, "states": [{"name": "Init"}]}],
      "clips": {"idle": {"length": 1.2, "loop": true, "bones": {"Spine": [{"t": 0.6, "rot": [4, 0, 0]}, {"t": 0, "rot": [0, 0, 0]}]}}},
      "clipFiles": ["fighter_clips.json"]
    })");
    write("fighter_clips.json", R"({"high_punch": {"length": 0.5, "loop": false,
        "events": [{"t": 0.2, "op": "withNumber", "arg": 7}, {"t": 0.1, "op": "withText", "arg": "r"}]}})");
    Engine e{quietConfig(dir.string())};
    auto c = e.animation().loadController("fighter");
    ASSERT_TRUE(c);
    // Compares pointers: the second request must give the same object, not an equal one parsed
    // again.
    EXPECT_EQ(e.animation().loadController("fighter"), c);
    ASSERT_EQ(c->layers.size(), 2u);
    EXPECT_EQ(c->clips.at("idle").bones.at("Spine").front().time, 0.f);  // keys sorted
    ASSERT_TRUE(c->clips.count("high_punch"));

    GameObject* o = e.scene().createObject("Fighter");
    auto* rec = o->addComponent<Recorder>();
    auto* a = o->addComponent<Animator>();
    a->setController(c);
    EXPECT_EQ(a->getInteger("MainAttacks"), 3);
    EXPECT_TRUE(a->getBool("IsCrouched"));
    a->setTrigger("HighPunch");
    // The blend of 0 enters HighPunch in the first update, and 0.5 s of play passes both events
    // once. Its exit time, 0.95 of 0.5 s, is 0.475 s, so no second punch can start.
    for (int i = 0; i < 10; ++i) e.animation().update(0.05f);
    EXPECT_EQ(rec->texts, std::vector<std::string>{"r"});
    // The JSON type of "arg" decides what is passed on: a number reaches withNumber, a string
    // reaches withText.
    EXPECT_EQ(rec->numbers, std::vector<float>{7.f});
    EXPECT_EQ(a->currentStateName(1), "Init");
}

TEST_F(ControllerFiles, MissingAndMalformedFilesLogTheirNameAndGiveNull) {
    write("broken.json", R"({"layers": [ {"name": "Base", )");
    // The rest of this file is complete, so the kind is the only thing to complain about.
    write("badkind.json", R"({"parameters": [{"name": "X", "kind": "double"}], "layers": [{"states": [{"name": "A"}]}]})");
    write("nolayers.json", R"({"parameters": []})");
    Engine e{quietConfig(dir.string())};
    // Pairs a controller name with a piece of the message it must cause. "absent" is never
    // written, and "../escape" is refused for its name.
    struct Case {
        const char* name;
        const char* fault;
    } cases[] = {{"absent", "cannot be opened"},
                 {"broken", "not valid JSON"},
                 {"badkind", "parameters[0].kind"},
                 {"nolayers", "\"layers\" is missing"},
                 {"../escape", "not a content name"}};
    for (auto& k : cases) {
        e.log().clearRecent();
        EXPECT_EQ(e.animation().loadController(k.name), nullptr) << k.name;
        EXPECT_TRUE(e.log().contains(k.fault)) << k.name;
        // No file belongs to a refused name, so only the other cases must mention one.
        if (std::string(k.name) != "../escape") {
            EXPECT_TRUE(e.log().contains(std::string(k.name) + ".json")) << k.name;
        }
    }
    e.log().clearRecent();
    // Failures are remembered like successes: the second request gives null again without a new
    // line in the log.
    EXPECT_EQ(e.animation().loadController("broken"), nullptr);  // said once, then cached
    EXPECT_FALSE(e.log().contains("broken"));
}

TEST_F(ControllerFiles, BadReferencesAreNamedAndLeftOut) {
    // The first three transitions each hold one bad reference: an unknown state, an unknown
    // parameter and an operator that does not fit a float. The last is sound and shares "Go" with
    // the first, so it can be tried afterwards.
    write("refs.json", R"({
      "parameters": [{"name": "Go", "kind": "trigger"}, {"name": "Level", "kind": "float"}],
      "layers": [{"name": "Base", "default": "Idle", "states": [
          {"name": "Idle", "clip": "nowhere", "transitions": [
              {"to": "Ghost", "conditions": [{"param": "Go", "op": "if"}]},
              {"to": "Run", "conditions": [{"param": "Missing", "op": "if"}]},
              {"to": "Run", "conditions": [{"param": "Level", "op": "equals", "value": 1}]},
              {"to": "Run", "conditions": [{"param": "Go", "op": "if"}], "duration": 0}]},
          {"name": "Run"}]}]
    })");
    Engine e{quietConfig(dir.string())};
    auto c = e.animation().loadController("refs");
    // Unlike a malformed file, bad references do not cost the whole controller.
    ASSERT_TRUE(c);
    for (const char* fault : {"no state \"Ghost\"", "unknown clip \"nowhere\"", "unknown parameter \"Missing\"",
                              "does not apply to the float \"Level\""}) {
        bool named = false;
        // Both pieces must stand in the same line, so that each message tells which file to mend.
        for (auto& l : e.log().recent())
            named |= l.find(fault) != std::string::npos && l.find("refs.json") != std::string::npos;
        EXPECT_TRUE(named) << fault;
    }
    // The sound transition still works.
    GameObject* o = e.scene().createObject("O");
    auto* a = o->addComponent<Animator>();
    a->setController(c);
    a->setTrigger("Go");
    // One update is enough because the duration is 0; during a blend the current state would still
    // read Idle.
    e.animation().update(0.05f);
    EXPECT_EQ(a->currentStateName(0), "Run");
}

}  // namespace
