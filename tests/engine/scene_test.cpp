// Scene objects: the lifecycle callbacks, end-of-frame destruction, checked
// handles, template instantiation, look-ups and scene loads.
#include <gtest/gtest.h>

#include "engine/scheduler.h"
#include "probe.h"

namespace {

using vk::GameObject;
using vktest::Journal;
using vktest::Probe;

// The declaration order matters here. Members are built from top to bottom and destroyed from
// bottom to top, so the scene reference can be taken from an engine that already exists, and the
// engine goes before the journal.
struct SceneTest : ::testing::Test {
    Journal j;  // outlives the engine, whose teardown still writes to it
    std::unique_ptr<vk::Engine> e = vktest::makeEngine();
    vk::Scene& scene = e->scene();
    // The label becomes the prefix of each journal line, as in "screen.onDisable", and without one
    // the line is the bare callback name. It is set after addProbe returns, so whatever the probe
    // writes during that call goes without it. Step recording is switched off so that tests can
    // compare the whole journal against lifecycle callbacks alone.
    Probe* probe(const std::string& name, GameObject* parent = nullptr, const std::string& label = {}) {
        Probe* p = vktest::addProbe(*e, name, j, parent);
        p->label = label;
        p->recordSteps = false;
        return p;
    }
};

TEST_F(SceneTest, StartRunsOnceAtTheFirstActivationOnly) {
    GameObject* o = scene.createObject("Menu");
    o->setActive(false);
    Probe* p = o->addComponent<Probe>();
    p->journal = &j;
    p->recordSteps = false;
    e->runFrames(3);
    EXPECT_TRUE(j.lines.empty());  // an inactive object does not even wake
    EXPECT_FALSE(p->started());

    // Activation wakes and enables the component inside the call itself, with no frame in between,
    // while start waits for the next frame.
    o->setActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"awake", "onEnable"}));
    e->frame(1.f / 60.f);
    o->setActive(false);
    // The second activation adds onEnable again but neither awake nor start, which belong to the
    // first activation only.
    o->setActive(true);
    e->runFrames(3);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"awake", "onEnable", "start", "onDisable", "onEnable"}));

    // Disabling the behaviour alone gives onDisable and stops its steps.
    p->recordSteps = true;
    p->setEnabled(false);
    e->runFrames(2);
    EXPECT_EQ(j.lines.back(), "onDisable");
    p->setEnabled(true);
    e->frame(1.f / 60.f);
    EXPECT_EQ(j.count("start"), 1u);
    EXPECT_EQ(j.count("awake"), 1u);
    // Step recording was on for two disabled frames and one enabled frame, so the single update
    // comes from the frame after setEnabled(true).
    EXPECT_EQ(j.count("update"), 1u);
}

// Loads scene 1 at once from its start, as start-up code may.
class LoadsAScene : public vk::ComponentOf<LoadsAScene, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "LoadsAScene";
    // This tears down the scene and builds another while the engine is still going through the
    // behaviours that wait to start, which is the situation the next test is about.
    void start() override { scene().loadSceneNow(1); }
};

TEST_F(SceneTest, EveryBehaviourBuiltByAStartThatLoadsASceneStarts) {
    // The builder runs inside the loader's start, so these four probes join the waiting behaviours
    // in the middle of that pass.
    scene.registerScene(1, [this](vk::Scene&) {
        for (const char* name : {"A", "B", "C", "D"}) probe(name, nullptr, name);
    });
    // Behaviours still waiting to start, on hidden objects, ahead of the loader.
    for (const char* name : {"Hidden1", "Hidden2", "Hidden3"}) {
        GameObject* o = scene.createObject(name);
        o->setActive(false);
        o->addComponent<Probe>();
    }
    // The loader is created after the three hidden objects, so entries that never started sit
    // ahead of it when the load throws them all away.
    scene.createObject("Loader")->addComponent<LoadsAScene>();
    e->runFrames(2);
    // Exactly one start each: a pass that kept its old position after the list changed could skip
    // some of the four, and one that began again could start some twice.
    for (const char* name : {"A", "B", "C", "D"}) EXPECT_EQ(j.count(std::string(name) + ".start"), 1u) << name;
}

