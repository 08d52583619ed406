// A whole headless fight: demo pad against the brain, round after round,
// until a fighter takes the fight; the same seed gives the same fight.
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/options.h"

#include "flow/exhibition_walk.h"
#include "match/demo_pad.h"
#include "match/exhibition_driver.h"
#include "platform/input.h"
#include "match_fixture.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

struct Fight {
    std::vector<std::string> lines;
    std::string summary;
    int winner = 0;
    int rounds = 0;
    bool finished = false;
};

Fight play(uint64_t seed, int p1, int p2, int rounds) {
    EngineConfig cfg = testConfig();
    cfg.seed = seed;
    Engine engine(cfg);
    Fight f;
    ExhibitionDriver* d =
        setUpExhibition(engine, {p1, p2, 4, rounds}, [&](const std::string& l) { f.lines.push_back(l); });
    if (!d) return f;
    for (int i = 0; i < 60 * 60 * 30 && !d->finished(); ++i) engine.frame(1.f / 60.f);
    f.finished = d->finished();
    f.summary = d->summary();
    f.winner = d->winner();
    f.rounds = d->roundsPlayed();
    return f;
}

bool any(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(Exhibition, WholeFightEndsWithAWinnerAndRepeatsForTheSameSeed) {
    const Fight a = play(7, 0, 3, 2);
    ASSERT_TRUE(a.finished) << a.summary;
    EXPECT_NE(a.winner, 0) << a.summary;
    EXPECT_GE(a.rounds, 2);
    // Through the menus like a player: the play style, the ladder, the fighter, the fight.
    EXPECT_TRUE(any(a.lines, "Menu: Arcade")) << a.summary;
    EXPECT_TRUE(any(a.lines, "Menu: Insane")) << a.summary;
    EXPECT_TRUE(any(a.lines, "Menu: FIGHT!")) << a.summary;
    EXPECT_TRUE(any(a.lines, "Round 1: ")) << a.summary;
    EXPECT_TRUE(any(a.lines, "Round 1: Arden (P1) vs Dahlia (P2)")) << a.summary;
    EXPECT_TRUE(any(a.lines, " (P1) vs ")) << a.summary;
    EXPECT_TRUE(any(a.lines, "Winner: "));
    EXPECT_TRUE(any(a.lines, "knock-out") || any(a.lines, "time up")) << a.summary;
    const Fight b = play(7, 0, 3, 2);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.summary, b.summary);
}

TEST(Exhibition, BadFighterIndexIsRefused) {
    EngineConfig cfg = testConfig();
    Engine engine(cfg);
    EXPECT_EQ(setUpExhibition(engine, {0, 20, 2, 2}, nullptr), nullptr);
    EXPECT_TRUE(engine.log().contains("exhibition"));
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

TEST_F(MatchTest, DemoPadPressesOnlyItsFightersAxesAndLetsGo) {
    GameObject* o = engine.scene().createObject("Pad");
    auto* pad = o->addComponent<DemoPad>();
    startRound(0, 1);
    // Close enough for the pad's strikes and combos.
    f1().gameObject()->localPosition.z = 3.f;
    f2().gameObject()->localPosition.z = 3.f;
    std::set<std::string> pressed;
    const char* names[] = {"Horizontal", "Vertical", "HighPunch", "LowPunch", "LowKick", "HighKick", "Power"};
    for (int i = 0; i < 60 * 20; ++i) {
        step();
        for (const char* n : names) {
            if (engine.input().virtualAxis(n) != 0.f) pressed.insert(n);
            EXPECT_EQ(engine.input().virtualAxis(std::string(n) + "2"), 0.f);
        }
    }
    EXPECT_GE(pressed.size(), 5u);
    EXPECT_FALSE(pad->plan().empty());
    o->setActive(false);
    for (const char* n : names) EXPECT_EQ(engine.input().virtualAxis(n), 0.f) << n;
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

// The executable's run: what it prints depends on the seed alone, not on
// what an earlier run left in the user's store.
std::string runApp(const std::vector<std::string>& args) {
    auto parsed = app::parseOptions(args);
    EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
    if (!parsed.options) return {};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int rc = app::runExhibition(*parsed.options);
    ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    return out;
}

TEST(ExhibitionApp, SameSeedSameFightLineForLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("vk_exhibition_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);  // a store left by an earlier process of the same id starts the first run
    const std::vector<std::string> args = {"--headless", "--exhibition", "--seed", "21", "--p1", "2", "--p2", "5",
                                           "--difficulty", "4", "--rounds", "1", "--data-dir", dir.string()};
    const std::string a = runApp(args);
    const std::string b = runApp(args);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("Exhibition: seed 21"), std::string::npos) << a;
    EXPECT_NE(a.find("Round 1: "), std::string::npos) << a;
    EXPECT_NE(a.find("Summary: "), std::string::npos) << a;
    EXPECT_EQ(a.back(), '\n');
    const auto last = a.substr(a.rfind('\n', a.size() - 2) + 1);
    EXPECT_EQ(last.rfind("Summary: ", 0), 0u) << "ends with the summary line";
}

TEST(ExhibitionApp, RefusedWithoutHeadless) {
    auto parsed = app::parseOptions({"--exhibition"});
    ASSERT_TRUE(parsed.options.has_value());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::runExhibition(*parsed.options), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace vk::test
