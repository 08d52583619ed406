// The store contract, run against both backends: uploads replace by
// (owner, fighter), the list's choice and order, one report per offer, the
// once-only seeding and secret, and that all of it survives reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "registry/sqlite_store.h"
#include "registry_fixture.h"

namespace vk::registry::test {
namespace {

// Runs one set of store checks against each backend, then checks separately that the SQLite log
// stays bounded. The fixture's backend outlives the store it opens, so dropping the store and
// opening another from the same backend shows what was really kept. Tests mostly write through
// put, note a row's id with idOf, and read back through fighter, fighterById or listOpponents.
// Times are plain numbers passed in by the test, so activity order and offer order never depend on
// a clock.
template <class B>
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        store = backend.open(why);
        // A backend that cannot be opened here skips the test instead of failing it, and the body
        // does not run. Once it has opened, reopen treats the same failure as an error.
        if (!store) GTEST_SKIP() << why;
    }
    void reopen() {
        // The old store must be gone before the next one opens; otherwise both would be alive at
        // once and the test would not show that data outlives a closed store.
        store.reset();
        std::string why;
        store = backend.open(why);
        ASSERT_TRUE(store) << why;
    }
    static FighterRecord fighter(const std::string& name, int level, int index = 0) {
        // The qualified name reaches the namespace's function, which this member hides. Every
        // record carries the same "Owner" text, so tests tell owners apart by the key given to
        // put.
        return vk::registry::test::fighter("Owner", name, index, 4, 1, 1.0, level, 0, 0);
    }
    void put(const std::string& owner, const FighterRecord& r, std::int64_t at) {
        // The callback is the caller's say over the write: returning true accepts whatever is
        // stored already. `at` becomes the row's activeAt.
        ASSERT_EQ(store->writeOwnFighter(owner, r, at, [](const StoredFighter*) { return true; }), StoreStatus::Ok);
    }
    std::int64_t idOf(const std::string& owner, const std::string& name) {
        StoredFighter f;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(store->fighter(owner, name, f), StoreStatus::Ok);
        return f.id;
    }
    B backend;
    std::unique_ptr<RegistryStore> store;
};
TYPED_TEST_SUITE(RegistryStoreTest, Backends, BackendNames);

TYPED_TEST(RegistryStoreTest, AnUploadReplacesTheEarlierOneAndSurvivesReopening) {
    FighterRecord r = this->fighter("Arden Vale", 3);
    r.speed = 0.85;
    this->put("owner-a", r, 1000);
    // Taken between the two uploads, so the later comparison shows that the row was updated under
    // its id and not replaced by a new one.
    std::int64_t id = this->idOf("owner-a", "Arden Vale");
    r.level = 4;
    r.win = 2;
    this->put("owner-a", r, 2000);
    this->reopen();
    StoredFighter f;
    ASSERT_EQ(this->store->fighter("owner-a", "Arden Vale", f), StoreStatus::Ok);
    EXPECT_EQ(f.id, id);
    EXPECT_EQ(f.record.level, 4);
    EXPECT_EQ(f.own.level, 4);
    EXPECT_EQ(f.record.win, 2);
    EXPECT_DOUBLE_EQ(f.record.speed, 0.85);
    EXPECT_EQ(f.activeAt, 2000);
    EXPECT_EQ(this->store->fighter("owner-b", "Arden Vale", f), StoreStatus::NotFound);
}

