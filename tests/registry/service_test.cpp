// The four requests end to end on the service (no HTTP), against both
// backends: what the client relies on, the offers that stand in for device
// identifiers, the match results that may move another player's record, and
// that every refused request leaves the store as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "registry_fixture.h"

namespace vk::registry::test {
namespace {

// Two distinct players: kMe is mostly the caller and kRival the other side. Both strings are also
// searched for in replies and log lines, where they must not turn up.
constexpr const char* kMe = "3f2a9c1e-77aa-4d2e-9b1c-0a1b2c3d4e5f";
constexpr const char* kRival = "9b1c0a1b-2c3d-4e5f-3f2a-9c1e77aa4d2e";

// The base class depends on the backend type, so test bodies have to reach its members through
// this->.
template <class B>
class RegistryServiceTest : public ::testing::Test {
protected:
    // A backend that cannot run, such as PostgreSQL without its binaries, skips the test instead
    // of failing it. The service gets a clock function that shares its counter with the fixture's
    // clock, so advance() moves the service's time too.
    void SetUp() override {
        std::string why;
        store = backend.open(why);
        if (!store) GTEST_SKIP() << why;
        ServiceConfig config;
        config.clock = clock.fn();
        config.perAddress = {};
        config.perDevice = {};
        // Collected so that a test can search everything the service logged for device
        // identifiers.
        config.log = [this](const std::string& s) { logged += s + "\n"; };
        service = RegistryService::create(*store, config, why);
        ASSERT_TRUE(service) << why;
        // One house fighter, level 3.
        ASSERT_TRUE(service->seed({fighter("Dojo Keeper", "Corvin Ash", 2, 12, 3, 0.9, 3, 4, 2)}));
    }
    // Straight into the service with one fixed address; the per-address check, admit(), is a
    // separate call and is not made here.
    Reply call(std::string_view path, const std::string& body) { return service->handle(path, body, "127.0.0.1"); }
    // A list is more than a read for the tests: its player_name values are offers sealed for this
    // device at the current clock time, and a later result upload needs one of them.
    nlohmann::json list(const std::string& device) {
        Reply r = call(kListPath, form({{"name", device}}));
        EXPECT_EQ(r.status, 200);
        return nlohmann::json::parse(r.body)["Items"];
    }
    // In this request "name" carries the device and "fighter" the fighter's name. A fighter not
    // yet uploaded gives an empty array with status 200, not a refusal.
    nlohmann::json ownRecord(const std::string& device, const std::string& name) {
        Reply r = call(kOwnRecordPath, form({{"name", device}, {"fighter", name}}));
        EXPECT_EQ(r.status, 200);
        return nlohmann::json::parse(r.body)["Items"];
    }
    // Everything a list shows, to compare before and after a refusal.
    std::string snapshot() {
        // Reads the store directly, so the service's list cache cannot hide a write. Stored owners
        // are hashes, so "nobody" matches none of them and no row is left out for its owner. The
        // limit of 100 lies above the number of rows that the tests here create.
        std::vector<StoredFighter> rows;
        EXPECT_EQ(store->listOpponents("nobody", 100, rows), StoreStatus::Ok);
        std::string s;
        for (auto& f : rows)
            s += f.owner + "|" + f.record.alias + "|" + f.record.fighterName + "|" + std::to_string(f.record.power) + "|" +
                 std::to_string(f.record.strength) + "|" + speedText(f.record.speed) + "|" + std::to_string(f.record.level) +
                 "|" + std::to_string(f.record.win) + "|" + std::to_string(f.record.loss) + "|" +
                 std::to_string(f.record.powerCount) + "|" + std::to_string(f.own.level) + "|" + std::to_string(f.activeAt) + "\n";
        return s;
    }
    // The service is destroyed before the store it works on, and the store before the backend,
    // which for SQLite owns the folder with the database file. Keep that order.
    B backend;
    ManualClock clock;
    std::unique_ptr<RegistryStore> store;
    std::unique_ptr<RegistryService> service;
    std::string logged;
};
// Instantiates the tests below once for each backend, with the backend's kName in the test name.
TYPED_TEST_SUITE(RegistryServiceTest, Backends, BackendNames);

TYPED_TEST(RegistryServiceTest, RegisterUploadAndReadBackTheOwnRecord) {
    EXPECT_EQ(this->call(kRegisterPath, form({{"name", kMe}, {"alias", "Bob"}, {"level", "0"}})).body, "1");
    EXPECT_EQ(this->ownRecord(kMe, "Arden Vale").dump(), "[]");  // nothing yet: no "name" in the reply

    // A fighter that never fought: strength 0 and power count 1 beside the starting values of
    // power 4, speed 1.0 and level 1.
    FighterRecord first = fighter("Bob", "Arden Vale", 0, 4, 0, 1.0, 1, 0, 0, 1);
    Reply up = this->call(kUploadPath, ownUpload(kMe, first));
    EXPECT_EQ(up.status, 200);
    EXPECT_EQ(up.body, "1");
    auto items = this->ownRecord(kMe, "Arden Vale");
    ASSERT_EQ(items.size(), 1u);
    auto& rec = items[0];
    // The spellings are part of the reply format and are not uniform, fighter_name beside
    // fighternumber, so they are checked one by one as the reply has them.
    for (const char* member : {"alias", "player_name", "fighter_name", "power", "strength", "speed", "level", "fighternumber",
                               "powercount", "win", "loss"})
        EXPECT_TRUE(rec.contains(member)) << member;
    EXPECT_EQ(rec["alias"], "Bob");
    EXPECT_EQ(rec["fighter_name"], "Arden Vale");
    EXPECT_EQ(rec["strength"], 0);
    EXPECT_EQ(rec["powercount"], 1);
    EXPECT_EQ(rec["player_name"], "");  // the device identifier never goes back out
}

TYPED_TEST(RegistryServiceTest, UnregisteredDevicesMayStillPlayOnline) {
    FighterRecord r = fighter("Unknown", "Arden Vale", 0, 4, 0, 1.0, 1, 0, 0, 1);
    EXPECT_EQ(this->call(kUploadPath, ownUpload(kMe, r)).body, "1");
    // The house fighter and the one just uploaded: a device that never sent a registration is
    // still listed to others.
    EXPECT_EQ(this->list(kRival).size(), 2u);
}

TYPED_TEST(RegistryServiceTest, TheListOffersOthersUnderOffersNeverDeviceIdentifiers) {
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kMe, fighter("Bob", "Arden Vale", 0, 4, 1, 1.0, 1, 0, 0))).body, "1");
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kRival, fighter("Eve", "Nyx Umbral", 13, 4, 1, 1.0, 1, 0, 0))).body, "1");
    Reply r = this->call(kListPath, form({{"name", kMe}}));
    EXPECT_EQ(r.body.find(kMe), std::string::npos);
    EXPECT_EQ(r.body.find(kRival), std::string::npos);
    auto items = nlohmann::json::parse(r.body)["Items"];
    // Eve and the house fighter; the caller's own Arden Vale is the third stored record and must
    // be missing.
    ASSERT_EQ(items.size(), 2u);
    for (auto& i : items) {
        EXPECT_NE(i["fighter_name"], "Arden Vale");  // never the caller's own
        EXPECT_TRUE(RegistryKeys::looksLikeOffer(i["player_name"].get<std::string>()));
    }
    EXPECT_EQ(items[0]["alias"], "Eve");  // level 1 like the caller's, before the house's level 3
}

