// Delayed and repeating calls of named operations: when they fall due,
// cancelling, the time scale, arguments, unknown names, and what destroying
// the caller does to them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scheduler.h"
#include "probe.h"

namespace {

using vktest::Journal;
using vktest::Probe;

// Writes the scaled time of every call it receives.
class Stopwatch : public vk::ComponentOf<Stopwatch, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "Stopwatch";
    VK_DECLARE_OPS
    std::vector<std::pair<std::string, double>> calls;
    void a() { calls.emplace_back("a", engine().time().time()); }
    void b() { calls.emplace_back("b", engine().time().time()); }
    void tick() { calls.emplace_back("tick", engine().time().time()); }
};

const vk::OpTable& Stopwatch::opTable() {
    static const vk::OpTable t =
        vk::OpTable().add("a", &Stopwatch::a).add("b", &Stopwatch::b).add("tick", &Stopwatch::tick);
    return t;
}

struct Calls : ::testing::Test {
    std::unique_ptr<vk::Engine> e = vktest::makeEngine();
    Stopwatch* w = e->scene().createObject("Watch")->addComponent<Stopwatch>();
    static constexpr float kFrame = 1.f / 60.f;
};

TEST_F(Calls, SeveralPendingCallsFireInDueOrderAtTheirFirstFrame) {
    w->invoke("a", 0.5f);
    w->invoke("b", 0.2f);
    w->invoke("a", 1.0f);
    EXPECT_TRUE(w->isInvoking("a"));
    EXPECT_EQ(e->scheduler().pendingCalls(), 3u);
    e->runFor(1.5f, kFrame);
    ASSERT_EQ(w->calls.size(), 3u);
    const std::pair<const char*, double> want[] = {{"b", 0.2}, {"a", 0.5}, {"a", 1.0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w->calls[i].first, want[i].first);
        // Not before it is due, and in the first frame that reaches it.
        EXPECT_GE(w->calls[i].second, want[i].second - 1e-6);
        EXPECT_LT(w->calls[i].second, want[i].second + kFrame);
    }
    EXPECT_FALSE(w->isInvoking("a"));
    EXPECT_EQ(e->scheduler().pendingCalls(), 0u);
}

TEST_F(Calls, NothingFallsDueWhileTheTimeScaleIsZero) {
    w->invoke("a", 0.1f);
    w->invokeRepeating("tick", 0.05f, 0.05f);
    e->time().setTimeScale(0.f);
    e->runFrames(120, kFrame);
    w->invoke("b", 0.f);  // no delay, but time stands still
    e->runFrames(10, kFrame);
    EXPECT_TRUE(w->calls.empty());
    EXPECT_TRUE(w->isInvoking("a"));
    EXPECT_TRUE(w->isInvoking("b"));
    e->time().setTimeScale(1.f);
    e->runFor(0.1f, kFrame);
    EXPECT_EQ(std::count_if(w->calls.begin(), w->calls.end(), [](auto& c) { return c.first == "a"; }), 1);
    ASSERT_FALSE(w->calls.empty());
    EXPECT_EQ(w->calls.front().first, "b");  // due first, runs first once time moves
}

TEST_F(Calls, CancelByNameAndCancelAll) {
    w->invoke("a", 0.1f);
    w->invoke("a", 0.2f);
    w->invoke("b", 0.1f);
    w->invokeRepeating("tick", 0.1f, 0.1f);
    w->cancelInvoke("a");
    EXPECT_FALSE(w->isInvoking("a"));
    EXPECT_TRUE(w->isInvoking("b"));
    e->runFor(0.35f, kFrame);
    size_t ticks = 0;
    for (auto& c : w->calls) {
        EXPECT_NE(c.first, "a");
        ticks += c.first == "tick";
    }
    EXPECT_EQ(ticks, 3u);
    w->cancelInvoke();
    const size_t before = w->calls.size();
    e->runFor(1.f, kFrame);
    EXPECT_EQ(w->calls.size(), before);
    EXPECT_FALSE(w->isInvoking("tick"));
}

