// The frame order and the clock: starts, physics steps from an accumulator
// of scaled time, frame steps, delayed calls and tasks, animation, late steps
// and end-of-frame destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
