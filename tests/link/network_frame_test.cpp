// Where the network facility sits in the frame: its pump runs first, right
// after input, so what arrived is there for every behaviour's steps of the
// same frame; and an engine that never used the network has no such stage.
#include <gtest/gtest.h>

#include <vector>

#include "link_fixture.h"
#include "platform/net.h"

namespace vk::test {
namespace {

TEST(NetworkFrame, ThePumpRunsFirstAndOnlyOnceTheNetworkIsUsed) {
    Engine e(linkConfig());
    std::vector<FrameStage> seen;
    e.setFrameObserver([&](FrameStage s) { seen.push_back(s); });
    e.frame(kDt);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), FrameStage::Starts);
    EXPECT_FALSE(e.hasNetwork());

    e.network();
    seen.clear();
    e.frame(kDt);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], FrameStage::Network);
    EXPECT_EQ(seen[1], FrameStage::Starts);
}

TEST(NetworkFrame, TheLogLimiterSaysTheFirstAndThenOneLinePerPeriod) {
    LogLimiter l(5.0);
    int quiet = -1;
    EXPECT_TRUE(l.allow(0.0, quiet));
    EXPECT_EQ(quiet, 0);
    for (double t : {0.1, 1.0, 4.9}) EXPECT_FALSE(l.allow(t, quiet));
    EXPECT_TRUE(l.allow(5.0, quiet));
    EXPECT_EQ(quiet, 3);  // the three it kept quiet about
    EXPECT_FALSE(l.allow(6.0, quiet));
}

}  // namespace
}  // namespace vk::test