TYPED_TEST(RegistryServiceTest, AMatchResultMovesTheOpponentRecordOnce) {
    // Nothing but the seeded house fighter is stored. A loss moves its record one step: power 12
    // to 8, strength 3 to 2, speed 0.9 to 0.95, level 3 to 2 and losses 2 to 3, with the wins left
    // at 4.
    auto items = this->list(kMe);
    ASSERT_EQ(items.size(), 1u);
    std::string offer = items[0]["player_name"];
    // The player beat the house fighter (level 3, 12/3/0.9, 4-2): the
    // client steps the record down and sends it back under the offer.
    FighterRecord beaten = fighter("Dojo Keeper", "Corvin Ash", 2, 8, 2, 0.95, 2, 4, 3, 1);
    // An offer used too soon is refused, so a minute has to pass between the list and the result.
    this->clock.advance(60'000);
    Reply r = this->call(kUploadPath, opponentUpload(offer, beaten));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "1");
    this->clock.advance(1'000);
    auto after = this->list(kMe);
    EXPECT_EQ(after[0]["level"], 2);
    EXPECT_EQ(after[0]["loss"], 3);
    EXPECT_EQ(after[0]["powercount"], 1);
    // The same match cannot be counted twice.
    std::string snap = this->snapshot();
    // Refused with 403, and the snapshot must stay the same: one offer moves the record once,
    // however often the report is sent.
    EXPECT_EQ(this->call(kUploadPath, opponentUpload(offer, beaten)).status, 403);
    EXPECT_EQ(this->snapshot(), snap);
    // The newer offer is another match: it counts once a match's time has passed.
    FighterRecord again = fighter("Dojo Keeper", "Corvin Ash", 2, 4, 1, 1.0, 1, 4, 4, 1);
    // The next step down, to power 4, strength 1, speed 1.0, level 1 and 4 losses, is correct, but
    // its offer was made at this very clock time. The same body passes a minute later, so a
    // refusal for being early does not use the offer up.
    EXPECT_EQ(this->call(kUploadPath, opponentUpload(after[0]["player_name"], again)).status, 403);
    this->clock.advance(60'000);
    EXPECT_EQ(this->call(kUploadPath, opponentUpload(after[0]["player_name"], again)).body, "1");
    EXPECT_NE(snap, this->snapshot());
}

TYPED_TEST(RegistryServiceTest, ForgedAndOutOfRangeRequestsChangeNothing) {
    // With no stored record, an upload is measured against the game's starting values, and level
    // 10 with nine wins is far more than one result away from them.
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kRival, fighter("Eve", "Nyx Umbral", 13, 40, 10, 0.5, 10, 9, 0))).status, 403);
    // Eve's honest history: a fresh fighter that climbed one step at a time.
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kRival, fighter("Eve", "Nyx Umbral", 13, 4, 1, 1.0, 1, 0, 0))).body, "1");
    // One win from the start: power 4 to 8, strength 1 to 2, speed 1.0 to 0.95, level 1 to 2.
    // Bob's upload below makes the same step as his first, which is allowed too.
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kRival, fighter("Eve", "Nyx Umbral", 13, 8, 2, 0.95, 2, 1, 0))).body, "1");
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kMe, fighter("Bob", "Arden Vale", 0, 8, 2, 0.95, 2, 1, 0))).body, "1");
    auto items = this->list(kMe);
    std::string eveOffer, houseOffer;
    // The conditional picks which of the two strings is assigned to, so each offer lands in its
    // own variable whatever order the list has.
    for (auto& i : items) (i["alias"] == "Eve" ? eveOffer : houseOffer) = i["player_name"];
    ASSERT_FALSE(eveOffer.empty());
    // Makes the genuine offers old enough to count. Without it, the reports below could be refused
    // for their age instead of for what is wrong with them.
    this->clock.advance(60'000);

    RegistryKeys strange(RegistryKeys::freshSecret());
    // Well formed and a minute old, but sealed under a different secret, so neither its shape nor
    // its age gives a reason to refuse it.
    std::string forgedOffer = strange.makeOffer(std::string(32, 'a'), 1, this->clock.ms->load() - 60'000);
    std::string tampered = eveOffer;
    // Swapping in 'B' where the character is already 'A' guarantees that the token really changes.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    const FighterRecord eveLost = fighter("Eve", "Nyx Umbral", 13, 4, 1, 1.0, 1, 1, 1);
    // Bob's record as stored. Sending it unchanged would be accepted, so in each variant below the
    // one altered field is the reason for the refusal.
    const FighterRecord bobNow = fighter("Bob", "Arden Vale", 0, 8, 2, 0.95, 2, 1, 0);
    FighterRecord bobLevel9 = bobNow;
    bobLevel9.level = 9;
    FighterRecord bobIndex = bobNow;
    bobIndex.fighterNumber = 14;
    FighterRecord bobWinsBack = bobNow;
    bobWinsBack.win = 0;
    FighterRecord longAlias = bobNow;
    longAlias.alias = std::string(25, 'x');
    FighterRecord eveZeroed = eveLost;
    eveZeroed.power = 0;
    FighterRecord eveRenamed = eveLost;
    eveRenamed.alias = "Loser";
    const std::string snap = this->snapshot();

    // The statuses follow one rule: 400 for a request that cannot be read or has a malformed
    // field, 403 for a readable one that the stored records or the offer do not permit. A new case
    // should keep to it.
    struct Case {
        const char* what;
        std::string_view path;
        std::string body;
        int status;
    } cases[] = {
        {"own upload, level jump", kUploadPath, ownUpload(kMe, bobLevel9), 403},
        {"own upload, fighter index out of the roster", kUploadPath, ownUpload(kMe, bobIndex), 403},
        {"own upload, wins wound back", kUploadPath, ownUpload(kMe, bobWinsBack), 403},
        {"own upload, alias too long", kUploadPath, ownUpload(kMe, longAlias), 400},
        {"own upload, speed not a number", kUploadPath,
         form({{"alias", "Bob"}, {"name", kMe}, {"fighter", "Arden Vale"}, {"power", "8"}, {"strength", "2"}, {"speed", "fast"},
               {"level", "2"}, {"powercount", "0"}, {"fighternumber", "0"}, {"win", "1"}, {"loss", "0"}}),
         400},
        {"own upload, field missing", kUploadPath, form({{"alias", "Bob"}, {"name", kMe}, {"fighter", "Arden Vale"}}), 400},
        {"registration under an offer-shaped name", kRegisterPath, form({{"name", eveOffer}, {"alias", "Mallory"}}), 400},
        {"result under a forged offer", kUploadPath, opponentUpload(forgedOffer, eveLost), 403},
        {"result under a tampered offer", kUploadPath, opponentUpload(tampered, eveLost), 403},
        {"result zeroing power", kUploadPath, opponentUpload(eveOffer, eveZeroed), 403},
        {"result renaming the player", kUploadPath, opponentUpload(eveOffer, eveRenamed), 403},
        {"result for another fighter than offered", kUploadPath,
         opponentUpload(eveOffer, fighter("Dojo Keeper", "Corvin Ash", 2, 8, 2, 0.95, 2, 4, 3)), 403},
        {"registration without alias", kRegisterPath, form({{"name", kMe}}), 400},
        {"registration with a control character", kRegisterPath, form({{"name", kMe}, {"alias", "a\nb"}}), 400},
        {"malformed form", kUploadPath, "alias=%zz&name=" + std::string(kMe), 400},
        {"list without a device", kListPath, form({{"fighter", "x"}}), 400},
    };
    // The snapshot is compared after each case rather than once at the end, so a failure names the
    // request that changed something.
    for (auto& c : cases) {
        Reply r = this->call(c.path, c.body);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.body.find('1'), std::string::npos) << c.what;
        EXPECT_EQ(r.body.find("name"), std::string::npos) << c.what;
        EXPECT_EQ(this->snapshot(), snap) << c.what;
    }
    // The genuine report still goes through afterwards.
    EXPECT_EQ(this->call(kUploadPath, opponentUpload(eveOffer, eveLost)).body, "1");
    // This report used the same offer as several refused ones, so those refusals did not spend it.
    // The changed snapshot also shows that the comparison in the loop does notice a moved record.
    EXPECT_NE(this->snapshot(), snap);
    // And no log line gave away a device identifier.
    EXPECT_EQ(this->logged.find(kMe), std::string::npos);
    EXPECT_EQ(this->logged.find(kRival), std::string::npos);
}