TYPED_TEST(RegistryStoreTest, ARefusedUploadChangesNothing) {
    this->put("owner-a", this->fighter("Arden Vale", 3), 1000);
    FighterRecord later = this->fighter("Arden Vale", 9);
    const StoredFighter* seen = nullptr;
    StoredFighter copy;
    EXPECT_EQ(this->store->writeOwnFighter("owner-a", later, 5000,
                                           [&](const StoredFighter* s) {
                                               seen = s;
                                               // The row is copied while the callback runs, so the
                                               // test does not rely on how long the pointer stays
                                               // valid; afterwards the pointer is only checked for
                                               // null.
                                               if (s) copy = *s;
                                               return false;
                                           }),
              StoreStatus::Refused);
    ASSERT_TRUE(seen);
    EXPECT_EQ(copy.record.level, 3);
    // No such fighter is stored, so the callback must get null and thereby refuse. Were it handed
    // a row, it would accept and the status would be Ok.
    EXPECT_EQ(this->store->writeOwnFighter("owner-a", this->fighter("Bryn Halloway", 1), 5000,
                                           [](const StoredFighter* s) { return s != nullptr; }),
              StoreStatus::Refused);
    StoredFighter f;
    ASSERT_EQ(this->store->fighter("owner-a", "Arden Vale", f), StoreStatus::Ok);
    EXPECT_EQ(f.record.level, 3);
    EXPECT_EQ(f.activeAt, 1000);
    EXPECT_EQ(this->store->fighter("owner-a", "Bryn Halloway", f), StoreStatus::NotFound);
}

TYPED_TEST(RegistryStoreTest, ListsOthersByClosestLevelThenRecentActivity) {
    // The caller's latest fighter is level 10 (its older one is level 1).
    this->put("me", this->fighter("Old", 1), 100);
    // Main is the caller's most recently active fighter (200 against 100), so its level 10 is the
    // one the others are measured from.
    this->put("me", this->fighter("Main", 10), 200);
    this->put("a", this->fighter("A12", 12), 300);
    this->put("b", this->fighter("B9", 9), 400);
    this->put("c", this->fighter("C9", 9), 500);
    this->put("d", this->fighter("D10", 10), 150);
    this->put("e", this->fighter("E30", 30), 900);
    this->put("f", this->fighter("F1", 1), 950);
    std::vector<StoredFighter> rows;
    ASSERT_EQ(this->store->listOpponents("me", 50, rows), StoreStatus::Ok);
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(r.record.fighterName);
    // Distances from level 10 are D10 0, C9 and B9 1, A12 2, F1 9, E30 20. C9 precedes B9 because
    // 500 is later than 400; F1 and E30 are the most recent of all yet come last, so level
    // outranks activity.
    EXPECT_EQ(names, (std::vector<std::string>{"D10", "C9", "B9", "A12", "F1", "E30"}));

    ASSERT_EQ(this->store->listOpponents("me", 3, rows), StoreStatus::Ok);
    // The vector still held six rows, so this also shows that the call replaces its contents
    // instead of appending.
    EXPECT_EQ(rows.size(), 3u);
    // Someone without fighters is matched against level 1.
    ASSERT_EQ(this->store->listOpponents("newcomer", 2, rows), StoreStatus::Ok);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].record.fighterName, "F1");
    // Old belongs to "me" and is listed now that someone else asks. Both rows are level 1, so
    // activity decides: 950 before 100.
    EXPECT_EQ(rows[1].record.fighterName, "Old");
}

TYPED_TEST(RegistryStoreTest, ListCapsAtTheLimitOverManyLevels) {
    // 120 owners over 40 levels give three fighters per level; o0, o40 and o80 share level 1.
    for (int i = 0; i < 120; ++i) this->put(numbered("o", i), this->fighter("F", 1 + i % 40, i % 14), 1000 + i);
    std::vector<StoredFighter> rows;
    ASSERT_EQ(this->store->listOpponents("o0", 50, rows), StoreStatus::Ok);
    ASSERT_EQ(rows.size(), 50u);
    for (auto& r : rows) EXPECT_NE(r.owner, "o0");
    // Nobody is below the caller's level 1, so closest first is the same as lowest first.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].record.level, rows[i].record.level);
    // Level 1 gives 2 rows and levels 2 to 16 give 45, which makes 47; the last 3 of the 50 come
    // from level 17.
    EXPECT_EQ(rows.back().record.level, 17);  // o0 plays level 1: 3 rows per level, minus its own
}