TEST_F(Calls, RepeatingCallKeepsItsPeriodWithoutDrift) {
    // Frames of 0.03 s never land on the 0.25 s grid: a call that counted its
    // period from the frame it ran in would fall further behind each time.
    w->invokeRepeating("tick", 0.1f, 0.25f);
    e->runFor(10.1f, 0.03f);
    ASSERT_EQ(w->calls.size(), 41u);
    for (size_t k = 0; k < w->calls.size(); ++k) {
        double due = 0.1 + 0.25 * static_cast<double>(k);
        EXPECT_GE(w->calls[k].second, due - 1e-4) << k;
        EXPECT_LT(w->calls[k].second, due + 0.03 + 1e-4) << k;
    }
}

TEST(CallsByName, UnknownNameSaysMissingReceiverAndDoesNothingElse) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    auto e = vktest::makeEngine();
    Probe* p = vktest::addProbe(*e, "Pad", j);
    p->recordSteps = false;
    e->frame(0.f);
    j.lines.clear();
    p->invoke("SendMyDataMessage", 0.1f);
    p->invokeRepeating("SendMyDataMessage", 0.f, 0.1f);
    EXPECT_TRUE(e->log().contains("missing receiver"));
    EXPECT_FALSE(p->isInvoking("SendMyDataMessage"));
    EXPECT_EQ(e->scheduler().pendingCalls(), 0u);
    e->log().clearRecent();
    e->runFor(0.5f);
    EXPECT_TRUE(j.lines.empty());
    EXPECT_TRUE(e->log().recent().empty());  // said once, not at every period

    EXPECT_FALSE(p->gameObject()->sendMessage("SendMyDataMessage", vk::OpArg(3)));
    EXPECT_TRUE(e->log().contains("missing receiver"));
    EXPECT_TRUE(j.lines.empty());
}

TEST(CallsByName, EachArgumentKindReachesItsOperation) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    auto e = vktest::makeEngine();
    Probe* p = vktest::addProbe(*e, "Target", j);
    p->recordSteps = false;
    vk::GameObject* ball = e->scene().createObject("Ball");
    e->frame(0.f);
    j.lines.clear();
    struct Case {
        const char* op;
        vk::OpArg arg;
        const char* line;  // null: refused
    };
    const Case cases[] = {
        {"takeInt", vk::OpArg(7), "int 7"},
        {"takeFloat", vk::OpArg(2.5f), "float 2.500000"},
        {"takeBool", vk::OpArg(true), "bool true"},
        {"takeText", vk::OpArg("Hand"), "text Hand"},
        {"takeObject", vk::OpArg(ball), "object Ball"},
        {"takeInt", vk::OpArg(2.9f), "int 2"},  // numbers convert
        {"takeInt", vk::OpArg("7"), nullptr},   // text is not a number
        {"takeText", vk::OpArg(7), nullptr},
        {"takeObject", vk::OpArg(true), nullptr},
    };
    for (const auto& c : cases) {
        j.lines.clear();
        e->log().clearRecent();
        p->invoke(c.op, 0.05f, c.arg);
        e->runFor(0.1f);
        if (c.line) {
            EXPECT_EQ(j.lines, std::vector<std::string>{c.line}) << c.op << " " << c.arg.describe();
        } else {
            EXPECT_TRUE(j.lines.empty()) << c.op << " " << c.arg.describe();
            EXPECT_TRUE(e->log().contains("bad argument")) << c.op << " " << c.arg.describe();
        }
    }
}

TEST(CallsByName, DestroyingTheObjectCancelsItsPendingCalls) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    auto e = vktest::makeEngine();
    Probe* p = vktest::addProbe(*e, "Fighter", j);
    p->recordSteps = false;
    Probe* bystander = vktest::addProbe(*e, "Camera", j);
    bystander->recordSteps = false;
    bystander->label = "camera";
    e->frame(0.f);
    p->invoke("ping", 0.5f);
    p->invokeRepeating("pong", 0.1f, 0.1f);
    bystander->invoke("ping", 0.5f);
    e->scene().destroy(p->gameObject());
    e->runFor(1.f);
    EXPECT_EQ(j.count("ping"), 0u);
    EXPECT_EQ(j.count("pong"), 0u);
    EXPECT_EQ(j.count("camera.ping"), 1u);
    EXPECT_EQ(e->scheduler().pendingCalls(), 0u);
}

}  // namespace