TYPED_TEST(RegistryServiceTest, OffersCountOnlyAfterAMatchAndBeforeGoingStale) {
    std::string offer = this->list(kMe)[0]["player_name"];
    // The correct step for a loss, so age is the one thing that can be wrong with the two reports
    // below.
    FighterRecord beaten = fighter("Dojo Keeper", "Corvin Ash", 2, 8, 2, 0.95, 2, 4, 3);
    const std::string snap = this->snapshot();
    this->clock.advance(2'000);
    EXPECT_EQ(this->call(kUploadPath, opponentUpload(offer, beaten)).status, 403);  // sooner than any match
    // Added to the 2 seconds, this makes the offer just over three hours old. Other tests have
    // results accepted after one minute, so the accepted ages lie between these two.
    this->clock.advance(3 * 3600 * 1000);
    EXPECT_EQ(this->call(kUploadPath, opponentUpload(offer, beaten)).status, 403);  // long stale
    EXPECT_EQ(this->snapshot(), snap);

    // An own fighter is never offered to its owner, so no offer names it.
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kMe, fighter("Bob", "Arden Vale", 0, 4, 1, 1.0, 1, 0, 0))).body, "1");
    for (auto& i : this->list(kMe)) EXPECT_NE(i["alias"], "Bob");
}

