#include <gtest/gtest.h>

#include "common/deactive_after_time.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {
namespace {

constexpr float kFrame = 1.f / 64.f;  // exact in binary, so frame counts are exact

TEST(DeactiveAfterTime, HidesAfterItsTimeAndCountsAgainWhenShown) {
    Engine e(EngineConfig{1, "data", false});
    GameObject* banner = e.scene().createObject("Banner");
    auto* d = banner->addComponent<DeactiveAfterTime>();
    d->time = 2.f;

    e.runFrames(128, kFrame);  // exactly 2 s: not yet past the time
    EXPECT_TRUE(banner->activeSelf());
    e.runFrames(2, kFrame);
    EXPECT_FALSE(banner->activeSelf());

    // Shown again (as a replayed banner is): another full 2 s.
    e.runFrames(10, kFrame);
    banner->setActive(true);
    e.runFrames(100, kFrame);
    EXPECT_TRUE(banner->activeSelf());
    e.runFrames(30, kFrame);
    EXPECT_FALSE(banner->activeSelf());
}

TEST(DeactiveAfterTime, ReplayMidwayRestartsTheCount) {
    Engine e(EngineConfig{1, "data", false});
    GameObject* banner = e.scene().createObject("Banner");
    banner->addComponent<DeactiveAfterTime>()->time = 1.f;
    e.runFrames(48, kFrame);  // 0.75 s
    banner->setActive(false);
    banner->setActive(true);
    e.runFrames(48, kFrame);  // 0.75 s more: 1.5 s since first shown, 0.75 s since replay
    EXPECT_TRUE(banner->activeSelf());
    e.runFrames(20, kFrame);
    EXPECT_FALSE(banner->activeSelf());
}

TEST(DeactiveAfterTime, DisableThisByNameHidesAtOnce) {
    Engine e(EngineConfig{1, "data", false});
    GameObject* banner = e.scene().createObject("Banner");
    auto* d = banner->addComponent<DeactiveAfterTime>();
    EXPECT_TRUE(d->call("disableThis"));
    EXPECT_FALSE(banner->activeSelf());
}

}  // namespace
}  // namespace vk
