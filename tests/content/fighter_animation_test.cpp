// The shared fighter state machine (data/animation/fighter.json): the
// parameters and state names the fighter and the match rely on, events that
// name fighter operations, and how the real clips play on the real rig:
// strikes that reach an opponent at fighting range, walking that keeps the
// base layer in "Idle", the throw that outlasts the charge.
#include <map>
#include <set>

#include "content_fixture.h"
#include "match/detect_impact.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace vk::test {
namespace {

// Checks the fighter state machine in two ways. The StateMachineTest cases load the controller and
// inspect it as data: parameters, states, transitions and clip events. The ContentTest cases spawn
// fighters from the roster, set triggers and parameters on their Animator, run frames of 1/64 s
// and read back the playing state, the position or the strike volumes. A trigger needs at least
// one frame after it before its effect can be read, so a step follows each one. Loops that spawn
// fighters destroy them and run a frame before the next round.
class StateMachineTest : public ContentTest {
protected:
    StateMachineTest() {
        // The base fixture has already loaded templates and the roster. Clearing here leaves only
        // lines logged from the controller load onwards, which LoadsWithoutAnyFault counts as
        // failures.
        engine.log().clearRecent();
        controller = engine.animation().loadController("fighter");
    }
    // Null both when the controller failed to load and when the index is out of range, so
    // asserting on layer(0) covers the controller too. The pointer goes into the controller and is
    // good only while that is held.
    const AnimLayer* layer(size_t i) const {
        return controller && i < controller->layers.size() ? &controller->layers[i] : nullptr;
    }
    static const AnimState* state(const AnimLayer& l, std::string_view name) {
        for (const AnimState& s : l.states)
            if (s.name == name) return &s;
        return nullptr;
    }
    // Looks up the clip by the name the state gives, which may differ from the state's own name.
    // Null when the controller holds no such clip.
    const AnimClip* clipOf(const AnimState& s) const {
        auto it = controller->clips.find(s.clip);
        return it == controller->clips.end() ? nullptr : &it->second;
    }
    std::shared_ptr<const AnimatorController> controller;
};

TEST_F(StateMachineTest, LoadsWithoutAnyFault) {
    ASSERT_NE(controller, nullptr);
    // Compiled before the log is read, so that complaints from this step fail the test as well.
    ASSERT_NE(engine.animation().compiled(controller), nullptr);
    for (const std::string& line : engine.log().recent()) ADD_FAILURE() << "unexpected log line: " << line;
}

TEST_F(StateMachineTest, DefinesEveryParameterWithItsKind) {
    ASSERT_NE(controller, nullptr);
    std::map<std::string, ParamKind> expected;
    for (const char* t : {"HighPunch", "LowPunch", "HighKick", "LowKick", "Jump", "JumpKick", "ComboKick1",
                          "ComboKick2", "ComboKick3", "ComboKick4", "ComboPunch1", "ComboPunch2", "ComboPunch3",
                          "ComboPunch4", "Taunt", "NormalPower", "MainPower", "SuperCharge", "BlockAttack",
                          "DeflectPower", "BeamStruggleActive", "GotPunched", "GotPunchedMedium", "GotPunchedHard",
                          "GotKicked", "GotKickedMedium", "GotKickedHard", "Dead"})
        expected[t] = ParamKind::Trigger;
    for (const char* b : {"IsCrouched", "Crouch", "LongWait", "Running", "BeamStruggle"}) expected[b] = ParamKind::Bool;
    for (const char* f : {"Health", "Forward", "InAir", "Rage"}) expected[f] = ParamKind::Float;
    expected["MainAttacks"] = ParamKind::Int;

    std::map<std::string, ParamKind> defined;
    // The first definition of a name is kept: emplace returns false for a second one, which is
    // reported even if both have the same kind.
    for (const AnimParameter& p : controller->parameters) {
        EXPECT_TRUE(defined.emplace(p.name, p.kind).second) << p.name << " defined twice";
        if (p.name == "Health") {
            EXPECT_FLOAT_EQ(p.defaultValue, 100.f);
        }
    }
    // The check runs one way: a parameter the file defines beyond the expected ones passes, a
    // missing one or one of another kind does not.
    for (const auto& [name, kind] : expected) {
        SCOPED_TRACE(name);
        auto it = defined.find(name);
        ASSERT_NE(it, defined.end());
        EXPECT_EQ(it->second, kind);
    }
}

TEST_F(StateMachineTest, NamedStatesSitOnTheirLayers) {
    ASSERT_NE(layer(0), nullptr);
    ASSERT_NE(layer(1), nullptr);
    EXPECT_EQ(layer(0)->defaultState, "Idle");
    EXPECT_EQ(layer(1)->defaultState, "Init");
    for (const char* s : {"Idle", "BeamConst", "MainPower", "HighPunch", "LowPunch", "HighKick", "LowKick",
                          "ComboKick1", "ComboKick2", "ComboKick3", "ComboKick4", "ComboPunch1", "ComboPunch2",
                          "ComboPunch3", "ComboPunch4", "JumpKick", "Jump", "InAir", "Taunt", "SuperCharge",
                          "DeflectPower", "NormalPower", "GotPunched", "GotPunchedMedium", "GotPunchedHard",
                          "GotKicked", "GotKickedMedium", "GotKickedHard", "Dead", "LongWait"})
        EXPECT_NE(state(*layer(0), s), nullptr) << s;
    for (const char* s : {"Init", "Crouch", "Block"}) EXPECT_NE(state(*layer(1), s), nullptr) << s;
    // Walking and running.
    bool forward = false, running = false;
    // These two may sit on any layer, unlike the states above, because the base layer has to stay
    // in "Idle" while a fighter walks or runs.
    for (const AnimLayer& l : controller->layers) {
        forward = forward || state(l, "Forward");
        running = running || state(l, "Running");
    }
    EXPECT_TRUE(forward && running);
}

TEST_F(StateMachineTest, ReactionsAndKnockOutEnterFromAnyState) {
    ASSERT_NE(layer(0), nullptr);
    std::map<std::string, const AnimTransition*> any;
    // Keyed by target state. If several any-state transitions lead to the same state, only the
    // last one is examined below.
    for (const AnimTransition& t : layer(0)->anyState) any[t.to] = &t;
    for (const char* r : {"GotPunched", "GotPunchedMedium", "GotPunchedHard", "GotKicked", "GotKickedMedium",
                          "GotKickedHard", "Dead"}) {
        SCOPED_TRACE(r);
        // Must stop the test here: any[r] on a missing key would insert a null pointer, and the
        // next loop would follow it. It also covers the "Dead" and "GotPunched" lookups after the
        // loop.
        ASSERT_TRUE(any.count(r));
        bool onTrigger = false;
        for (const AnimCondition& c : any[r]->conditions) onTrigger = onTrigger || (c.parameter == r && c.op == CondOp::If);
        EXPECT_TRUE(onTrigger);
    }
    // With a self transition, another "Dead" trigger would start the fall again on a fighter
    // already down.
    EXPECT_FALSE(any["Dead"]->canTransitionToSelf);
    EXPECT_TRUE(any["GotPunched"]->canTransitionToSelf) << "a second punch restarts the reaction";
}

TEST_F(StateMachineTest, EveryEventNamesAFighterOperation) {
    ASSERT_NE(controller, nullptr);
    const OpTable& ops = FighterController::opTable();
    // Operations are plain strings in the content, so a misspelt one compiles. Going through the
    // clips rather than the states also covers clips that no state plays.
    for (const auto& [name, clip] : controller->clips)
        for (const ClipEvent& e : clip.events) EXPECT_TRUE(ops.has(e.op)) << name << ": " << e.op;
}

TEST_F(StateMachineTest, StrikesFireTheirVolumesAndThePowerFiresTheBeam) {
    ASSERT_NE(layer(0), nullptr);
    const std::set<std::string> hands{"enableRHand", "enableLHand"}, feet{"enableRFoot", "enableLFoot"};
    const struct {
        const char* state;
        // Points at one of the two local sets above, which therefore have to be declared before
        // the table and outlive it.
        const std::set<std::string>* kinds;
        size_t minHits, maxHits;
        const char* first;  // the limb of a single strike; null for combos
    } strikes[] = {
        {"HighPunch", &hands, 1, 1, "enableRHand"}, {"LowPunch", &hands, 1, 1, "enableLHand"},
        {"HighKick", &feet, 1, 1, "enableRFoot"},   {"LowKick", &feet, 1, 1, "enableLFoot"},
        {"ComboPunch1", &hands, 2, 4, nullptr},     {"ComboPunch2", &hands, 2, 4, nullptr},
        {"ComboPunch3", &hands, 2, 4, nullptr},     {"ComboPunch4", &hands, 2, 4, nullptr},
        {"ComboKick1", &feet, 2, 4, nullptr},       {"ComboKick2", &feet, 2, 4, nullptr},
        {"ComboKick3", &feet, 2, 4, nullptr},       {"ComboKick4", &feet, 2, 4, nullptr},
        {"JumpKick", &feet, 1, 2, nullptr},
    };
    for (const auto& s : strikes) {
        SCOPED_TRACE(s.state);
        const AnimState* st = state(*layer(0), s.state);
        ASSERT_NE(st, nullptr);
        const AnimClip* c = clipOf(*st);
        ASSERT_NE(c, nullptr);
        // Every event in a strike clip counts as a hit here, because the loop below accepts only
        // operations that enable a limb of the right kind.
        EXPECT_GE(c->events.size(), s.minHits);
        EXPECT_LE(c->events.size(), s.maxHits);
        for (const ClipEvent& e : c->events) {
            EXPECT_TRUE(s.kinds->count(e.op)) << e.op;
            EXPECT_LT(e.time, c->length);
        }
        // A clip without events has already failed the count above; the test for empty keeps
        // front() from being called on nothing.
        if (s.first && !c->events.empty()) {
            EXPECT_EQ(c->events.front().op, s.first);
        }
    }
    const AnimClip* power = clipOf(*state(*layer(0), "MainPower"));
    ASSERT_NE(power, nullptr);
    ASSERT_EQ(power->events.size(), 1u);
    EXPECT_EQ(power->events[0].op, "enableBeam");
}

// --- the clips on the rig -------------------------------------------------------

TEST_F(ContentTest, TriggersPlayTheirStatesAndReturnToIdle) {
    FighterController* f = spawn(roster.at(0), Vec3(0.f), 0.f, true);
    ASSERT_NE(f, nullptr);
    step(2);
    Animator& a = anim(*f);
    for (const char* trigger : {"HighPunch", "LowKick", "ComboKick4", "ComboPunch2", "Taunt", "Jump", "SuperCharge"}) {
        SCOPED_TRACE(trigger);
        f->waitingTime = 0.f;  // keeps the long-wait animation out of the way
        a.setTrigger(trigger);
        step(2);
        // During the blend the current state is still the one being left, so "Idle" would be read
        // although the move has begun. The next state is the one the trigger chose.
        const std::string playing = a.isInTransition(0) ? a.nextStateName(0) : a.currentStateName(0);
        EXPECT_NE(playing, "Idle");
        int frames = 0;
        // Both conditions are needed: while blending out of "Idle" the layer can still report
        // "Idle", and the loop would end before the move played. The limit of 400 frames is 6.25
        // s.
        while ((!a.isInState(0, "Idle") || a.isInTransition(0)) && frames < 400) {
            step();
            ++frames;
        }
        EXPECT_TRUE(a.isInState(0, "Idle")) << "stuck in " << playing;
    }
    // A block plays over the upper body: the base layer stays in "Idle", where
    // a standing fighter guards.
    f->waitingTime = 0.f;
    a.setTrigger("BlockAttack");
    for (int i = 0; i < 10; ++i) {
        step();
        EXPECT_TRUE(a.isInState(0, "Idle")) << a.currentStateName(0);
    }
    EXPECT_TRUE(a.isInState(1, "Block"));
    // The block came from a trigger and ends by itself within about a second. The crouch below
    // follows a bool and lasts until that is cleared.
    step(60);
    EXPECT_TRUE(a.isInState(1, "Init"));
    a.setBool("IsCrouched", true);
    step(12);
    EXPECT_TRUE(a.isInState(1, "Crouch"));
    a.setBool("IsCrouched", false);
    step(12);
    EXPECT_TRUE(a.isInState(1, "Init"));
}

TEST_F(ContentTest, AHitFighterReactsAndAKnockedOutOneStaysDown) {
    // The controller is switched on here because its frame step is what carries health over to the
    // Animator.
    FighterController* f = spawn(roster.at(1), Vec3(0.f), 0.f, true);
    ASSERT_NE(f, nullptr);
    step(2);
    Animator& a = anim(*f);
    a.setTrigger("HighKick");
    step(4);
    a.setTrigger("GotPunchedHard");
    step(4);
    EXPECT_EQ(a.currentStateName(0), "GotPunchedHard") << "a reaction interrupts a strike";
    f->health = 0.f;  // the frame step copies it into "Health"
    a.setTrigger("Dead");
    step(10);
    EXPECT_EQ(a.currentStateName(0), "Dead");
    a.setTrigger("GotKickedHard");  // a K.O. hit on the fallen fighter
    // Gives the new trigger just over 3 s to pull the fighter out of "Dead".
    step(200);
    EXPECT_EQ(a.currentStateName(0), "Dead");
    GameObject* head = f->gameObject()->findDescendant("Head");
    EXPECT_LT(head->position().y, 1.5f) << "the fighter lies on the floor";
}

TEST_F(ContentTest, WalkingAndRunningMoveTheFighterWhileTheBaseStaysIdle) {
    // Spawned with its controller off, so the distance covered comes from the state machine alone.
    FighterController* f = spawn(roster.at(2));
    ASSERT_NE(f, nullptr);
    GameObject& o = *f->gameObject();
    Animator& a = anim(*f);
    step(2);
    // Runs 64 frames, exactly one second, so the result is in units per second along z, negative
    // for backwards. The parameters stay set afterwards, so each call blends over from the gait of
    // the call before.
    auto travel = [&](float forward, bool running) {
        a.setFloat("Forward", forward);
        a.setBool("Running", running);
        const float z0 = o.localPosition.z;
        for (int i = 0; i < 64; ++i) {
            step();
            EXPECT_TRUE(a.isInState(0, "Idle")) << "strikes are buffered only in Idle";
        }
        return o.localPosition.z - z0;
    };
    const float walk = travel(1.f, false);
    const float back = travel(-1.f, false);
    const float run = travel(1.f, true);
    const float stand = travel(0.f, false);
    EXPECT_GT(walk, 1.f);
    EXPECT_LT(back, -1.f);
    EXPECT_GT(run, 1.5f * walk);
    EXPECT_LT(std::abs(stand), 0.5f * walk) << "stopping leaves only the blend out";
    // Turned round (fighter 2's side), ahead is -z.
    o.localRotation = quatFromYawDeg(180.f);
    EXPECT_LT(travel(1.f, false), -1.f);
}

TEST_F(ContentTest, TheThrowOutlastsTheChargeAtEveryPlaybackSpeed) {
    // The ball leaves 1.5 s (game time) after the trigger, only while the
    // base layer still plays "MainPower": at 1.3 (default), 2.0 (fast
    // setting) and 2.2 (fast setting in rage mode).
    for (float speed : {1.3f, 2.0f, 2.2f}) {
        SCOPED_TRACE(speed);
        FighterController* f = spawn(roster.at(3));
        ASSERT_NE(f, nullptr);
        Animator& a = anim(*f);
        a.speed = speed;
        step(2);
        a.setTrigger("MainPower");
        int frames = 0;
        // The first two frames run unconditionally, since the trigger may not have been taken up
        // yet and the loop would end at once. After that it counts until the throw and its blends
        // are over.
        while (frames < 200 && (frames < 2 || a.isInState(0, "MainPower") || a.isInTransition(0))) {
            step();
            ++frames;
            if (frames == 2) {
                EXPECT_TRUE(a.isInState(0, "MainPower") || a.isInTransition(0));
            }
        }
        // The limit is 1.6 s, so the throw has to last at least 103 frames (102 are 1.594 s). The
        // fastest speed is the hardest case, as it plays the same clip in the least time.
        EXPECT_GT(frames * kDt, 1.5f + 0.1f);
        EXPECT_LT(frames * kDt, 4.f) << "and does not hold the fighter much longer";
        engine.scene().destroy(f->gameObject());
        step();
    }
}

TEST_F(ContentTest, TheBeamIsFiredAndHeldWhileItLasts) {
    FighterController* f = spawn(roster.at(4), Vec3(0.f), 0.f, true);
    ASSERT_NE(f, nullptr);
    step(2);
    Animator& a = anim(*f);
    a.setTrigger("MainPower");
    int frames = 0;
    // The beam is turned on by an event inside the throw's clip, not by the trigger, so the test
    // waits for the ball to appear, for at most 6.25 s.
    while (!f->beamBall->activeSelf() && frames < 400) {
        step();
        ++frames;
    }
    ASSERT_TRUE(f->beamBall->activeSelf()) << "the throw's event fires the beam";
    EXPECT_TRUE(a.getBool("BeamStruggle"));
    f->waitingTime = 0.f;  // no idle time-out of the beam meanwhile
    step(150);
    EXPECT_TRUE(a.isInState(0, "BeamConst"));
    // The hold lasts until it is ended: 150 frames did not release it, and after this call the
    // fighter has 30 frames to get back to "Idle".
    f->disableBeam();
    step(30);
    EXPECT_TRUE(a.isInState(0, "Idle"));

    // Joining a running struggle without a beam up fires it too.
    a.setBool("BeamStruggle", true);
    // "MainPower" is not triggered this time, so the beam has to come up by way of the struggle's
    // own states.
    a.setTrigger("BeamStruggleActive");
    step(40);
    EXPECT_TRUE(f->beamBall->activeSelf());
    EXPECT_TRUE(a.isInState(0, "BeamConst"));
}

// Distance between the surfaces of a strike volume and the nearest hurt
// volume of the other fighter (negative: they overlap).
float gap(GameObject* strike, GameObject* other) {
    auto* s = strike->getComponent<SphereCollider>();
    // Returned unchanged when the other fighter has no hurt volume, which then reads as a very
    // wide miss.
    float best = 1e9f;
    for (auto* h : other->getComponentsInChildren<SphereCollider>()) {
        // A sphere counts as a hurt volume only if its object carries DetectImpact. With centres 2
        // apart and radii 0.5 and 0.6 the gap is 0.9; with centres 1 apart it is -0.1, a hit.
        if (!h->gameObject()->getComponent<DetectImpact>()) continue;
        best = std::min(best, glm::distance(s->worldCenter(), h->worldCenter()) - s->worldRadius() - h->worldRadius());
    }
    return best;
}
bool touches(GameObject* strike, GameObject* other) { return gap(strike, other) < 0.f; }

TEST_F(ContentTest, EveryStrikeReachesAnOpponentAtFightingRange) {
    // Fighters stand 6.2 units apart: closer than 6 the spacing pushes them
    // back apart. Every strike of every move must land from there.
    constexpr float kRange = 6.2f;
    const struct {
        const char* move;
        bool crouched;  // a crouching fighter still performs a low kick and the first kick combo
    } moves[] = {{"HighPunch", false},   {"LowPunch", false},    {"HighKick", false},    {"LowKick", false},
                 {"ComboPunch1", false}, {"ComboPunch2", false}, {"ComboPunch3", false}, {"ComboPunch4", false},
                 {"ComboKick1", false},  {"ComboKick2", false},  {"ComboKick3", false},  {"ComboKick4", false},
                 {"JumpKick", false},    {"NormalPower", false}, {"LowKick", true},      {"ComboKick1", true}};
    for (const auto& [move, crouched] : moves) {
        SCOPED_TRACE(std::string(move) + (crouched ? " crouched" : ""));
        // Both controllers stay off, so no spacing moves the pair while the strikes are measured;
        // any shift comes from the animation.
        FighterController* a = spawn(roster.at(5), {0.f, 0.f, 0.f});
        FighterController* b = spawn(roster.at(6), {0.f, 0.f, kRange}, 180.f);
        ASSERT_TRUE(a && b);
        Animator& an = anim(*a);
        an.speed = 1.3f;
        an.setBool("IsCrouched", crouched);
        // A crouch needs time to blend in before the move starts, or the strike would be measured
        // from a half-standing pose.
        step(crouched ? 20 : 2);
        an.setTrigger(move);
        std::vector<GameObject*> limbs{a->rightHand.get(), a->leftHand.get(), a->rightFoot.get(), a->leftFoot.get()};
        GameObject* live = nullptr;  // the strike volume shown last
        int strikes = 0, landed = 0;
        bool landedThis = false;
        float closest = 1e9f;
        for (int frame = 0; frame < 200; ++frame) {
            step();
            GameObject* on = nullptr;
            // If several limbs are shown at once, the last in the list counts as the strike.
            for (GameObject* l : limbs)
                if (l->activeSelf()) on = l;
            // A new strike begins when the shown limb differs from the one remembered. In a right,
            // left, right combo this is true three times, and each time the strike before it is
            // checked for a miss first.
            if (on && on != live) {
                if (strikes > 0 && !landedThis) ADD_FAILURE() << "strike " << strikes << " missed by " << closest;
                ++strikes;
                landedThis = false;
                closest = 1e9f;
            }
            if (on) closest = std::min(closest, gap(on, b->gameObject()));
            // The same limb twice in a row: a new strike starts when it is shown again.
            live = on;
            if (on && !landedThis && touches(on, b->gameObject())) {
                landedThis = true;
                ++landed;
                a->disableAll();  // as the match does once a strike lands
                // Forgetting the limb lets the same one count as a new strike even if it is shown
                // again on the very next frame.
                live = nullptr;
            }
            // The base layer can still be in "Idle" in the first frames, before the move has
            // started, so the end is looked for only from frame 5 on.
            if (frame > 4 && an.isInState(0, "Idle") && !an.isInTransition(0)) break;
        }
        // Without this a move that shows no limb at all would pass, as 0 landed equals 0 strikes.
        EXPECT_GT(strikes, 0);
        // The loop reports a miss only when the next strike begins, so the last strike has to be
        // checked here.
        if (strikes > 0 && !landedThis) ADD_FAILURE() << "strike " << strikes << " missed by " << closest;
        EXPECT_EQ(landed, strikes);
        engine.scene().destroy(a->gameObject());
        engine.scene().destroy(b->gameObject());
        step();
    }
}

}  // namespace
}  // namespace vk::test