TYPED_TEST(RegistryServiceTest, CachedListsStillLeaveOutTheCallersOwnAndSealEachOffer) {
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kMe, fighter("Bob", "Arden Vale", 0, 4, 1, 1.0, 1, 0, 0))).body, "1");
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kRival, fighter("Eve", "Nyx Umbral", 13, 4, 1, 1.0, 1, 0, 0))).body, "1");
    // Gives an empty string when the alias is not listed, which the checks below use to show that
    // a caller's own fighter is absent.
    auto offerOf = [](const nlohmann::json& items, const std::string& alias) {
        for (auto& i : items)
            if (i["alias"] == alias) return i["player_name"].get<std::string>();
        return std::string();
    };
    // Both aim at level 1: the second list is made from the first one's candidates.
    auto rivals = this->list(kRival);
    auto mine = this->list(kMe);
    // Eve and the house fighter. The candidates cached for the rival's list had to include Eve for
    // this, so the caller's own fighters are taken out per request, not before caching.
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(offerOf(mine, "Bob"), "");
    EXPECT_EQ(offerOf(rivals, "Eve"), "");
    EXPECT_NE(offerOf(mine, "Dojo Keeper"), offerOf(rivals, "Dojo Keeper"));  // sealed for who asks
    // 100 ms is well within the cache's second: the candidates may be reused, but the offer has to
    // be sealed anew with the later time.
    this->clock.advance(100);
    EXPECT_NE(offerOf(this->list(kMe), "Dojo Keeper"), offerOf(mine, "Dojo Keeper"));  // and when

    // This service's own write shows at once ...
    ASSERT_EQ(this->call(kUploadPath, ownUpload(kMe, fighter("Bob", "Arden Vale", 0, 8, 2, 0.95, 2, 1, 0))).body, "1");
    auto levelOf = [](const nlohmann::json& items, const std::string& alias) {
        for (auto& i : items)
            if (i["alias"] == alias) return i["level"].get<int>();
        return -1;
    };
    // The clock has not moved since the last list, so the cache cannot have expired; the upload
    // itself must have made the service drop or refresh it.
    EXPECT_EQ(levelOf(this->list(kRival), "Bob"), 2);
    // ... another service's on the same database within the cache's second.
    ServiceConfig config;
    // The second service shares the store and the clock but not the first one's cache, so the
    // first does not learn of its writes directly and has to wait for its cached candidates to run
    // out.
    config.clock = this->clock.fn();
    std::string why;
    auto other = RegistryService::create(*this->store, config, why);
    ASSERT_TRUE(other) << why;
    ASSERT_EQ(other->handle(kUploadPath, ownUpload(kMe, fighter("Bob", "Arden Vale", 0, 12, 3, 0.9, 3, 2, 0)), "127.0.0.1").body, "1");
    // A full second, the age at which cached candidates no longer count. Bob's third step, to
    // level 3, must then be visible through the first service.
    this->clock.advance(1'000);
    EXPECT_EQ(levelOf(this->list(kRival), "Bob"), 3);
}

