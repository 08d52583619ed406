// The rate limits as their flags say them: at most N requests in any 60 s,
// per device and per address, the N-th passing and the next refused, a
// paced client never over the window and refused only when the window is
// full; on one service and, over PostgreSQL, on two services that share
// nothing but the database (as two registry processes do). Time is stepped
// by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "registry_fixture.h"

namespace vk::registry::test {
namespace {

constexpr const char* kDevice = "3f2a9c1e-77aa-4d2e-9b1c-0a1b2c3d4e5f";
constexpr std::int64_t kMinute = 60'000;

// Admission times and refusal times of one key, and the checks on them.
struct Tally {
    std::vector<std::int64_t> admitted, refused;
    void note(bool ok, std::int64_t t) { (ok ? admitted : refused).push_back(t); }
    // How many were admitted in (t - window, t], or in (t - window, t) when
    // `before` is set.
    int inWindow(std::int64_t t, bool before) const {
        return static_cast<int>(std::count_if(admitted.begin(), admitted.end(), [&](std::int64_t a) {
            return a > t - kMinute && (before ? a < t : a <= t);
        }));
    }
    // Never more than `limit` in any window, and a refusal only with the
    // window before it full.
    ::testing::AssertionResult holds(int limit) const {
        for (std::int64_t t : admitted)
            if (inWindow(t, false) > limit) return ::testing::AssertionFailure() << inWindow(t, false) << " admitted in the minute up to " << t;
        for (std::int64_t t : refused)
            if (inWindow(t, true) < limit) return ::testing::AssertionFailure() << "refused at " << t << " with only " << inWindow(t, true) << " in the minute before";
        return ::testing::AssertionSuccess();
    }
};

template <class B>
class RateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        store = backend.open(why);
        if (!store) GTEST_SKIP() << why;
        service = make(*store);
        ASSERT_TRUE(service);
    }
    std::unique_ptr<RegistryService> make(RegistryStore& s) {
        ServiceConfig config;  // the service's own limits: 60 per device, 600 per address, a minute
        config.clock = clock.fn();
        std::string why;
        auto made = RegistryService::create(s, config, why);
        EXPECT_TRUE(made) << why;
        return made;
    }
    int list(RegistryService& s, const std::string& address) {
        return s.handle(kListPath, form({{"name", kDevice}}), address).status;
    }
    B backend;
    ManualClock clock;
    std::unique_ptr<RegistryStore> store;
    std::unique_ptr<RegistryService> service;
};
TYPED_TEST_SUITE(RateWindowTest, Backends, BackendNames);

TYPED_TEST(RateWindowTest, TheSixtiethPassesTheSixtyFirstWaitsForTheFirstToAgeOut) {
    const std::int64_t first = this->clock.ms->load();
    for (int i = 1; i <= 60; ++i) {
        ASSERT_EQ(this->list(*this->service, "127.0.0.2"), 200) << i;
        this->clock.advance(100);
    }
    EXPECT_EQ(this->list(*this->service, "127.0.0.2"), 429);  // the 61st
    *this->clock.ms = first + kMinute - 1;
    EXPECT_EQ(this->list(*this->service, "127.0.0.2"), 429);
    *this->clock.ms = first + kMinute;  // the first is a minute old: one place
    EXPECT_EQ(this->list(*this->service, "127.0.0.2"), 200);
    EXPECT_EQ(this->list(*this->service, "127.0.0.2"), 429);

    // Per address likewise, at 600.
    for (int i = 1; i <= 600; ++i) ASSERT_FALSE(this->service->admit("127.0.0.3")) << i;
    EXPECT_TRUE(this->service->admit("127.0.0.3"));
    EXPECT_FALSE(this->service->admit("127.0.0.4"));
}

TYPED_TEST(RateWindowTest, PacedRequestsOverSeventySecondsNeverExceedTheWindow) {
    // A client that asks every 0.7 s (86 a minute, over the device's 60)
    // and an address that asks every 80 ms (750 a minute, over its 600).
    Tally device, address;
    const std::int64_t start = this->clock.ms->load();
    for (std::int64_t t = 0; t <= 70'000; t += 10) {
        *this->clock.ms = start + t;
        if (t % 700 == 0) device.note(this->list(*this->service, "127.0.0.2") == 200, t);
        if (t % 80 == 0) address.note(!this->service->admit("127.0.0.3"), t);
    }
    EXPECT_TRUE(device.holds(60));
    EXPECT_TRUE(address.holds(600));
    EXPECT_FALSE(device.refused.empty());
    EXPECT_FALSE(address.refused.empty());
}

// Two services on one PostgreSQL database, each with its own memory, stand
// for two registry processes behind one balancer; the client's requests
// alternate between them.
class RateWindowPostgresTwoProcessesTest : public RateWindowTest<PostgresBackend> {
protected:
    void SetUp() override {
        RateWindowTest<PostgresBackend>::SetUp();
        if (IsSkipped()) return;
        std::string why;
        secondStore = backend.open(why);
        ASSERT_TRUE(secondStore) << why;
        second = make(*secondStore);
        ASSERT_TRUE(second);
    }
    RegistryService& pick(int i) { return i % 2 ? *second : *service; }
    std::unique_ptr<RegistryStore> secondStore;
    std::unique_ptr<RegistryService> second;
};

TEST_F(RateWindowPostgresTwoProcessesTest, TheLimitHoldsForBothTogether) {
    const std::int64_t first = clock.ms->load();
    for (int i = 1; i <= 60; ++i) {
        ASSERT_EQ(list(pick(i), "127.0.0.2"), 200) << i;
        clock.advance(100);
    }
    EXPECT_EQ(list(pick(0), "127.0.0.2"), 429);
    EXPECT_EQ(list(pick(1), "127.0.0.2"), 429);
    *clock.ms = first + kMinute;
    EXPECT_EQ(list(pick(0), "127.0.0.2"), 200);
    EXPECT_EQ(list(pick(1), "127.0.0.2"), 429);
    for (int i = 1; i <= 600; ++i) ASSERT_FALSE(pick(i).admit("127.0.0.3")) << i;
    EXPECT_TRUE(pick(0).admit("127.0.0.3"));
    EXPECT_TRUE(pick(1).admit("127.0.0.3"));
}

TEST_F(RateWindowPostgresTwoProcessesTest, PacedRequestsOverSeventySecondsNeverExceedTheWindow) {
    Tally device;
    const std::int64_t start = clock.ms->load();
    int n = 0;
    for (std::int64_t t = 0; t <= 70'000; t += 350) {
        *clock.ms = start + t;
        device.note(list(pick(n++), "127.0.0.2") == 200, t);
    }
    EXPECT_TRUE(device.holds(60));
    EXPECT_FALSE(device.refused.empty());
}

}  // namespace
}  // namespace vk::registry::test
