// The frame order and the clock: starts, physics steps from an accumulator
// of scaled time, frame steps, delayed calls and tasks, animation, late steps
// and end-of-frame destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rendering.h"
#include "probe.h"

namespace {

using vk::FrameStage;
using vktest::Journal;
using vktest::Probe;

vk::Task taskLines(Journal* j) {
    for (;;) {
        j->add("task");
        co_await vk::nextFrame();
    }
}

// Starts a delayed call due at once and a task, and destroys its victim in
// its first frame step, so that two frames show every stage.
class Conductor : public Probe {
public:
    vk::ObjRef victim;
    void start() override {
        Probe::start();
        invoke("ping", 0.f);
        startTask(taskLines(journal));
    }
    void update() override {
        Probe::update();
        if (auto* v = victim.get()) scene().destroy(v);
    }
};

TEST(FrameOrder, OneFrameRunsTheStagesInTheDocumentedOrder) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    auto e = vktest::makeEngine();
    auto* o = e->scene().createObject("Hero");
    auto* c = o->addComponent<Conductor>();
    c->journal = &j;
    Probe* victim = vktest::addProbe(*e, "Victim", j);
    victim->label = "victim";
    victim->recordSteps = false;
    c->victim = victim->gameObject();
    e->setFrameObserver([&](FrameStage s) {
        if (s == FrameStage::PhysicsStep) j.add("physics");
        if (s == FrameStage::Animation) j.add("animation");
    });
    j.lines.clear();

    // 0.04 s holds exactly two physics steps.
    e->frame(0.04f);
    // The task's first step runs inside start; the frame does not resume it again.
    const std::vector<std::string> first = {
        "start", "task", "victim.start", "fixedUpdate", "physics", "fixedUpdate", "physics",
        "update", "ping", "animation", "lateUpdate", "victim.onDisable", "victim.onDestroy"};
    EXPECT_EQ(j.lines, first);

    j.lines.clear();
    e->frame(0.04f);
    const std::vector<std::string> second = {"fixedUpdate", "physics", "fixedUpdate", "physics",
                                             "update",      "task",    "animation",   "lateUpdate"};
    EXPECT_EQ(j.lines, second);
}

// Counts the steps and keeps the step duration each callback saw.
class Clock : public vk::ComponentOf<Clock, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "Clock";
    int fixed = 0, updates = 0;
    float fixedDt = -1.f, updateDt = -1.f;
    void fixedUpdate() override {
        ++fixed;
        fixedDt = engine().time().deltaTime();
    }
    void update() override {
        ++updates;
        updateDt = engine().time().deltaTime();
    }
};

TEST(FrameTime, PhysicsStepsComeFromScaledTimeAndStopAtScaleZero) {
    auto e = vktest::makeEngine();
    auto* c = e->scene().createObject("Clock")->addComponent<Clock>();

    e->runFrames(60, 1.f / 60.f);
    EXPECT_EQ(c->fixed, 50);  // one second of 0.02 s steps
    EXPECT_EQ(c->updates, 60);
    EXPECT_FLOAT_EQ(c->fixedDt, 0.02f);
    EXPECT_FLOAT_EQ(c->updateDt, 1.f / 60.f);

    e->time().setTimeScale(0.f);
    const double frozen = e->time().time();
    e->runFrames(30, 1.f / 60.f);
    EXPECT_EQ(c->fixed, 50);
    EXPECT_EQ(c->updates, 90);  // frame steps go on
    EXPECT_FLOAT_EQ(c->updateDt, 0.f);
    EXPECT_DOUBLE_EQ(e->time().time(), frozen);

    // Slow motion: half a second of scaled time, and still the fixed step.
    e->time().setTimeScale(0.5f);
    e->runFrames(60, 1.f / 60.f);
    EXPECT_EQ(c->fixed, 75);
    EXPECT_FLOAT_EQ(c->fixedDt, 0.02f);
    EXPECT_FLOAT_EQ(c->updateDt, 0.5f / 60.f);
}