TYPED_TEST(RegistryServiceTest, AListIsFullEvenWhenTheCallerOwnsMostCandidates) {
    ServiceConfig config;
    config.clock = this->clock.fn();
    // Three places for four fighters of the rival: the list can be filled without any of the
    // caller's own, and without the house fighter, whose level 3 is further from the caller's
    // level 1.
    config.listLimit = 3;
    std::string why;
    auto short3 = RegistryService::create(*this->store, config, why);
    ASSERT_TRUE(short3) << why;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(short3->handle(kUploadPath, ownUpload(kRival, fighter("Eve", numbered("Eve ", i), 13, 4, 1, 1.0, 1, 0, 0)), "::1").body, "1");
    // More of the caller's own, all newer, than the candidates kept beyond the list.
    for (int i = 0; i < 24; ++i) {
        // Each upload gets a later time than the one before, and the changing fighter name makes
        // it a new record instead of a step on the previous one.
        this->clock.advance(1);
        ASSERT_EQ(short3->handle(kUploadPath, ownUpload(kMe, fighter("Bob", numbered("Bob ", i), 0, 4, 1, 1.0, 1, 0, 0)), "::1").body, "1");
    }
    short3->handle(kListPath, form({{"name", kRival}}), "::1");  // fills the cache for level 1
    // The same level as the request before, so the cached candidates apply, but leaving out the
    // caller's own can leave too few of them. The service must then still find three others
    // instead of returning a short list.
    Reply r = short3->handle(kListPath, form({{"name", kMe}}), "::1");
    auto items = nlohmann::json::parse(r.body)["Items"];
    ASSERT_EQ(items.size(), 3u);
    for (auto& i : items) EXPECT_EQ(i["alias"], "Eve");
}