TEST_F(SceneTest, DeactivatingAParentDisablesTheBehavioursBelow) {
    Probe* parent = probe("Screen", nullptr, "screen");
    probe("Button", parent->gameObject(), "button");
    e->frame(0.f);
    // Drops the lines of waking and starting, so that the comparison below sees only what the
    // deactivation writes.
    j.lines.clear();
    parent->gameObject()->setActive(false);
    // Both lines come within the setActive call, the parent's before the child's.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"screen.onDisable", "button.onDisable"}));
    // Only the parent was switched off, yet the child is hidden from look-ups as well, because
    // they go by the state of the whole chain of parents.
    EXPECT_EQ(scene.findByName("Button"), nullptr);
}

// Deactivates its own object as it wakes.
class SelfHiding : public vk::ComponentOf<SelfHiding, Probe> {
public:
    static constexpr const char* kTypeName = "SelfHiding";
    void awake() override {
        // The base call comes first so that the awake line is written before the object goes
        // inactive.
        Probe::awake();
        gameObject()->setActive(false);
    }
};

TEST_F(SceneTest, AnObjectThatHidesItselfInAwakeWakesNothingElse) {
    GameObject* o = scene.createObject("Banner");
    // With the object inactive, both components and the child are in place before anything wakes.
    // The single setActive(true) below then has to walk over all of them, and the first one cuts
    // that walk short.
    o->setActive(false);
    auto* first = o->addComponent<SelfHiding>();
    first->journal = &j;
    first->label = "first";
    auto* second = o->addComponent<Probe>();
    second->journal = &j;
    second->label = "second";
    probe("Text", o, "child");
    o->setActive(true);
    EXPECT_FALSE(o->activeInHierarchy());
    // The nested setActive(false) leaves even the first component without onEnable, and neither
    // the second component nor the child's probe wakes.
    EXPECT_EQ(j.lines, std::vector<std::string>{"first.awake"});
    e->runFrames(2);
    // Later frames do not make up for the callbacks that were skipped.
    EXPECT_EQ(j.lines, std::vector<std::string>{"first.awake"});
}

TEST_F(SceneTest, DestructionTakesEffectAtTheEndOfTheFrame) {
    Probe* fighter = probe("Fighter", nullptr, "fighter");
    Probe* hand = probe("Hand", fighter->gameObject(), "hand");
    // These checked handles must turn empty once their targets are gone. The raw fighter and hand
    // pointers must not be used after the frame below.
    vk::ObjRef handRef(hand->gameObject());
    vk::Ref<Probe> probeRef(fighter);
    e->frame(0.f);
    j.lines.clear();
    const size_t live = scene.liveObjectCount();

    scene.destroy(fighter->gameObject());
    // The mark is set at once, although the object stays in the scene until the frame ends.
    EXPECT_TRUE(fighter->gameObject()->destroyed());
    bool seenDuringFrame = false;
    // Samples the scene in the late update of the same frame, where the marked object must still
    // be found by name and the handle to its child must still hold.
    e->setFrameObserver([&](vk::FrameStage s) {
        if (s == vk::FrameStage::LateUpdate) seenDuringFrame = scene.findByName("Fighter") && handRef;
    });
    e->frame(1.f / 60.f);
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_EQ(scene.findByName("Fighter"), nullptr);
    EXPECT_EQ(scene.findByName("Hand"), nullptr);
    EXPECT_FALSE(handRef);
    EXPECT_EQ(handRef.get(), nullptr);
    EXPECT_FALSE(probeRef);
    // Two objects fewer: the hand was never passed to destroy and goes because its parent does.
    EXPECT_EQ(scene.liveObjectCount(), live - 2);
    // Children go first, each told once.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"hand.onDisable", "hand.onDestroy", "fighter.onDisable",
                                                 "fighter.onDestroy"}));
}

