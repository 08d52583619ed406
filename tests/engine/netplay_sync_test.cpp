// Two sessions and the rollback core over the simulated link: whatever the
// network does, both sides end with the state the same inputs give when
// run once, and the figures of each condition are printed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>

#include "netplay_fixture.h"

namespace vktest {
namespace {

using namespace vk;

constexpr uint32_t kFrames = 1200;  // 20 s of fight

struct Condition {
    const char* name;
    LinkConditions link;
    double outageFrom = 0, outageTo = 0;  // link seconds
    double joinClockRate = 1.0;
    int expectDelay = -1;  // the automatic input delay it should pick (-1: any)
};

void PrintTo(const Condition& c, std::ostream* os) { *os << c.name; }

class NetplaySync : public ::testing::TestWithParam<Condition> {};

TEST_P(NetplaySync, BothSidesEndWithTheStateOfTheRealInputs) {
    const Condition& c = GetParam();
    PairOptions o;
    o.conditions = c.link;
    o.joinClockRate = c.joinClockRate;
    NetplayPair p(o);
    if (c.outageTo > 0) p.link.setOutage(c.outageFrom, c.outageTo);

    ASSERT_TRUE(p.fightFor(kFrames)) << "host " << netplayStateText(p.host.session->state()) << " "
                                     << p.host.session->endReason() << ", joiner "
                                     << netplayStateText(p.join.session->state()) << " "
                                     << p.join.session->endReason();
    EXPECT_EQ(p.checkAgainstTruth(kFrames), "");
    for (const NetplaySide* s : {&p.host, &p.join}) {
        EXPECT_FALSE(s->core->desyncFrame());
        EXPECT_GE(s->core->counters().hashesCompared, kFrames / RollbackCore::kHashInterval - 2);
        EXPECT_LE(s->core->counters().longestRollback, RollbackCore::kMaxRollbackFrames);
        // A datagram the network doubled is a replay like any other, and
        // only that is ever dropped here.
        const NetplayCounters& n = s->session->counters();
        EXPECT_EQ(n.totalDrops(), n.drop(NetplayDrop::Replayed));
        if (c.link.duplicate == 0) {
            EXPECT_EQ(n.totalDrops(), 0u);
        }
        if (c.expectDelay >= 0) {
            EXPECT_EQ(s->core->counters().inputDelay, c.expectDelay);
        }
    }
    // Time synchronisation: at the end neither side runs far ahead.
    EXPECT_LE(std::abs(static_cast<int>(p.host.core->frame()) - static_cast<int>(p.join.core->frame())), 3);

    const double seconds = kFrames / 60.0;
    std::printf("[ figures ] %-28s host   %s\n", c.name, figures(p.host, seconds).c_str());
    std::printf("[ figures ] %-28s joiner %s\n", c.name, figures(p.join, seconds).c_str());
}

LinkConditions delay(double ms, double jitter = 0) {
    LinkConditions l;
    l.delayMs = ms;
    l.jitterMs = jitter;
    return l;
}
LinkConditions lossy(double loss) {
    LinkConditions l = delay(30, 10);
    l.loss = loss;
    return l;
}
LinkConditions shuffled() {
    LinkConditions l = delay(30, 10);
    l.reorder = 0.2;
    l.reorderMs = 25;
    l.duplicate = 0.05;
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, NetplaySync,
    ::testing::Values(Condition{"0 ms", delay(0), 0, 0, 1.0, 0},
                      Condition{"30 ms, jitter 10", delay(30, 10), 0, 0, 1.0, 1},
                      Condition{"60 ms, jitter 10", delay(60, 10), 0, 0, 1.0, 2},
                      Condition{"120 ms, jitter 10", delay(120, 10), 0, 0, 1.0, 4},
                      Condition{"2% loss, 30 ms", lossy(0.02)}, Condition{"10% loss, 30 ms", lossy(0.10)},
                      Condition{"reordered and doubled, 30 ms", shuffled()},
                      Condition{"2 s outage mid-fight, 30 ms", delay(30, 10), 8.0, 10.0},
                      Condition{"joiner's clock 1% fast, 30 ms", delay(30, 10), 0, 0, 1.01}),
    [](const ::testing::TestParamInfo<Condition>& i) {
        std::string n;
        for (const char* c = i.param.name; *c; ++c)
            n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

TEST(NetplayOutage, AnOutageOverFiveSecondsEndsTheMatchOnBothSides) {
    PairOptions o;
    o.conditions = delay(30, 10);
    NetplayPair p(o);
    ASSERT_TRUE(p.fightFor(300));
    const double cut = p.now();
    p.link.setOutage(cut, cut + 60);
    ASSERT_TRUE(p.runUntil(
        [&] {
            return p.host.session->state() == NetplayState::Ended && p.join.session->state() == NetplayState::Ended;
        },
        8.0));
    // Five seconds of silence, counted from the last packet that got through.
    EXPECT_GE(p.now() - cut, 5.0);
    EXPECT_LT(p.now() - cut, 5.2);
    for (NetplaySide* s : {&p.host, &p.join}) {
        EXPECT_EQ(s->session->endReason(), "connection lost");
        ASSERT_FALSE(s->events.empty());
        EXPECT_EQ(s->events.back().kind, NetplayEvent::Kind::Ended);
        EXPECT_EQ(s->core->step(NetplayInput{}).action, FrameAction::Ended);
        // It waited for the opponent, and said so, until the limit.
        EXPECT_GT(s->core->counters().framesWaited, 250u);
        EXPECT_EQ(s->core->counters().stalls, 1u);
    }
}

TEST(NetplayDesync, ADifferentStateOnOneSideIsFoundAtTheNextCheckpointOnBoth) {
    PairOptions o;
    o.conditions = delay(30, 10);
    NetplayPair p(o);
    p.join.game.corruptFrom = 200;
    ASSERT_FALSE(p.fightFor(600));
    for (NetplaySide* s : {&p.host, &p.join}) {
        ASSERT_TRUE(s->core->desyncFrame());
        EXPECT_EQ(*s->core->desyncFrame(), 240u);
        EXPECT_EQ(s->core->step(NetplayInput{}).action, FrameAction::Desync);
    }
}

TEST(NetplayDelay, AFixedInputDelayHoldsWhateverTheRoundTrip) {
    for (int fixed : {0, 3}) {
        PairOptions o;
        o.conditions = delay(60, 10);
        o.inputDelay = fixed;
        NetplayPair p(o);
        ASSERT_TRUE(p.fightFor(240));
        EXPECT_EQ(p.checkAgainstTruth(240), "");
        EXPECT_EQ(p.host.core->counters().inputDelay, fixed);
        EXPECT_EQ(p.join.core->counters().inputDelay, fixed);
        // This side's input reaches its own fighter `delay` frames later.
        for (uint32_t f = 0; f < static_cast<uint32_t>(fixed); ++f) EXPECT_EQ(p.host.localRan[f], NetplayInput{});
    }
}

}  // namespace
}  // namespace vktest