TYPED_TEST(RegistryServiceTest, RateLimitsRefuseWithTooManyRequests) {
    ServiceConfig config;
    config.clock = this->clock.fn();
    // Three requests per device and five per address, each within 60,000 ms. The smaller device
    // limit lets the first part reach it on its own.
    config.perDevice = {3, 60'000};
    config.perAddress = {5, 60'000};
    std::string why;
    auto limited = RegistryService::create(*this->store, config, why);
    ASSERT_TRUE(limited) << why;
    const std::string body = form({{"name", kMe}});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limited->handle(kListPath, body, "127.0.0.2").status, 200);
    Reply r = limited->handle(kListPath, body, "127.0.0.2");
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.body.find('1'), std::string::npos);
    EXPECT_EQ(limited->handle(kListPath, form({{"name", kRival}}), "127.0.0.2").status, 200);  // other device
    this->clock.advance(1'000);  // a window, not a bucket: nothing comes back after a second
    EXPECT_EQ(limited->handle(kListPath, body, "127.0.0.2").status, 429);
    // 61 seconds after the first requests, so they have left the 60-second window and the device
    // may ask again.
    this->clock.advance(60'000);
    EXPECT_EQ(limited->handle(kListPath, body, "127.0.0.2").status, 200);

    // admit() counts by address alone. A false result lets the connection in and a true one
    // refuses it: five pass, the sixth does not, and another address starts from its own count.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(limited->admit("127.0.0.3"));
    EXPECT_TRUE(limited->admit("127.0.0.3"));
    EXPECT_FALSE(limited->admit("127.0.0.4"));
}

}  // namespace
}  // namespace vk::registry::test