TEST_F(SceneTest, DelayedDestructionWaitsInScaledTime) {
    Probe* ball = probe("Ball");
    vk::ObjRef ref(ball->gameObject());
    scene.destroy(ball->gameObject(), 0.5f);
    // 0.45 s is short of the 0.5 s delay, so the ball is still there.
    e->runFor(0.45f);
    EXPECT_TRUE(ref);
    e->time().setTimeScale(0.f);
    // At time scale 0 a whole second of running adds nothing to the delay, which still stands at
    // about 0.45 s.
    e->runFor(1.f);
    EXPECT_TRUE(ref);
    e->time().setTimeScale(1.f);
    // 0.45 + 0.1 = 0.55 s of scaled time, which is past the delay.
    e->runFor(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(j.count("onDestroy"), 1u);
}

// Leaves something behind as it goes: a child under its own dying object.
class Spawner : public vk::ComponentOf<Spawner, Probe> {
public:
    static constexpr const char* kTypeName = "Spawner";
    void onDestroy() override {
        Probe::onDestroy();
        // The parent is already being destroyed when it gains this child, so a teardown that had
        // listed the children beforehand would miss it.
        GameObject* puff = scene().createObject("Puff", gameObject());
        Probe* p = puff->addComponent<Probe>();
        // Hands on the journal so that the late child can report its own onDestroy.
        p->journal = journal;
        p->label = "puff";
        scene().createObject("Smoke");  // and one at the root
    }
};

TEST_F(SceneTest, ObjectsMadeWhileDyingDoNotOutliveTheirParent) {
    GameObject* o = scene.createObject("Ball");
    auto* s = o->addComponent<Spawner>();
    s->journal = &j;
    s->recordSteps = false;
    e->frame(0.f);
    scene.destroy(o);
    // The first of these frames carries out the destruction, and the others would show anything
    // left half removed.
    e->runFrames(3);
    EXPECT_EQ(scene.findByName("Puff"), nullptr);
    EXPECT_EQ(j.count("puff.onDestroy"), 1u);  // torn down properly, not just freed
    // The root object has no dying parent, so it survives an ordinary destroy.
    EXPECT_NE(scene.findByName("Smoke"), nullptr);

    // The same when the whole scene goes.
    GameObject* again = scene.createObject("Ball");
    again->addComponent<Spawner>()->journal = &j;
    // Clearing has to take in the objects that onDestroy creates while it runs, the Puff and the
    // root-level Smoke, as well as the Smoke left from the first half. Otherwise the count below
    // would not be 0.
    scene.clear();
    EXPECT_EQ(scene.liveObjectCount(), 0u);
    EXPECT_EQ(j.count("puff.onDestroy"), 2u);
    // Runs frames on the emptied scene, where an entry still kept for a removed object would be
    // used.
    e->runFrames(2);
}

// A fighter-like template: the root's probe points at its own hand and at an
// object outside; the hand's probe points back at the root.
struct InstantiateTest : SceneTest {
    // The base fixture is complete before this initialiser runs, so the scene can already be used
    // here.
    GameObject* outside = scene.createObject("Stage");
    GameObject* tpl = nullptr;
    GameObject* tplHand = nullptr;
    void SetUp() override {
        tpl = scene.createTemplateObject("Fighter");
        tpl->setTag("3");
        tpl->setLayer(8);
        tpl->localPosition = {1.f, 2.f, 3.f};
        tplHand = scene.createObject("Hand", tpl);  // under a template: a template too
        auto* rootProbe = tpl->addComponent<Probe>();
        rootProbe->journal = &j;
        rootProbe->label = "root";
        rootProbe->recordSteps = false;
        // The three references cover the cases a copy must tell apart: root to child, root to an
        // object outside, and below, child back to root.
        rootProbe->target = tplHand;
        rootProbe->other = outside;
        rootProbe->value = 42;
        auto* handProbe = tplHand->addComponent<Probe>();
        handProbe->journal = &j;
        handProbe->label = "hand";
        handProbe->recordSteps = false;
        handProbe->target = tpl;
        // Registration makes the template available to loadTemplate by name, which is separate
        // from findByName.
        scene.registerTemplate("Fighter", tpl);
    }
};

TEST_F(InstantiateTest, CopiesPointInsideTheCopyAndKeepOutsideReferences) {
    e->runFrames(3);
    EXPECT_TRUE(j.lines.empty());  // templates never run
    EXPECT_TRUE(tplHand->isTemplate());
    EXPECT_EQ(scene.findByName("Fighter"), nullptr);
    EXPECT_EQ(scene.findByName("Hand"), nullptr);
    EXPECT_EQ(scene.loadTemplate("Fighter"), tpl);

    GameObject* anchor = scene.createObject("Fighter1");
    // The copy becomes a live object under the given parent, although its source is a template.
    GameObject* copy = scene.instantiate(*tpl, anchor);
    EXPECT_EQ(copy->parent(), anchor);
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->tag(), "3");
    EXPECT_EQ(copy->layer(), 8);
    EXPECT_EQ(copy->localPosition, vk::Vec3(1.f, 2.f, 3.f));
    GameObject* hand = copy->child("Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand, tplHand);

    auto* rp = copy->getComponent<Probe>();
    auto* hp = hand->getComponent<Probe>();
    ASSERT_TRUE(rp && hp);
    // A reference to an object within the copied tree is moved to that object's counterpart in the
    // copy. One that leads outside the tree, like the stage, is kept as it is.
    EXPECT_EQ(rp->target.get(), hand);
    EXPECT_EQ(rp->other.get(), outside);
    EXPECT_EQ(hp->target.get(), copy);
    EXPECT_EQ(rp->value, 42);
    // The template itself is untouched.
    EXPECT_EQ(tpl->getComponent<Probe>()->target.get(), tplHand);
    // The template has the same name and is older, so finding the copy shows that templates are
    // passed over.
    EXPECT_EQ(scene.findByName("Fighter"), copy);

    // A frame of zero length is enough to run start.
    e->frame(0.f);
    EXPECT_EQ(j.count("root.awake"), 1u);
    EXPECT_EQ(j.count("hand.start"), 1u);
    EXPECT_FALSE(tpl->getComponent<Probe>()->started());

    // A second copy is independent of the first.
    GameObject* second = scene.instantiate(*tpl);
    // The reference leads to the second copy's own hand. Had the first instantiation altered the
    // template, it could lead to the first copy's hand instead.
    EXPECT_EQ(second->getComponent<Probe>()->target.get(), second->child("Hand"));
}

TEST_F(InstantiateTest, AnInactiveLiveObjectCopiesTheSameWay) {
    // A ball kept inactive under a fighter, copied to be thrown.
    GameObject* fighter = scene.instantiate(*tpl);
    GameObject* ball = scene.createObject("Ball", fighter);
    GameObject* glow = scene.createObject("Glow", ball);
    auto* bp = ball->addComponent<Probe>();
    bp->journal = &j;
    bp->label = "ball";
    bp->recordSteps = false;
    bp->target = glow;
    // The fighter is the ball's parent but lies outside the tree that gets copied, so the copy
    // must go on pointing at this same fighter.
    bp->other = fighter;
    // Deactivated before any frame has run, so the original never gets its start.
    ball->setActive(false);
    e->frame(0.f);
    j.lines.clear();

    // Without a parent argument the copy lands at the root, even though the original sits under
    // the fighter. Its inactive state is copied too.
    GameObject* thrown = scene.instantiate(*ball);
    EXPECT_EQ(thrown->parent(), nullptr);
    EXPECT_FALSE(thrown->activeSelf());
    EXPECT_EQ(scene.findByName("Ball"), nullptr);  // still inactive, like the original
    e->frame(1.f / 60.f);
    EXPECT_TRUE(j.lines.empty());

    thrown->setActive(true);
    auto* tp = thrown->getComponent<Probe>();
    EXPECT_EQ(tp->target.get(), thrown->child("Glow"));
    EXPECT_NE(tp->target.get(), glow);
    EXPECT_EQ(tp->other.get(), fighter);
    e->frame(1.f / 60.f);
    // The copy goes through a full lifecycle of its own on its first activation, and its label
    // came along with the other fields.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"ball.awake", "ball.onEnable", "ball.start"}));
    EXPECT_FALSE(bp->started());  // the original stays asleep
}

TEST_F(SceneTest, LookUpsFindActiveObjectsOnlyInCreationOrder) {
    GameObject* menu = scene.createObject("Panel");
    GameObject* first = scene.createObject("Fighter1");
    GameObject* second = scene.createObject("Fighter1");
    // Created last but placed under the first object. Walking the tree from the top would reach it
    // before both fighters, whereas creation order puts it last.
    GameObject* inner = scene.createObject("Label", menu);
    first->setTag("Player");
    second->setTag("Player");
    inner->setTag("Player");

    EXPECT_EQ(scene.findByName("Fighter1"), first);
    EXPECT_EQ(scene.findWithTag("Player"), first);
    EXPECT_EQ(scene.findAllWithTag("Player"), (std::vector<GameObject*>{first, second, inner}));
    first->setActive(false);
    menu->setActive(false);  // hides its child too
    // With the first of two equal names hidden, the search goes on to the next one instead of
    // giving up.
    EXPECT_EQ(scene.findByName("Fighter1"), second);
    EXPECT_EQ(scene.findByName("Label"), nullptr);
    EXPECT_EQ(scene.findAllWithTag("Player"), std::vector<GameObject*>{second});
    EXPECT_EQ(scene.findWithTag("Nobody"), nullptr);
}

TEST_F(SceneTest, SceneLoadAtTheEndOfTheFrameDiscardsObjectsAndCalls) {
    Probe* menuProbe = nullptr;
    scene.registerScene(0, [&](vk::Scene& s) {
        GameObject* o = s.createObject("Menu");
        menuProbe = o->addComponent<Probe>();
        menuProbe->journal = &j;
        menuProbe->label = "menu";
        menuProbe->recordSteps = false;
    });
    scene.registerScene(1, [&](vk::Scene& s) { s.createObject("Arena"); });
    scene.loadSceneNow(0);
    e->frame(0.f);
    // A pending call at 0.5 s and, below, a pending destruction at 0.3 s are both outstanding when
    // the scene is replaced.
    menuProbe->invoke("ping", 0.5f);
    GameObject* doomed = scene.findByName("Menu");
    scene.destroy(doomed, 0.3f);

    // loadScene only records the request, unlike loadSceneNow above. The menu therefore lives
    // through the coming frame, which the observer checks in its late update.
    scene.loadScene(1);
    bool menuDuringFrame = false;
    e->setFrameObserver([&](vk::FrameStage s) {
        if (s == vk::FrameStage::LateUpdate) menuDuringFrame = scene.findByName("Menu") != nullptr;
    });
    // One sixtieth of a second is far short of both delays, so it is the load that removes the
    // menu.
    e->frame(1.f / 60.f);
    // The observer would otherwise go on writing to menuDuringFrame in the frames below.
    e->setFrameObserver(nullptr);
    EXPECT_TRUE(menuDuringFrame);
    EXPECT_EQ(scene.currentSceneIndex(), 1);
    EXPECT_EQ(scene.findByName("Menu"), nullptr);
    EXPECT_NE(scene.findByName("Arena"), nullptr);
    EXPECT_EQ(e->scheduler().pendingCalls(), 0u);
    EXPECT_EQ(j.count("menu.onDestroy"), 1u);
    // A full second passes both old due times, so a call or destruction that had outlived the load
    // would show up here.
    e->runFor(1.f);
    EXPECT_EQ(j.count("menu.ping"), 0u);
    EXPECT_NE(scene.findByName("Arena"), nullptr);

    // An index nobody registered is reported in the log and leaves the current scene as it is.
    scene.loadScene(7);
    e->frame(1.f / 60.f);
    EXPECT_TRUE(e->log().contains("no scene with build index 7"));
    EXPECT_EQ(scene.currentSceneIndex(), 1);
}

}  // namespace