TEST(FrameTime, LongAndBrokenFramesAreCapped) {
    auto e = vktest::makeEngine();
    auto* c = e->scene().createObject("Clock")->addComponent<Clock>();
    e->frame(0.f);  // the start

    e->frame(3.f);  // a stall: taken as the longest frame
    EXPECT_FLOAT_EQ(e->time().unscaledDeltaTime(), vk::Time::kMaxFrame);
    EXPECT_NEAR(e->time().time(), vk::Time::kMaxFrame, 1e-6);
    EXPECT_EQ(c->fixed, 5);

    // Fast time inside a long frame is not replayed as a burst of steps.
    e->time().setTimeScale(3.f);
    e->frame(3.f);
    EXPECT_LT(c->fixed - 5, 15);
    e->time().setTimeScale(1.f);
    const int before = c->fixed;
    e->frame(0.02f);
    EXPECT_EQ(c->fixed, before + 1);  // no backlog left over

    // A clock gone wrong stops nothing and moves no time.
    const double t = e->time().time();
    e->frame(std::numeric_limits<float>::quiet_NaN());
    e->frame(-1.f);
    e->time().setTimeScale(std::numeric_limits<float>::quiet_NaN());
    e->frame(0.05f);
    EXPECT_DOUBLE_EQ(e->time().time(), t);
    EXPECT_FALSE(std::isnan(e->time().timeScale()));
    EXPECT_EQ(c->updates, 7);
}

// The playback rate (training's hold and slow motion) on top of the time
// scale, and single steps of a held game.
TEST(FrameTime, PlaybackRateComposesWithTheScaleAndAHeldGameStepsAFrameAtATime) {
    vktest::Journal j;  // outlives the engine, whose teardown still writes to it
    auto e = vktest::makeEngine();
    auto* c = e->scene().createObject("Clock")->addComponent<Clock>();
    e->frame(0.f);  // the start
    vk::Time& t = e->time();

    t.setTimeScale(0.5f);
    t.setPlaybackRate(0.5f);
    e->frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(c->updateDt, 0.25f / 60.f);
    t.setTimeScale(1.f);  // the game's own scale changes under the rate
    e->frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(c->updateDt, 0.5f / 60.f);

    // Held: no time, no physics steps, no delayed calls, not even due ones.
    vktest::Probe* p = vktest::addProbe(*e, "Caller", j);
    p->recordSteps = false;
    e->frame(1.f / 60.f);
    t.setPlaybackRate(0.f);
    p->invoke("ping", 0.f);
    const double held = t.time();
    const int fixed = c->fixed;
    e->runFrames(30, 1.f / 60.f);
    EXPECT_DOUBLE_EQ(t.time(), held);
    EXPECT_EQ(c->fixed, fixed);
    EXPECT_EQ(j.count("ping"), 0u);

    // One step: a frame of the asked length at the time scale, whatever the
    // real frame took; then held again.
    t.setTimeScale(0.5f);
    t.stepFrame(1.f / 60.f);
    EXPECT_TRUE(t.stepPending());
    e->frame(0.09f);
    EXPECT_FALSE(t.stepPending());
    EXPECT_FLOAT_EQ(c->updateDt, 0.5f / 60.f);
    EXPECT_NEAR(t.time() - held, 0.5 / 60.0, 1e-9);
    EXPECT_EQ(j.count("ping"), 1u) << "the step runs what came due";
    e->runFrames(5, 1.f / 60.f);
    EXPECT_NEAR(t.time() - held, 0.5 / 60.0, 1e-9);

    // Nonsense rates hold the game rather than run it backwards.
    t.setPlaybackRate(-2.f);
    EXPECT_EQ(t.playbackRate(), 0.f);
    t.setPlaybackRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(t.playbackRate(), 0.f);
}

// Debug shapes are asked for only when a frame is drawn: a headless run never asks.
class Shapes : public vk::DebugDrawSource {
public:
    int asked = 0;
    void drawDebug(vk::DebugDraw& out) override {
        ++asked;
        out.sphere({1.f, 2.f, 3.f}, 0.5f, {1.f, 0.f, 0.f, 1.f});
    }
};
class Painter : public vk::Renderer {
public:
    size_t spheres = 0;
    void render(vk::Engine& engine) override { spheres = engine.rendering().gatherDebugDraw().spheres().size(); }
};

TEST(FrameOrder, DebugShapesAreGatheredByTheRendererAlone) {
    Shapes a, b;
    Painter painter;
    auto e = vktest::makeEngine();
    e->rendering().addDebugSource(&a);
    e->rendering().addDebugSource(&a);  // once is enough
    e->runFrames(10, 1.f / 60.f);
    EXPECT_EQ(a.asked, 0);

    e->rendering().setRenderer(&painter);
    e->rendering().addDebugSource(&b);
    e->runFrames(3, 1.f / 60.f);
    EXPECT_EQ(a.asked, 3);
    EXPECT_EQ(painter.spheres, 2u) << "the list starts afresh every frame";
    e->rendering().removeDebugSource(&a);
    e->frame(1.f / 60.f);
    EXPECT_EQ(a.asked, 3);
    EXPECT_EQ(painter.spheres, 1u);
    e->rendering().setRenderer(nullptr);
}

}  // namespace
