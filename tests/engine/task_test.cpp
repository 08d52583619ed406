// Background tasks: resumed once per frame, waiting on a condition or an
// asynchronous result, and stopped with their object.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scheduler.h"
#include "probe.h"

namespace {

using vktest::Journal;
using vktest::Probe;

// Sets a flag when the coroutine frame goes, finished or not.
struct Sentinel {
    bool* gone;
    ~Sentinel() { *gone = true; }
};

vk::Task countFrames(int* n, bool* gone) {
    Sentinel s{gone};
    for (;;) {
        ++*n;
        co_await vk::nextFrame();
    }
}

vk::Task waitForFlag(const bool* flag, Journal* j, const vk::Engine* e) {
    j->add("waiting");
    co_await vk::waitUntil([flag] { return *flag; });
    j->add("ready at frame " + std::to_string(e->time().frameCount()));
}

vk::Task awaitReply(vk::Async<int> reply, Journal* j) {
    const int v = co_await reply;
    j->add("reply " + std::to_string(v));
}

vk::Task failing(Journal* j) {
    j->add("before");
    co_await vk::nextFrame();
    throw std::runtime_error("reply was not JSON");
}

struct Tasks : ::testing::Test {
    // What the tasks write into outlives the engine, which ends them.
    Journal j;
    int n = 0, m = 0;
    bool gone = false, mGone = false, flag = false;
    std::unique_ptr<vk::Engine> e = vktest::makeEngine();
    Probe* p = vktest::addProbe(*e, "Online", j);
    void SetUp() override {
        p->recordSteps = false;
        e->frame(0.f);
        j.lines.clear();
    }
};

// Starts a task from its frame step, in one given frame.
class LateStarter : public vk::ComponentOf<LateStarter, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "LateStarter";
    int* counter = nullptr;
    bool* gone = nullptr;
    uint64_t atFrame = 0;
    void update() override {
        if (engine().time().frameCount() == atFrame) startTask(countFrames(counter, gone));
    }
};

TEST_F(Tasks, FirstStepAtOnceThenOncePerFrame) {
    EXPECT_NE(p->startTask(countFrames(&n, &gone)), 0u);
    EXPECT_EQ(n, 1);  // what a task does first sees the moment it was started
    e->runFrames(5);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(e->scheduler().runningTasks(), 1u);

    // Started inside a frame: not resumed a second time in that frame.
    auto* s = e->scene().createObject("Starter")->addComponent<LateStarter>();
    s->counter = &m;
    s->gone = &mGone;
    s->atFrame = e->time().frameCount() + 2;
    e->frame(1.f / 60.f);  // its start
    e->frame(1.f / 60.f);  // the task begins in the frame step
    EXPECT_EQ(m, 1);
    e->frame(1.f / 60.f);
    EXPECT_EQ(m, 2);
}

TEST_F(Tasks, WaitUntilResumesInTheFrameTheConditionHolds) {
    p->startTask(waitForFlag(&flag, &j, e.get()));
    EXPECT_EQ(j.lines, std::vector<std::string>{"waiting"});
    e->runFrames(10);
    EXPECT_EQ(j.lines, std::vector<std::string>{"waiting"});
    flag = true;
    const uint64_t next = e->time().frameCount() + 1;
    e->frame(1.f / 60.f);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"waiting", "ready at frame " + std::to_string(next)}));
    EXPECT_EQ(e->scheduler().runningTasks(), 0u);  // finished tasks go
}

TEST_F(Tasks, AsyncResultCompletesTheAwait) {
    vk::Async<int> reply;
    p->startTask(awaitReply(reply, &j));
    e->runFrames(3);
    EXPECT_TRUE(j.lines.empty());
    reply.complete(42);
    e->frame(1.f / 60.f);
    EXPECT_EQ(j.lines, std::vector<std::string>{"reply 42"});
    // A result that is in before the await does not wait at all.
    vk::Async<int> early;
    early.complete(7);
    p->startTask(awaitReply(early, &j));
    EXPECT_EQ(j.lines.back(), "reply 7");
    EXPECT_EQ(e->scheduler().runningTasks(), 0u);
}

TEST_F(Tasks, StopWithTheirObjectAndGoAtOnce) {
    p->startTask(countFrames(&n, &gone));
    e->runFrames(2);
    p->gameObject()->setActive(false);
    EXPECT_TRUE(gone);  // the coroutine frame is freed at once
    e->runFrames(3);
    p->gameObject()->setActive(true);
    e->runFrames(3);
    EXPECT_EQ(n, 3);  // re-activation does not bring it back
    EXPECT_EQ(p->startTask(vk::Task()), 0u);

    // Inactive: no task starts; destroyed: its tasks end with it.
    p->gameObject()->setActive(false);
    EXPECT_EQ(p->startTask(countFrames(&m, &mGone)), 0u);
    e->runFrames(2);
    EXPECT_EQ(m, 0);
    p->gameObject()->setActive(true);
    p->startTask(countFrames(&m, &mGone));
    e->runFrames(2);
    EXPECT_FALSE(mGone);
    e->scene().destroy(p->gameObject());
    e->frame(1.f / 60.f);
    EXPECT_TRUE(mGone);
    EXPECT_EQ(m, 4);  // it still ran in the frame of the destroy
    EXPECT_EQ(e->scheduler().runningTasks(), 0u);
}

TEST_F(Tasks, AFailingTaskIsLoggedAndEnds) {
    p->startTask(failing(&j));
    EXPECT_EQ(j.lines, std::vector<std::string>{"before"});
    e->runFrames(3);
    EXPECT_EQ(j.lines, std::vector<std::string>{"before"});
    EXPECT_TRUE(e->log().contains("background task failed: reply was not JSON"));
    EXPECT_EQ(e->scheduler().runningTasks(), 0u);
}

}  // namespace
