// The online result rules, badge levels, the speed text the registry gets,
// and the reading of record documents.
#include <gtest/gtest.h>

#include <limits>

#include "online/json_helper.h"
#include "online/online_player_data.h"
#include "online/online_progression.h"
#include "online/registry_address.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {
namespace {

// The cases sit on both sides of each band edge: 5/6, 15/16, 20/21 and 25/26. Levels below 0 share
// badge 0, which matters because an opponent's level can go negative, and badge 4 has no upper
// edge.
TEST(BadgeIndex, LevelBands) {
    const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {1, 0}, {5, 0},   {6, 1},  {15, 1},
                                         {16, 2}, {20, 2}, {21, 3}, {25, 3}, {26, 4}, {1000, 4}};
    for (auto [level, badge] : cases) EXPECT_EQ(badgeIndex(level), badge) << "level " << level;
}

// One match result: `before` goes into the rule under test and `after` is what must come out. The
// braces list power, strength, speed and level in that order.
struct ResultCase {
    const char* what;
    bool playerWon;
    FighterProgress before;
    FighterProgress after;
};

// Uses EXPECT rather than ASSERT, so one wrong case reports all its differing fields at once.
// Speed is compared with a tolerance because it is built from float steps of 0.05.
void expectProgress(const FighterProgress& got, const ResultCase& c) {
    EXPECT_EQ(got.power, c.after.power) << c.what;
    EXPECT_EQ(got.strength, c.after.strength) << c.what;
    EXPECT_NEAR(got.speed, c.after.speed, 1e-6) << c.what;
    EXPECT_EQ(got.level, c.after.level) << c.what;
}

// A win moves power by +4, strength by +1, speed by -0.05 and level by +1; a loss does the
// reverse. A step that would leave the range is dropped, not clamped: 78 + 4 = 82 exceeds 80, so
// power stays 78, while 76 + 4 = 80 is taken. Each field decides for itself, so the other three
// still move.
TEST(OnlineResult, OwnFighterStepsOnlyWithinRange) {
    const ResultCase cases[] = {
        {"win, mid values", true, {40, 10, 0.5f, 3}, {44, 11, 0.45f, 4}},
        {"win at power 78 keeps 78", true, {78, 1, 1.f, 1}, {78, 2, 0.95f, 2}},
        {"win at power 76 reaches 80", true, {76, 1, 1.f, 1}, {80, 2, 0.95f, 2}},
        {"win at the tops", true, {80, 20, 0.05f, 99}, {80, 20, 0.05f, 100}},
        {"win at speed 0.1 reaches 0.05", true, {0, 0, 0.1f, 1}, {4, 1, 0.05f, 2}},
        {"loss, mid values", false, {40, 10, 0.5f, 3}, {36, 9, 0.55f, 2}},
        {"loss at the bottoms", false, {0, 0, 1.f, 1}, {0, 0, 1.f, 1}},
        {"loss at power 4 reaches 0", false, {4, 1, 0.95f, 2}, {0, 0, 1.f, 1}},
        {"loss at power 2 keeps 2", false, {2, 20, 0.5f, 0}, {2, 19, 0.55f, 0}},
    };
    for (const ResultCase& c : cases) expectProgress(ownFighterAfterMatch(c.before, c.playerWon), c);
}

// `playerWon` is seen from the player's side, so true makes this record lose. Power, strength and
// speed keep the same ranges as the own fighter, but a loss at level 0 gives -1.
TEST(OnlineResult, OpponentRecordIsTheMirrorWithoutALevelFloor) {
    const ResultCase cases[] = {
        {"player won: opponent loses", true, {40, 10, 0.5f, 3}, {36, 9, 0.55f, 2}},
        {"opponent level 0 drops to -1", true, {0, 0, 1.f, 0}, {0, 0, 1.f, -1}},
        {"player lost: opponent gains", false, {78, 20, 0.05f, 5}, {78, 20, 0.05f, 6}},
    };
    for (const ResultCase& c : cases) expectProgress(opponentAfterMatch(c.before, c.playerWon), c);
}

// Nineteen steps of 0.05 span the whole way from 1 to 0.05. Rounding error adds up over them, so a
// range check without slack could refuse the last step or allow one too many.
TEST(OnlineResult, SpeedStepsReachBothEndsFromAnyStart) {
    // Nineteen wins from the slowest speed reach the fastest, nineteen losses
    // come back, despite float steps of 0.05.
    FighterProgress v;
    for (int i = 0; i < 19; ++i) v = ownFighterAfterMatch(v, true);
    EXPECT_NEAR(v.speed, 0.05f, 1e-5);
    // A twentieth win would bring the speed to 0, below the range, so it must change nothing.
    v = ownFighterAfterMatch(v, true);
    EXPECT_NEAR(v.speed, 0.05f, 1e-5);
    for (int i = 0; i < 19; ++i) v = ownFighterAfterMatch(v, false);
    EXPECT_NEAR(v.speed, 1.f, 1e-5);
    v = ownFighterAfterMatch(v, false);
    EXPECT_NEAR(v.speed, 1.f, 1e-5);
}