TYPED_TEST(RegistryStoreTest, OneReportPerOfferAndEarlierOffersUsedUp) {
    this->put("owner", this->fighter("Arden Vale", 5), 1000);
    std::int64_t id = this->idOf("owner", "Arden Vale");
    FighterRecord step = this->fighter("Arden Vale", 6);
    step.win = 1;
    auto report = [&](const std::string& reporter, std::int64_t offeredAt, std::int64_t now) {
        return this->store->writeReportedResult(reporter, id, offeredAt, step, now, [](const StoredFighter&) { return true; });
    };
    EXPECT_EQ(report("r1", 5000, 20000), StoreStatus::Ok);
    EXPECT_EQ(report("r1", 5000, 21000), StoreStatus::Refused);   // the same offer again
    EXPECT_EQ(report("r1", 15000, 22000), StoreStatus::Refused);  // an offer made before that report
    EXPECT_EQ(report("r2", 5000, 23000), StoreStatus::Ok);        // another reporter
    // Only the accepted report at 20000 counts as the mark for r1. The refused ones at 21000 and
    // 22000 did not move it, or an offer made at 20001 would be refused too.
    EXPECT_EQ(report("r1", 20001, 40000), StoreStatus::Ok);       // a later list, a later match
    EXPECT_EQ(this->store->writeReportedResult("r1", id + 1000, 50000, step, 60000, [](const StoredFighter&) { return true; }),
              StoreStatus::NotFound);

    // A report moves the shown record only; the owner's own copy and
    // activity stay as it uploaded them.
    StoredFighter f;
    ASSERT_EQ(this->store->fighterById(id, f), StoreStatus::Ok);
    EXPECT_EQ(f.record.level, 6);
    // Three reports were accepted, yet wins stay at 1: the record passed in holds resulting
    // totals, not amounts to add.
    EXPECT_EQ(f.record.win, 1);
    EXPECT_EQ(f.own.level, 5);
    EXPECT_EQ(f.activeAt, 1000);
}

TYPED_TEST(RegistryStoreTest, AnOwnUploadKeepsResultsReportedMeanwhile) {
    FighterRecord r = this->fighter("Arden Vale", 5);
    r.win = 3;
    r.loss = 2;
    this->put("owner", r, 1000);
    std::int64_t id = this->idOf("owner", "Arden Vale");
    FighterRecord beaten = r;
    beaten.level = 4;
    beaten.loss = 3;
    ASSERT_EQ(this->store->writeReportedResult("r", id, 2000, beaten, 20000, [](const StoredFighter&) { return true; }), StoreStatus::Ok);
    FighterRecord won = r;  // the owner started from 3-2 and won
    won.level = 6;
    won.win = 4;
    this->put("owner", won, 30000);
    StoredFighter f;
    ASSERT_EQ(this->store->fighter("owner", "Arden Vale", f), StoreStatus::Ok);
    EXPECT_EQ(f.record.win, 4);
    // The owner's upload went from 3-2 to 4-2, a gain of one win and no loss. Applied to the shown
    // 3-3 that gives 4-3, so the reported loss is kept.
    EXPECT_EQ(f.record.loss, 3);
    // The level is the uploaded 6; adding the owner's gain of one to the reported 4 would give 5.
    EXPECT_EQ(f.record.level, 6);
    EXPECT_EQ(f.own.loss, 2);
}

TYPED_TEST(RegistryStoreTest, RacingReportsOfOneMatchCountOnce) {
    this->put("owner", this->fighter("Arden Vale", 5), 1000);
    std::int64_t id = this->idOf("owner", "Arden Vale");
    std::string why;
    std::vector<std::unique_ptr<RegistryStore>> others;
    for (int i = 0; i < 3; ++i) {
        // Separate stores stand for separate service processes.
        auto s = this->backend.open(why);
        ASSERT_TRUE(s) << why;
        others.push_back(std::move(s));
    }
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Threads 0 to 2 each use a store of their own and the other five share one, so the
            // race runs both between stores and inside a single store.
            RegistryStore& s = t < 3 ? *others[t] : *this->store;
            FighterRecord step = this->fighter("Arden Vale", 6);
            step.win = 1;
            // Reporter and offer are the same in all eight threads, and every report time is later
            // than 5000, so whichever lands first uses up the offer for the rest.
            if (s.writeReportedResult("r", id, 5000, step, 20000 + t, [](const StoredFighter&) { return true; }) == StoreStatus::Ok)
                ++accepted;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 1);
}

