/*
 * Builds small scenes of sphere colliders, advances them in fixed 0.02 s frames and compares the
 * contact callbacks, positions and velocities with hand-worked values. The fixture owns the engine
 * and one shared string log; its sphere helper makes an object with a recorder that writes into
 * that log, so the order of entries shows who was told first. Tests change the scene between steps
 * and read results after a step, because contacts are found while stepping. Two tests build their
 * own engines instead, so that each case starts with fresh registration order. The parameterised
 * suites reuse the fixture for trigger/solid combinations and for the detection modes.
 */
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {
namespace {

// Writes every contact it hears as "self<-other" (triggers) or
// "self<=other" (collisions) and may act on it.
class ContactLog : public ComponentOf<ContactLog, Behaviour> {
public:
    static constexpr const char* kTypeName = "ContactLog";
    // Not owned, and dereferenced without a check by both handlers, so it must be set before the
    // first step that can report a contact.
    std::vector<std::string>* log = nullptr;
    // Runs after the entry is logged, so an action that disables or destroys an object cannot
    // remove the record of the call that caused it. Empty means the contact is only recorded.
    std::function<void(GameObject& other)> onContact;
    // Copies of what each collision callback received, kept so a test can examine the details once
    // the step is over. Triggers add nothing here.
    std::vector<Collision> collisions;

    void onTriggerEnter(Collider& other) override {
        log->push_back(gameObject()->name() + "<-" + other.gameObject()->name());
        if (onContact) onContact(*other.gameObject());
    }
    void onCollisionEnter(const Collision& c) override {
        log->push_back(gameObject()->name() + "<=" + c.gameObject->name());
        collisions.push_back(c);
        if (onContact) onContact(*c.gameObject);
    }
};

// None leaves the object without a Rigidbody, which makes its collider static; the other two add
// one and set isKinematic accordingly.
enum class Body { None, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
protected:
    static EngineConfig quiet() {
        EngineConfig c;
        c.logToStderr = false;
        return c;
    }
    // Must stay ahead of the two references below: members are initialised in declaration order,
    // and both are obtained from this engine.
    Engine engine{quiet()};
    Scene& scene = engine.scene();
    PhysicsWorld& physics = engine.physics();
    std::vector<std::string> log;

    // Builds an object from optional body, collider and recorder. The position is given in world
    // space even with a parent: Part2 further down is placed at x = -5 under a ball that is itself
    // at x = -5.
    GameObject* sphere(const std::string& name, Vec3 pos, float radius, bool trigger = false,
                       Body body = Body::None, GameObject* parent = nullptr) {
        GameObject* o = scene.createObject(name, parent);
        o->setPosition(pos);
        if (body != Body::None) {
            auto* rb = o->addComponent<Rigidbody>();
            rb->isKinematic = body == Body::Kinematic;
        }
        auto* c = o->addComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        o->addComponent<ContactLog>()->log = &log;
        return o;
    }
    // These three shortcuts dereference the lookup directly, so the object must have the
    // component; body() in particular needs a sphere made with something other than Body::None.
    static SphereCollider& col(GameObject* o) { return *o->getComponent<SphereCollider>(); }
    static Rigidbody& body(GameObject* o) { return *o->getComponent<Rigidbody>(); }
    static ContactLog& rec(GameObject* o) { return *o->getComponent<ContactLog>(); }
    // One physics step per frame.
    void steps(int n) { engine.runFrames(n, 0.02f); }
    using Log = std::vector<std::string>;
};

TEST_F(PhysicsTest, EnterIsReportedOncePerStartOfOverlap) {
    GameObject* hurt = sphere("Hurt", {0, 0, 0}, 0.3f, true);
    GameObject* hand = sphere("Hand", {2, 0, 0}, 0.2f);
    steps(2);
    EXPECT_TRUE(log.empty());

    // The radii sum to 0.3 + 0.2 = 0.5. At distance 2 the spheres are apart, at 0.4 they overlap,
    // and the later 0.45 overlaps again from another direction.
    hand->setPosition({0.4f, 0, 0});
    steps(1);
    EXPECT_EQ(log, (Log{"Hurt<-Hand", "Hand<-Hurt"}));
    steps(10);  // still inside: nothing new
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(physics.touchingCount(), 1u);

    // A step spent apart is what ends the contact. Without it the second overlap would count as
    // the first one continuing and would add no entries.
    hand->setPosition({2, 0, 0});
    steps(1);
    EXPECT_EQ(physics.touchingCount(), 0u);
    hand->setPosition({0, 0.45f, 0});
    steps(1);
    EXPECT_EQ(log, (Log{"Hurt<-Hand", "Hand<-Hurt", "Hurt<-Hand", "Hand<-Hurt"}));
    (void)hurt;
}

// One row of the table: how A and B are set up, and the operator expected in both log entries.
struct KindCase {
    const char* what;
    bool aTrigger, bTrigger;
    Body aBody, bBody;
    const char* expected;  // "<-" trigger, "<=" collision, "" nothing
};

void PrintTo(const KindCase& k, std::ostream* os) { *os << k.what; }

class ContactKindTest : public PhysicsTest, public ::testing::WithParamInterface<KindCase> {};

// The centres are 0.6 apart with radii of 0.5 each, so the spheres overlap in every row and only
// the trigger flags and bodies decide the outcome.
TEST_P(ContactKindTest, TriggerOrCollisionOnBothObjects) {
    const KindCase& k = GetParam();
    GameObject* a = sphere("A", {0, 0, 0}, 0.5f, k.aTrigger, k.aBody);
    GameObject* b = sphere("B", {0.6f, 0, 0}, 0.5f, k.bTrigger, k.bBody);
    // Gives the pair a known relative velocity to check below; a static or kinematic A is left
    // alone.
    if (k.aBody == Body::Dynamic) body(a).velocity = {1, 0, 0};
    steps(1);
    const std::string op = k.expected;
    if (op.empty()) {
        EXPECT_TRUE(log.empty()) << k.what;
        return;
    }
    // A's collider was created first, so A hears first.
    EXPECT_EQ(log, (Log{"A" + op + "B", "B" + op + "A"})) << k.what;
    if (op == "<=") {
        ASSERT_EQ(rec(a).collisions.size(), 1u);
        const Collision& ca = rec(a).collisions[0];
        EXPECT_EQ(ca.collider, &col(b));
        EXPECT_EQ(ca.gameObject, b);
        // Null when B has no Rigidbody, so this also covers the static rows.
        EXPECT_EQ(ca.rigidbody, b->getComponent<Rigidbody>());
        // The contact point has to lie between the two centres, at x = 0 and x = 0.6.
        EXPECT_GT(ca.point.x, 0.f);
        EXPECT_LT(ca.point.x, 0.6f);
        if (k.aBody == Body::Dynamic) {
            // Relative velocity is the other side's minus one's own, taken before the contact
            // changes the speeds: A sees 0 - 1 = -1 and B sees 1 - 0 = 1.
            EXPECT_FLOAT_EQ(ca.relativeVelocity.x, -1.f);
            EXPECT_FLOAT_EQ(rec(b).collisions.at(0).relativeVelocity.x, 1.f);
        }
    }
}

// The rows show the rule: one trigger is enough for a trigger contact, with or without bodies,
// while two solids collide only if at least one of them is dynamic.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ContactKindTest,
    ::testing::Values(KindCase{"trigger, static solid", true, false, Body::None, Body::None, "<-"},
                      KindCase{"two static triggers", true, true, Body::None, Body::None, "<-"},
                      KindCase{"dynamic trigger, kinematic solid", true, false, Body::Dynamic, Body::Kinematic, "<-"},
                      KindCase{"two static solids", false, false, Body::None, Body::None, ""},
                      KindCase{"kinematic and static solids", false, false, Body::Kinematic, Body::None, ""},
                      KindCase{"two kinematic solids", false, false, Body::Kinematic, Body::Kinematic, ""},
                      KindCase{"dynamic and static solids", false, false, Body::Dynamic, Body::None, "<="},
                      KindCase{"dynamic and kinematic solids", false, false, Body::Dynamic, Body::Kinematic, "<="},
                      KindCase{"two dynamic solids", false, false, Body::Dynamic, Body::Dynamic, "<="}));

TEST_F(PhysicsTest, LayerSwitchIsSymmetricAndCanBeTurnedBackOn) {
    // The fight's own table: a fighter's parts and its own balls never meet.
    const int off[][2] = {{8, 10}, {9, 11}, {8, 8}, {9, 9}};
    for (auto& p : off) physics.ignoreLayerCollision(p[0], p[1]);
    struct Case {
        int a, b;
        bool meet;
    } cases[] = {{8, 9, true}, {10, 11, true}, {10, 9, true}, {11, 8, true}, {8, 10, false},
                 {10, 8, false}, {11, 9, false}, {8, 8, false}, {9, 9, false}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
        // Both argument orders are queried because each pair was switched off in one order only,
        // for example 8/10 but not 10/8.
        EXPECT_EQ(physics.getIgnoreLayerCollision(c.a, c.b), !c.meet);
        EXPECT_EQ(physics.getIgnoreLayerCollision(c.b, c.a), !c.meet);
        log.clear();
        GameObject* a = sphere("A", {0, 0, 0}, 0.5f, true);
        GameObject* b = sphere("B", {0, 0, 0}, 0.5f);
        // Layers are set after the colliders exist but before the step that looks for contacts, so
        // the pair is judged by its new layers.
        a->setLayer(c.a);
        b->setLayer(c.b);
        steps(1);
        EXPECT_EQ(log.size(), c.meet ? 2u : 0u);
        // The objects are destroyed and a step is run so that they are gone before the next case;
        // otherwise they would overlap the next A and B and add entries to its count.
        scene.destroy(a);
        scene.destroy(b);
        steps(1);
    }
    // Switched back on while overlapping: the pair starts touching then.
    GameObject* a = sphere("A", {0, 0, 0}, 0.5f, true);
    GameObject* b = sphere("B", {0, 0, 0}, 0.5f);
    a->setLayer(10);
    b->setLayer(8);
    log.clear();
    steps(2);
    EXPECT_TRUE(log.empty());
    // The third argument set to false lifts the ignore. The objects have not moved, so the entries
    // that follow come from the switch alone.
    physics.ignoreLayerCollision(8, 10, false);
    steps(1);
    EXPECT_EQ(log, (Log{"A<-B", "B<-A"}));
}

struct SweepCase {
    CollisionDetection mode;
    bool caught;
};

// The array is indexed by the enum's numeric value, so the names must stay in the order of the
// enumerators; a new mode needs a name here too.
void PrintTo(const SweepCase& c, std::ostream* os) {
    const char* names[] = {"Discrete", "Continuous", "ContinuousDynamic"};
    *os << names[static_cast<int>(c.mode)];
}

class FastBallTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(FastBallTest, SweepCatchesWhatDiscreteMisses) {
    // 70 units/s over a 0.02 s step: 1.4 units, from 0.7 before the volume's
    // centre to 0.7 past it, both ends outside radius 0.3 + 0.25.
    sphere("Hurt", {0, 1, 0}, 0.3f, true);
    GameObject* ball = sphere("Ball", {0, 1, -0.7f}, 0.25f, false, Body::Dynamic);
    body(ball).collisionDetectionMode = GetParam().mode;
    body(ball).addVelocityChange({0, 0, 70});
    steps(1);
    EXPECT_NEAR(ball->position().z, 0.7f, 1e-4f);  // a trigger does not stop it
    if (GetParam().caught)
        EXPECT_EQ(log, (Log{"Hurt<-Ball", "Ball<-Hurt"}));
    else
        EXPECT_TRUE(log.empty());
    // The ball flies on, away from the volume, so the count must stay put: a swept hit is not
    // reported again and a missed one is not found late.
    steps(5);
    EXPECT_EQ(log.size(), GetParam().caught ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FastBallTest,
                         ::testing::Values(SweepCase{CollisionDetection::Discrete, false},
                                           SweepCase{CollisionDetection::Continuous, true},
                                           SweepCase{CollisionDetection::ContinuousDynamic, true}));

TEST_F(PhysicsTest, MoveByPlacementIsNotSwept) {
    // A beam ball put back at its fighter jumps over the volume between.
    sphere("Hurt", {0, 0, 2.5f}, 0.3f, true);
    // The volume reaches from z = 1.95 to 3.05 once both radii (0.3 + 0.25) are counted, so
    // neither 5 nor 0 touches it.
    GameObject* ball = sphere("Ball", {0, 0, 5}, 0.25f, false, Body::Dynamic);
    body(ball).collisionDetectionMode = CollisionDetection::ContinuousDynamic;
    steps(1);
    ball->setPosition({0, 0, 0});
    // At 1 unit/s the step itself covers only z = 0 to 0.02. A sweep that started from the
    // position before the placement would cross the volume and report it.
    body(ball).velocity = {0, 0, 1};
    steps(1);
    EXPECT_TRUE(log.empty());
    // The same way back under its own velocity is swept and found.
    body(ball).velocity = {0, 0, 250};  // 5 units in one step, across the volume
    // The sweep now runs from z = 0.02 to 5.02 and passes through the whole volume, although both
    // ends are outside.
    steps(1);
    EXPECT_EQ(log, (Log{"Hurt<-Ball", "Ball<-Hurt"}));
}

TEST_F(PhysicsTest, SweepFindsTwoFastBallsThatCrossAndStopsThemAtContact) {
    // Each moves 1.4 units a step toward the other: they would swap places.
    GameObject* a = sphere("A", {0, 0, -0.8f}, 0.25f, false, Body::Dynamic);
    // The gap is 1.6 and the radii sum to 0.5, so the balls meet after closing 1.1 of the 2.8
    // units they would cover together, about 0.39 of the step. Unstopped, A would end at 0.6 and B
    // at -0.6.
    GameObject* b = sphere("B", {0, 0, 0.8f}, 0.25f, false, Body::Dynamic);
    for (auto* o : {a, b}) body(o).collisionDetectionMode = CollisionDetection::ContinuousDynamic;
    body(a).velocity = {0, 0, 70};
    body(b).velocity = {0, 0, -70};
    steps(1);
    EXPECT_EQ(log, (Log{"A<=B", "B<=A"}));
    EXPECT_LT(a->position().z, b->position().z);
    // They rest exactly touching, at the sum of the radii.
    EXPECT_NEAR(b->position().z - a->position().z, 0.5f, 1e-3f);
    EXPECT_NEAR(body(a).velocity.z, 0.f, 1e-3f);  // equal masses: head-on, no bounce
}

TEST_F(PhysicsTest, PushedBallsPressTogetherAndTheStrongerPushWins) {
    // Two beam heads pushed at each other in their own axes; the one facing
    // -z is turned round.
    GameObject* a = sphere("A", {0, 0, -1}, 0.25f, false, Body::Dynamic);
    GameObject* b = sphere("B", {0, 0, 1}, 0.25f, false, Body::Dynamic);
    // Turned by 180 degrees, B's own +z points along world -z, so the same relativeForce drives
    // both balls toward the middle.
    b->setRotation(quatFromYawDeg(180.f));
    for (auto* o : {a, b}) {
        body(o).collisionDetectionMode = CollisionDetection::ContinuousDynamic;
        o->addComponent<ConstantForce>()->relativeForce = {0, 0, 70};
    }
    steps(50);
    EXPECT_EQ(log, (Log{"A<=B", "B<=A"}));  // a lasting contact enters once
    EXPECT_NEAR(b->position().z - a->position().z, 0.5f, 0.01f);
    EXPECT_NEAR(a->position().z + b->position().z, 0.f, 0.01f);  // balanced

    // A now pushes with 77 against 70. The net 7 moves both masses of 1 together at 3.5 units/s²,
    // about 1.75 units in the one second simulated, well past the 0.5 asked for.
    a->getComponent<ConstantForce>()->relativeForce *= 1.1f;
    const float before = b->position().z;
    steps(50);
    EXPECT_GT(b->position().z, before + 0.5f);
    EXPECT_NEAR(b->position().z - a->position().z, 0.5f, 0.01f);
    // The pair moved as one and did not come apart, so there was no second enter.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PhysicsTest, VelocityChangeIgnoresMassButForcesDoNot) {
    std::vector<GameObject*> balls;
    for (float m : {0.5f, 1.f, 20.f}) {
        GameObject* o = sphere("Ball", {0, 0, 0}, 0.1f, false, Body::Dynamic);
        // The three balls start at the same place, so they get a layer of their own, which is told
        // below to ignore itself. Otherwise they would collide and spoil the speeds.
        o->setLayer(1);
        body(o).mass = m;
        body(o).addVelocityChange({0, 0, 40});
        balls.push_back(o);
    }
    physics.ignoreLayerCollision(1, 1);
    steps(1);
    for (GameObject* o : balls) {
        EXPECT_FLOAT_EQ(body(o).velocity.z, 40.f);
        // 40 units/s over 0.02 s is 0.8 units for each mass, so the new velocity already applies
        // in the step that takes it up.
        EXPECT_NEAR(o->position().z, 0.8f, 1e-5f);
    }

    // The same force on a body twice as heavy gives half the speed.
    body(balls[0]).addForce({10, 0, 0});
    // Speed gained is force times step over mass: 10 × 0.02 / 0.5 = 0.4 for the light ball and 10
    // × 0.02 / 1 = 0.2 for this one.
    body(balls[1]).addForce({10, 0, 0});
    steps(1);
    EXPECT_FLOAT_EQ(body(balls[0]).velocity.x, 0.4f);
    EXPECT_FLOAT_EQ(body(balls[1]).velocity.x, 0.2f);
    steps(1);  // addForce lasts one step
    EXPECT_FLOAT_EQ(body(balls[1]).velocity.x, 0.2f);
    EXPECT_FLOAT_EQ(body(balls[1]).velocity.y, 0.f);  // no gravity unless asked

    body(balls[2]).useGravity = true;
    steps(1);
    EXPECT_NEAR(body(balls[2]).velocity.y, -9.81f * 0.02f, 1e-5f);
}

TEST_F(PhysicsTest, ConstantForceActsEveryStepRelativeForceInTheBodysAxes) {
    GameObject* o = sphere("Ball", {0, 0, 0}, 0.1f, false, Body::Dynamic);
    body(o).mass = 2;
    o->setRotation(quatFromYawDeg(90.f));
    auto* cf = o->addComponent<ConstantForce>();
    cf->relativeForce = {0, 0, 70};
    const Vec3 fwd = o->forward();
    // Checks the setup first: if the rotation did nothing, the direction test below would pass
    // without proving that the force follows the body.
    ASSERT_GT(std::abs(fwd.x), 0.99f);  // turned: its own +z is along world x
    steps(10);
    const Vec3 v = body(o).velocity;
    // 70 / 2 = 35 units/s², and ten steps make 0.2 s, so the speed is 7.
    EXPECT_NEAR(glm::length(v), 35.f * 0.2f, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(v), fwd), 1.f, 1e-5f);

    // Turning the body turns the push; the world-axes force stays put.
    o->setRotation(Quat(1, 0, 0, 0));
    // Clears the speed gathered so far so that the checks below see exactly one step's gain: 35 ×
    // 0.02 = 0.7 along z from the relative force, and 4 / 2 × 0.02 = 0.04 along y from the world
    // one.
    body(o).velocity = Vec3(0.f);
    cf->force = {0, 4, 0};
    steps(1);
    EXPECT_NEAR(body(o).velocity.z, 35.f * 0.02f, 1e-4f);
    EXPECT_NEAR(body(o).velocity.x, 0.f, 1e-5f);
    EXPECT_NEAR(body(o).velocity.y, 2.f * 0.02f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodyMovesOnlyByPlacementAndStillDetects) {
    sphere("Hurt", {0, 0, 5}, 0.3f, true);
    GameObject* k = sphere("Ball", {0, 0, 0}, 0.25f, false, Body::Kinematic);
    k->addComponent<ConstantForce>()->force = {0, 0, 10};
    body(k).velocity = {0, 0, 50};
    steps(5);
    EXPECT_EQ(k->position(), Vec3(0, 0, 0));
    // The velocity set above is discarded as well as unused, so it cannot come back when the body
    // turns dynamic.
    EXPECT_EQ(body(k).velocity, Vec3(0.f));
    EXPECT_TRUE(log.empty());

    // 0.2 from the volume's centre, within the 0.3 + 0.25 at which they touch. Neither side is
    // dynamic, and a trigger contact does not need that.
    k->setPosition({0, 0, 4.8f});
    steps(1);
    EXPECT_EQ(log, (Log{"Hurt<-Ball", "Ball<-Hurt"}));

    // Back to dynamic: the force moves it again, from rest.
    body(k).velocity = {0, 0, 50};
    // A velocity is written just before, and the switch to kinematic and back must drop it. That
    // is why the speed after the next step is only the force's share, 10 × 0.02 = 0.2 at mass 1,
    // and not 50.2.
    body(k).setKinematic(true);
    body(k).setKinematic(false);
    EXPECT_EQ(body(k).velocity, Vec3(0.f));
    steps(1);
    EXPECT_NEAR(body(k).velocity.z, 0.2f, 1e-6f);
    EXPECT_GT(k->position().z, 4.8f);
}

TEST_F(PhysicsTest, DisabledOrHiddenColliderGivesNoContactAndEntersAgainLater) {
    GameObject* hurt = sphere("Hurt", {0, 0, 0}, 0.3f, true);
    GameObject* hand = sphere("Hand", {0.2f, 0, 0}, 0.2f);
    // Written straight to the field, unlike setEnabled below, so the change can be noticed only
    // when a step reads it.
    col(hand).enabled = false;
    steps(2);
    EXPECT_TRUE(log.empty());
    col(hand).enabled = true;
    steps(1);
    EXPECT_EQ(log.size(), 2u);

    // Each way of switching off and on again between two steps while still
    // overlapping starts a new contact.
    const std::vector<std::pair<const char*, std::function<void()>>> toggles = {
        {"setEnabled", [&] { col(hand).setEnabled(false); col(hand).setEnabled(true); }},
        {"hide and show", [&] { hand->setActive(false); hand->setActive(true); }},
        {"hide the other side", [&] { hurt->setActive(false); hurt->setActive(true); }},
    };
    // The collider is on again by the time the step runs, so the step alone sees no gap. The
    // entries appear only if the toggle itself ended the old contact.
    for (auto& [what, toggle] : toggles) {
        log.clear();
        toggle();
        steps(1);
        EXPECT_EQ(log, (Log{"Hurt<-Hand", "Hand<-Hurt"})) << what;
    }
    // Off for a whole step through the field: the contact ended.
    log.clear();
    // With the plain field, a step must run while it is false; that step ends the contact and the
    // next one starts it anew.
    col(hand).enabled = false;
    steps(1);
    col(hand).enabled = true;
    steps(1);
    EXPECT_EQ(log.size(), 2u);
}

// A collider switched off by a callback takes no further part in the same step. When Hurt disables
// itself on hearing A, neither A's own call nor the pairs with B and C follow. When Hurt hides A
// instead, only A's call is dropped, and B and C are still reported to Hurt.
TEST_F(PhysicsTest, CallbacksMaySwitchCollidersOffMidStep) {
    // Hurt is registered first, so its contacts with A, B, C come in that order.
    struct Case {
        const char* what;
        std::function<void(GameObject& self, GameObject& other)> act;
        Log expected;
    } cases[] = {
        {"disable own collider", [](GameObject& self, GameObject&) { col(&self).enabled = false; },
         {"Hurt<-A"}},
        {"hide own object", [](GameObject& self, GameObject&) { self.setActive(false); }, {"Hurt<-A"}},
        {"hide the other", [](GameObject&, GameObject& other) { other.setActive(false); },
         {"Hurt<-A", "Hurt<-B", "Hurt<-C"}},
        {"destroy the other", [](GameObject& self, GameObject& other) { self.scene().destroy(&other); },
         {"Hurt<-A", "Hurt<-B", "Hurt<-C"}},
        {"nothing", [](GameObject&, GameObject&) {}, {"Hurt<-A", "A<-Hurt", "Hurt<-B", "B<-Hurt", "Hurt<-C", "C<-Hurt"}},
    };
    for (auto& c : cases) {
        Engine e{quiet()};
        Log got;
        // Objects stay at the default position, so all four overlap. A, B and C are solids without
        // bodies and give no contacts among themselves, which leaves only Hurt's three pairs.
        auto make = [&](const char* name, bool trigger) {
            GameObject* o = e.scene().createObject(name);
            auto* sc = o->addComponent<SphereCollider>();
            sc->isTrigger = trigger;
            o->addComponent<ContactLog>()->log = &got;
            return o;
        };
        GameObject* hurt = make("Hurt", true);
        for (const char* n : {"A", "B", "C"}) make(n, false);
        rec(hurt).onContact = [&, hurt](GameObject& other) { c.act(*hurt, other); };
        e.runFrames(1, 0.02f);
        EXPECT_EQ(got, c.expected) << c.what;
        // Disabled and hidden colliders stay registered, so the count remains 4; destroying A, B
        // and C leaves just Hurt's.
        EXPECT_EQ(e.physics().colliderCount(), std::string(c.what) == "destroy the other" ? 1u : 4u) << c.what;
    }
}

TEST_F(PhysicsTest, ContactOrderFollowsRegistrationAndRepeats) {
    auto run = [](Log& out) {
        Engine e{quiet()};
        std::vector<GameObject*> objs;
        for (const char* n : {"A", "B", "C", "D"}) {
            GameObject* o = e.scene().createObject(n);
            // Recorders are added in the order A to D, unlike the colliders below, so the expected
            // log can only follow the order of the colliders.
            o->addComponent<ContactLog>()->log = &out;
            objs.push_back(o);
        }
        // Colliders registered in the order D, B, A, C; D is a dynamic ball.
        for (int i : {3, 1, 0, 2}) {
            auto* sc = objs[static_cast<size_t>(i)]->addComponent<SphereCollider>();
            // D is solid and the rest are triggers, so each of the six pairs includes a trigger
            // and is reported with "<-".
            sc->isTrigger = i != 3;
        }
        // Added last, yet D's pairs still come first: the body does not change the order set by
        // the colliders.
        objs[3]->addComponent<Rigidbody>();
        e.runFrames(3, 0.02f);
    };
    Log first, second;
    run(first);
    run(second);
    // Pairs go by the earlier-registered collider, then by the later one, and the earlier one
    // hears first: D with B, A, C, then B with A, C, then A with C. Six pairs give twelve entries,
    // and the two further frames add none.
    EXPECT_EQ(first, (Log{"D<-B", "B<-D", "D<-A", "A<-D", "D<-C", "C<-D", "B<-A", "A<-B", "B<-C", "C<-B", "A<-C",
                          "C<-A"}));
    EXPECT_EQ(first, second);
}

TEST_F(PhysicsTest, CollidersFollowMovingScaledParents) {
    // A hurt volume on a bone: the bone's parent is scaled and moved by its
    // animation, i.e. by placement.
    GameObject* rig = scene.createObject("Rig");
    rig->setPosition({5, 0, 0});
    // Scale applies to both offset and size: the bone's local z of 1 becomes 2 in the world, and
    // its radius 0.3 becomes 0.6.
    rig->localScale = Vec3(2.f);
    GameObject* bone = sphere("Bone", {0, 0, 0}, 0.3f, true, Body::None, rig);
    // Replaces the world position that the helper set with an offset from the rig.
    bone->localPosition = {0, 0, 1};
    EXPECT_NEAR(glm::length(col(bone).worldCenter() - Vec3(5, 0, 2)), 0.f, 1e-5f);
    EXPECT_FLOAT_EQ(col(bone).worldRadius(), 0.6f);

    // 0.8 from the bone: inside only with the scaled radius (0.6 + 0.25).
    sphere("Probe", {5, 0, 2.8f}, 0.25f);
    steps(1);
    EXPECT_EQ(log, (Log{"Bone<-Probe", "Probe<-Bone"}));
    // Moving the rig 3 units away ends the contact and moving it back starts another, so two more
    // entries follow although the bone itself is not touched.
    rig->setPosition({8, 0, 0});
    steps(1);
    rig->setPosition({5, 0, 0});
    steps(1);
    EXPECT_EQ(log.size(), 4u);

    // Colliders below one body move with it and never touch each other.
    GameObject* ball = scene.createObject("Ball");
    ball->setPosition({-5, 0, 0});
    ball->addComponent<Rigidbody>()->velocity = {0, 0, 10};
    // The parts have no body of their own and belong to the ball's. They are 0.1 apart with radii
    // of 0.2, and Part2 is a trigger, so they would be reported if they did not share that body.
    sphere("Part1", {-5, 0, 0}, 0.2f, false, Body::None, ball);
    sphere("Part2", {-5, 0, 0.1f}, 0.2f, true, Body::None, ball);
    log.clear();
    steps(5);
    EXPECT_TRUE(log.empty());
    // Starts at 0.1 and gains 10 × 0.02 in each of five steps, which makes 1.1.
    EXPECT_NEAR(ball->findDescendant("Part2")->position().z, 1.1f, 1e-4f);
}

TEST_F(PhysicsTest, BodyUnderAMovingParentIntegratesInWorldSpace) {
    GameObject* anchor = scene.createObject("Anchor");
    anchor->setPosition({3, 0, 0});
    // The turn separates the two kinds of space: a velocity read in the anchor's axes would move
    // the ball along x and not along world z.
    anchor->setRotation(quatFromYawDeg(90.f));
    GameObject* ball = sphere("Ball", {0, 0, 0}, 0.2f, false, Body::Dynamic, anchor);
    ball->localPosition = {0, 0, 1};
    body(ball).velocity = {0, 0, 10};
    // Taken before the anchor moves, so the difference holds both the parent's 1 unit along x and
    // the body's 10 × 0.02 = 0.2 along z.
    const Vec3 start = ball->position();
    anchor->setPosition({4, 0, 0});  // the parent moves between steps
    steps(1);
    const Vec3 moved = ball->position() - start;
    EXPECT_NEAR(moved.x, 1.f, 1e-4f);   // the parent's motion
    EXPECT_NEAR(moved.z, 0.2f, 1e-4f);  // the body's own, along world z
    EXPECT_NEAR(moved.y, 0.f, 1e-5f);
}

TEST_F(PhysicsTest, InstantiatedCopiesKeepSettingsAndRegister) {
    GameObject* tmpl = scene.createTemplateObject("BallTemplate");
    auto* sc = tmpl->addComponent<SphereCollider>();
    sc->isTrigger = true;
    sc->radius = 0.7f;
    sc->center = {0, 1, 0};
    auto* rb = tmpl->addComponent<Rigidbody>();
    rb->mass = 3;
    rb->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
    rb->isKinematic = true;
    EXPECT_EQ(physics.colliderCount(), 0u);  // templates take no part

    GameObject* copy = scene.instantiate(*tmpl);
    // Copying a copy checks that the settings survive a second pass and that the result registers
    // like the first.
    GameObject* copy2 = scene.instantiate(*copy);  // a copy of a live copy
    EXPECT_EQ(physics.colliderCount(), 2u);
    EXPECT_EQ(physics.bodyCount(), 2u);
    for (GameObject* c : {copy, copy2}) {
        EXPECT_TRUE(col(c).isTrigger);
        EXPECT_FLOAT_EQ(col(c).radius, 0.7f);
        EXPECT_EQ(col(c).center, Vec3(0, 1, 0));
        EXPECT_FLOAT_EQ(body(c).mass, 3.f);
        EXPECT_EQ(body(c).collisionDetectionMode, CollisionDetection::ContinuousDynamic);
        EXPECT_TRUE(body(c).isKinematic);
    }
    // Two copies in one place: a real contact, so both are live colliders.
    copy->addComponent<ContactLog>()->log = &log;
    steps(1);
    // Just one entry, because only the first copy was given a recorder. Both sides show the
    // template's name, since copies keep it.
    EXPECT_EQ(log, (Log{"BallTemplate<-BallTemplate"}));

    scene.destroy(copy);
    // The counts are checked after a step, by which time the destroyed copy must have left both
    // the collider and the body lists.
    steps(1);
    EXPECT_EQ(physics.colliderCount(), 1u);
    EXPECT_EQ(physics.bodyCount(), 1u);
}

}  // namespace
}  // namespace vk
