// The list's candidate cache on its own: how long an entry serves, that one
// caller at a time reads a new one, and which writes drop an entry or keep
// a read made during them from being kept.
#include <gtest/gtest.h>

#include <climits>

#include "registry/list_cache.h"

namespace vk::registry {
namespace {

std::shared_ptr<ListCandidates> entry(int target, int reach, std::int64_t madeAt) {
    auto e = std::make_shared<ListCandidates>();
    e->target = target;
    e->reach = reach;
    e->madeAt = madeAt;
    return e;
}

TEST(ListCache, OneCallerReadsTheNewEntryWhileTheOthersKeepTheOld) {
    ListCache cache(1000);
    bool refresh = false;
    EXPECT_FALSE(cache.find(5, 0, refresh));
    EXPECT_TRUE(refresh);
    auto first = entry(5, 0, 0);
    cache.put(first, cache.writes());
    EXPECT_EQ(cache.find(5, 999, refresh), first);
    EXPECT_FALSE(refresh);
    // Out of date: the first to ask reads anew, the rest are served the old.
    EXPECT_FALSE(cache.find(5, 1000, refresh));
    EXPECT_TRUE(refresh);
    EXPECT_EQ(cache.find(5, 1001, refresh), first);
    EXPECT_FALSE(refresh);
    // A read that failed lets the next caller try.
    cache.abandon(5);
    EXPECT_FALSE(cache.find(5, 1002, refresh));
    EXPECT_TRUE(refresh);
    auto second = entry(5, 0, 1002);
    cache.put(second, cache.writes());
    EXPECT_EQ(cache.find(5, 1500, refresh), second);
    // Never older than two lifetimes.
    EXPECT_FALSE(cache.find(5, 3002, refresh));
    EXPECT_TRUE(refresh);
}

TEST(ListCache, WritesDropTheEntriesTheyReach) {
    ListCache cache(1000);
    bool refresh = false;
    cache.put(entry(10, 1, 0), cache.writes());  // levels 9 to 11
    cache.put(entry(20, 0, 0), cache.writes());  // level 20 only
    cache.put(entry(30, INT_MAX, 0), cache.writes());  // every fighter there is
    cache.wrote(15, 16);
    EXPECT_TRUE(cache.find(10, 1, refresh));
    EXPECT_TRUE(cache.find(20, 1, refresh));
    EXPECT_FALSE(cache.find(30, 1, refresh));
    cache.wrote(11, 12);  // a fighter leaving level 11
    EXPECT_FALSE(cache.find(10, 1, refresh));
    EXPECT_TRUE(cache.find(20, 1, refresh));
    cache.wrote(19, 20);  // one arriving at 20
    EXPECT_FALSE(cache.find(20, 1, refresh));
}

TEST(ListCache, AReadMadeDuringAWriteItReachesIsNotKept) {
    ListCache cache(1000);
    bool refresh = false;
    auto before = cache.writes();
    cache.wrote(3, 4);
    cache.put(entry(4, 0, 0), before);
    EXPECT_FALSE(cache.find(4, 1, refresh));
    before = cache.writes();
    cache.wrote(30, 31);  // out of its reach
    cache.put(entry(4, 0, 0), before);
    EXPECT_TRUE(cache.find(4, 1, refresh));
}

}  // namespace
}  // namespace vk::registry