// The row is changed in place, so the second call starts from the first one's result: power goes
// 8, 4, 8 and level 0, -1, 0. The last argument replaces the stored main power count, 3 becoming
// 1, and is not added to it.
TEST(OnlineResult, OpponentRecordCountsTheMatchAndTakesTheMainPowers) {
    Engine e(EngineConfig{1, "data", false});
    auto* r = e.scene().createObject("Row")->addComponent<OnlinePlayerData>();
    r->power = 8;
    r->level = 0;
    r->win = 2;
    r->loss = 5;
    r->mainPowerCount = 3;
    applyOpponentResult(*r, /*playerWon=*/true, 1);
    EXPECT_EQ(r->power, 4);
    EXPECT_EQ(r->level, -1);
    EXPECT_EQ(badgeIndex(r->level), 0);
    EXPECT_EQ(r->loss, 6);
    EXPECT_EQ(r->win, 2);
    EXPECT_EQ(r->mainPowerCount, 1);
    applyOpponentResult(*r, /*playerWon=*/false, 0);
    EXPECT_EQ(r->power, 8);
    EXPECT_EQ(r->level, 0);
    EXPECT_EQ(r->win, 3);
    EXPECT_EQ(r->loss, 6);
    EXPECT_EQ(r->mainPowerCount, 0);
}

// Signed overflow is undefined in C++, so a step must be checked before it is added. Level has no
// upper limit in the rules, which leaves the int range itself as its bound.
TEST(OnlineResult, ExtremeRecordValuesDoNotOverflow) {
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    FighterProgress won = ownFighterAfterMatch({big, big, 1.f, big}, true);
    EXPECT_EQ(won.power, big);
    EXPECT_EQ(won.strength, big);
    EXPECT_EQ(won.level, big);
    // The opponent rule is used for the low end because its level has no floor that would stop the
    // step earlier.
    FighterProgress lost = opponentAfterMatch({small, small, 1.f, small}, true);
    EXPECT_EQ(lost.power, small);
    EXPECT_EQ(lost.strength, small);
    EXPECT_EQ(lost.level, small);
}

// 0.85f is really about 0.85000002, and seven significant digits hide that tail. 123456789.f needs
// more than seven digits, so it comes out rounded and with an exponent.
TEST(RegistryText, SpeedIsTheShortestTextOfAtMostSevenDigits) {
    const std::pair<float, const char*> cases[] = {
        {0.85f, "0.85"}, {1.f, "1"}, {0.05f, "0.05"}, {0.95f, "0.95"},
        {0.f, "0"},      {2.5f, "2.5"}, {1.f / 3.f, "0.3333333"}, {123456789.f, "1.234568e+08"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(registry::formatSpeed(v), text) << v;
}

// Slashes at the end of the address are dropped before joining, so "game//" still gives one.
// addressProblem returns an empty text for an accepted address and a description otherwise.
TEST(RegistryText, RequestAddressesJoinWithOneSlash) {
    EXPECT_EQ(registry::requestUrl("https://r.example", "VornakeltrixNewUser.php"),
              "https://r.example/VornakeltrixNewUser.php");
    EXPECT_EQ(registry::requestUrl("https://r.example/game//", "VornakeltrixListFighters.php"),
              "https://r.example/game/VornakeltrixListFighters.php");
    EXPECT_TRUE(registry::addressProblem("https://r.example/game").empty());
    EXPECT_FALSE(registry::addressProblem("https://r.example/?a=1").empty());
    EXPECT_FALSE(registry::addressProblem("http://r.example").empty());
}

// A member that is absent or null keeps its default, and unknown members are skipped, both inside
// a record and beside "Items".
TEST(RecordDocuments, MembersByNameWithDefaultsForMissingOnes) {
    std::string error;
    auto recs = JsonHelper::getJsonArray<FighterData>(
        R"({"Items":[{"alias":"A","player_name":"p","fighter_name":"F","power":4,"strength":1,"speed":1,
                      "level":3.0,"fighternumber":2,"powercount":1,"win":0,"loss":7,"unknown":[1,2]},
                     {"player_name":null,"speed":0.5}],
            "Count":2})",
        error);
    ASSERT_TRUE(recs) << error;
    ASSERT_EQ(recs->size(), 2u);
    const FighterData& a = (*recs)[0];
    EXPECT_EQ(a.alias, "A");
    EXPECT_EQ(a.player_name, "p");
    EXPECT_EQ(a.fighter_name, "F");
    EXPECT_EQ(a.power, 4);
    EXPECT_EQ(a.strength, 1);
    EXPECT_FLOAT_EQ(a.speed, 1.f);
    EXPECT_EQ(a.level, 3);  // a whole number written with a point
    EXPECT_EQ(a.fighternumber, 2);
    EXPECT_EQ(a.powercount, 1);
    EXPECT_EQ(a.loss, 7);
    const FighterData& b = (*recs)[1];
    EXPECT_EQ(b.player_name, "");
    EXPECT_EQ(b.alias, "");
    EXPECT_EQ(b.level, 0);
    EXPECT_FLOAT_EQ(b.speed, 0.5f);

    // Each document breaks one rule: no object at the root, "items" in the wrong case, a fraction
    // for a whole number, a text for a number, an empty text, a bare null, and an element that is
    // no object.
    for (const char* bad : {"[]", R"({"items":[]})", R"({"Items":[{"level":2.5}]})", R"({"Items":[{"speed":"1"}]})",
                            "", "null", R"({"Items":[1]})"}) {
        // Cleared so that a message left by the previous document cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(JsonHelper::getJsonArray<FighterData>(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace vk