TYPED_TEST(RegistryStoreTest, SecretAndSeedingHappenOnce) {
    auto first = this->store->secret("a1");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "a1");
    // The argument is only a candidate: the first one stored wins, and later callers get that one
    // back.
    EXPECT_EQ(*this->store->secret("b2"), "a1");
    std::vector<FighterRecord> house{this->fighter("Arden Vale", 3), this->fighter("Bryn Halloway", 8, 1)};
    ASSERT_TRUE(this->store->seedOnce("house", house, 100));
    // Seeding again still returns true although it adds nothing; the row count below is what shows
    // that Extra was left out.
    ASSERT_TRUE(this->store->seedOnce("house", {this->fighter("Extra", 1)}, 200));
    this->reopen();
    EXPECT_EQ(*this->store->secret("c3"), "a1");
    ASSERT_TRUE(this->store->seedOnce("house", {this->fighter("Extra", 1)}, 300));
    std::vector<StoredFighter> rows;
    ASSERT_EQ(this->store->listOpponents("someone", 50, rows), StoreStatus::Ok);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].record.fighterName, "Arden Vale");
}

TYPED_TEST(RegistryStoreTest, TextIsStoredAsGivenNotAsSql) {
    FighterRecord r = this->fighter("Robert'); DROP TABLE fighters;--", 2);
    r.alias = "Zoë \"⚔\" 龍";
    // Pasted into a query, this owner would close the string and add a condition that always
    // holds; the fighter's name would likewise end its statement and start another.
    this->put("o' OR '1'='1", r, 1000);
    StoredFighter f;
    ASSERT_EQ(this->store->fighter("o' OR '1'='1", r.fighterName, f), StoreStatus::Ok);
    EXPECT_EQ(f.record.alias, r.alias);
    EXPECT_EQ(f.owner, "o' OR '1'='1");
    std::vector<StoredFighter> rows;
    ASSERT_EQ(this->store->listOpponents("x", 50, rows), StoreStatus::Ok);
    EXPECT_EQ(rows.size(), 1u);
}

}  // namespace
}  // namespace vk::registry::test

namespace vk::registry::test {
namespace {

// With readers always overlapping, SQLite's own checkpoint never starts the
// log over; the store's checkpointer must keep it near its hard size.
TEST(SqliteStoreLog, StaysBoundedUnderUploadsWithOverlappingLists) {
    // Declared before the store, so it is destroyed after it.
    TempDir dir;
    SqliteOptions o;
    // Limits this small let a thousand uploads push the log past them.
    o.walSoftBytes = 64 * 1024;
    o.walHardBytes = 256 * 1024;
    o.checkpointPeriodMs = 5;
    std::string why;
    auto store = SqliteStore::open(dir.file("r.db"), nullptr, why, o);
    ASSERT_TRUE(store) << why;
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> largest{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            std::vector<StoredFighter> rows;
            while (!done) {
                store->listOpponents("reader", 50, rows);
                largest = std::max<std::uint64_t>(largest, store->walBytes());
            }
        });
    FighterRecord f;
    f.alias = std::string(24, 'a');
    for (int i = 0; i < 1000; ++i) {
        // The name repeats every 500 uploads and the owner every 97, so a pair would recur only
        // after 48500: each of the 1000 uploads adds a new row.
        f.fighterName = numbered("Fighter ", i % 500);
        f.level = 1 + i % 40;
        ASSERT_EQ(store->writeOwnFighter(numbered("owner", i % 97), f, i, [](const StoredFighter*) { return true; }),
                  StoreStatus::Ok);
        largest = std::max<std::uint64_t>(largest, store->walBytes());
    }
    // Must come before the joins, since the readers loop until they see it.
    done = true;
    for (auto& t : readers) t.join();
    // Without this lower bound, the upper one would also pass on a log that hardly grew.
    EXPECT_GT(largest.load(), o.walSoftBytes);  // the load did push the log past its soft size
    // One transaction's pages may land past the hard size before the next
    // writer truncates.
    EXPECT_LT(largest.load(), o.walHardBytes + 64 * 1024);
}

}  // namespace
}  // namespace vk::registry::test
