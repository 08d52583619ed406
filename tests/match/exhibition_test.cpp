// A whole headless fight: demo pad against the brain, round after round,
// until a fighter takes the fight; the same seed gives the same fight.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/options.h"
#include "fighter/fighter_template.h"

#include "flow/exhibition_walk.h"
#include "match/demo_pad.h"
#include "match/exhibition_driver.h"
#include "platform/input.h"
#include "match_fixture.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// Drives computer-played fights and checks what they report. One group builds an Engine and calls
// setUpExhibition, which returns a driver to poll while frames run, or null when the fight is
// refused. A second group goes through parseOptions and app::runExhibition and judges the exit
// code and the captured output. The pad test uses neither and steps a fixture round directly. The
// last group edits a private copy of the content before a set-up or run, so a broken file has to
// be in place before either call.
struct Fight {
    std::vector<std::string> lines;
    std::string summary;
    int winner = 0;
    int rounds = 0;
    bool finished = false;
};

// Each call builds its own Engine, so two calls share nothing but their arguments. A refused
// set-up returns the defaults: finished stays false and winner stays 0, which callers read as no
// result.
Fight play(uint64_t seed, int p1, int p2, int rounds) {
    EngineConfig cfg = testConfig();
    cfg.seed = seed;
    Engine engine(cfg);
    Fight f;
    ExhibitionDriver* d =
        setUpExhibition(engine, {p1, p2, 4, rounds}, [&](const std::string& l) { f.lines.push_back(l); });
    if (!d) return f;
    // The bound is 108000 frames, 30 minutes at 60 a second. A fight that never ends leaves the
    // loop with finished false instead of hanging the test.
    for (int i = 0; i < 60 * 60 * 30 && !d->finished(); ++i) engine.frame(1.f / 60.f);
    f.finished = d->finished();
    f.summary = d->summary();
    f.winner = d->winner();
    f.rounds = d->roundsPlayed();
    return f;
}

// Matches a fragment anywhere inside a line, so callers can leave out the parts that vary from
// fight to fight.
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
    // Either ending will do, because how a round closes depends on how the fight goes.
    EXPECT_TRUE(any(a.lines, "knock-out") || any(a.lines, "time up")) << a.summary;
    const Fight b = play(7, 0, 3, 2);
    // Comparing the whole list also catches a difference in order or in the number of lines, which
    // the fragment checks above would let through.
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.summary, b.summary);
}

TEST(Exhibition, BadFighterIndexIsRefused) {
    EngineConfig cfg = testConfig();
    Engine engine(cfg);
    // The second index, 20, is the bad one. Refusal shows twice, as a null driver and as a log
    // entry.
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
    // Each offset counts from the fighter's own end of the line, so 3 and 3 stand them at world z
    // -3 and +3, 6 apart.
    f2().gameObject()->localPosition.z = 3.f;
    std::set<std::string> pressed;
    const char* names[] = {"Horizontal", "Vertical", "HighPunch", "LowPunch", "LowKick", "HighKick", "Power"};
    for (int i = 0; i < 60 * 20; ++i) {
        step();
        for (const char* n : names) {
            if (engine.input().virtualAxis(n) != 0.f) pressed.insert(n);
            // The suffix 2 names the other player's axis. It is read after each step, since a
            // press lasting a single frame would be gone by the end of the loop.
            EXPECT_EQ(engine.input().virtualAxis(std::string(n) + "2"), 0.f);
        }
    }
    // Five of the seven axes are enough; the test does not require the pad to use every button.
    EXPECT_GE(pressed.size(), 5u);
    EXPECT_FALSE(pad->plan().empty());
    o->setActive(false);
    // No step runs after the object is switched off, so the axes have to be back at zero by the
    // time setActive returns.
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
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // above and this return keeps the missing options from being dereferenced.
    if (!parsed.options) return {};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int rc = app::runExhibition(*parsed.options);
    ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    // Checked only after both captures have ended, so a failure message reaches the console
    // instead of the captured text.
    EXPECT_EQ(rc, 0);
    return out;
}

TEST(ExhibitionApp, SameSeedSameFightLineForLine) {
    // The process id keeps test processes running at the same time out of each other's store.
    const auto dir = std::filesystem::temp_directory_path() / ("vk_exhibition_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);  // a store left by an earlier process of the same id starts the first run
    const std::vector<std::string> args = {"--headless", "--exhibition", "--seed", "21", "--p1", "2", "--p2", "5",
                                           "--difficulty", "4", "--rounds", "1", "--data-dir", dir.string()};
    const std::string a = runApp(args);
    // The store is not cleared between the runs, so this one starts with whatever the first left
    // there.
    const std::string b = runApp(args);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("Exhibition: seed 21"), std::string::npos) << a;
    EXPECT_NE(a.find("Round 1: "), std::string::npos) << a;
    EXPECT_NE(a.find("Summary: "), std::string::npos) << a;
    EXPECT_EQ(a.back(), '\n');
    // Searching from size - 2 steps over the closing newline. With "x\nSummary: y\n", 13
    // characters long, the search starts at 11, finds the newline at 1 and cuts from 2. If there
    // is only one line, npos + 1 wraps to 0 and the whole text is kept.
    const auto last = a.substr(a.rfind('\n', a.size() - 2) + 1);
    EXPECT_EQ(last.rfind("Summary: ", 0), 0u) << "ends with the summary line";
}

TEST(ExhibitionApp, RefusedWithoutHeadless) {
    auto parsed = app::parseOptions({"--exhibition"});
    ASSERT_TRUE(parsed.options.has_value());
    ::testing::internal::CaptureStderr();
    // Exit code 2 marks a wrong way of calling, apart from the 1 given when the content cannot
    // make a fight.
    EXPECT_EQ(app::runExhibition(*parsed.options), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// The exhibition run on a copy of the shipped content that a case breaks.
class BrokenContentRun : public ::testing::Test {
protected:
    BrokenContentRun() {
        // Process id and test name together give each test its own directory, even when several
        // run at once.
        root = fs::temp_directory_path() / ("vk_broken_content_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(std::string(VK_SOURCE_DIR) + "/data", root / "data", fs::copy_options::recursive);
        ::setenv("VORNAKELTRIX_CONTENT_DIR", (root / "data").c_str(), 1);
    }
    ~BrokenContentRun() override {
        ::unsetenv("VORNAKELTRIX_CONTENT_DIR");
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is written out before the next run reads it.
    void write(const std::string& file, const std::string& text) { std::ofstream(root / "data" / file) << text; }

    struct Run {
        // Stays -1 if the options do not parse, which matches no exit code the cases expect.
        int rc = -1;
        std::string out, err;
    };
    Run run(int p1, int p2) {
        auto parsed = app::parseOptions({"--headless", "--exhibition", "--seed", "3", "--p1", std::to_string(p1),
                                         "--p2", std::to_string(p2), "--data-dir", (root / "user").string()});
        Run r;
        if (!parsed.options) return r;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        r.rc = app::runExhibition(*parsed.options);
        r.err = ::testing::internal::GetCapturedStderr();
        r.out = ::testing::internal::GetCapturedStdout();
        return r;
    }
    // Counts newlines, so a last line without one is not included.
    static int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

    fs::path root;
};

// Fighters that cannot be built, and a state machine that would leave both
// fighters frozen: the fight is refused at once with its cause (no empty
// ring played for half an hour, no cascade of lines), and exits 1.
TEST_F(BrokenContentRun, AFightItsContentCannotMakeIsRefusedWithItsCause) {
    // Read while the copy is still whole; the case that renames parts of the state machine edits
    // this text.
    const std::string shippedMachine = (std::stringstream() << std::ifstream(root / "data/animation/fighter.json").rdbuf()).str();
    const struct {
        const char* what;
        std::function<void()> breakIt;
        // Roster index of the first fighter; the second is always 1. The refusal names the roster
        // index, not the side, so a broken Bryn is reported as fighter 1 while this is 0.
        int p1;
        std::vector<const char*> said;  // fragments of stderr
    } cases[] = {
        {"wrong-typed fighter file", [this] { write("fighters/Corvin.json", R"({"displayName": 5})"); },
         2, {"Corvin.json", "\"displayName\" must be a non-empty text", "no fight: fighter 2 (\"Corvin\") cannot be built"}},
        {"malformed fighter file", [this] { write("fighters/Bryn.json", "{\"displayName\": "); },
         0, {"Bryn.json\": not valid JSON", "no fight: fighter 1 (\"Bryn\") cannot be built"}},
        {"roster names a fighter with no file",
         [this] { write("fighters/roster.json", R"({"fighters": ["Arden", "Ghost"]})"); },
         0, {"Ghost.json\": cannot be opened", "no fight: fighter 1 (\"Ghost\") cannot be built"}},
        {"malformed state machine", [this] { write("animation/fighter.json", "{\"layers\": "); },
         0, {"fighter.json\": not valid JSON", "no fight: fighter 0 (\"Arden\") cannot be built"}},
        {"no state machine", [this] { fs::remove(root / "data/animation/fighter.json"); },
         0, {"fighter.json\": cannot be opened", "no fight: fighter 0"}},
        {"state machine without layers",
         [this] { write("animation/fighter.json", R"({"parameters": [], "layers": []})"); },
         0, {"layers: must hold at least one layer", "no fight: fighter 0"}},
        {"clip file missing", [this] { fs::remove(root / "data/animation/fighter_clips.json"); },
         0, {"clipFiles[0]", "fighter_clips.json\": cannot be opened", "no fight: fighter 0"}},
        {"state machine without the fighter's parameters and states",
         [&] {
             std::string m = shippedMachine;
             // Turns "Forward" into "OldForward", quotes included. The new text no longer holds
             // the quoted name, so searching on from at + 1 cannot match it again.
             for (const char* from : {"\"Forward\"", "\"BeamConst\""})
                 for (size_t at = m.find(from); at != std::string::npos; at = m.find(from, at + 1))
                     m.replace(at, std::string(from).size(), std::string(from).insert(1, "Old"));
             write("animation/fighter.json", m);
         },
         0, {"no parameters Forward (float)", "has no states \"BeamConst\"", "no fight: fighter 0"}},
        {"empty stage list", [this] { write("stages/stages.json", R"({"stages": []})"); },
         0, {"stages.json: the \"stages\" list is empty", "no fight: no stages to fight on"}},
        {"stage list of the wrong type", [this] { write("stages/stages.json", R"({"stages": "all"})"); },
         0, {"\"stages\" must be a list of names", "no fight: no stages to fight on"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every case from a whole copy; otherwise the damage of earlier cases would pile up
        // and hide the cause being tested.
        fs::remove_all(root / "data");
        fs::copy(std::string(VK_SOURCE_DIR) + "/data", root / "data", fs::copy_options::recursive);
        c.breakIt();
        const Run r = run(c.p1, 1);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out.find("Round"), std::string::npos) << r.out;
        for (const char* fragment : c.said) EXPECT_NE(r.err.find(fragment), std::string::npos) << fragment << " in\n" << r.err;
        EXPECT_LE(lines(r.err), 6) << "one line per problem, then the refusal:\n" << r.err;
    }
}

TEST_F(BrokenContentRun, ABrokenFighterKeepsItsPlaceSoTheOthersKeepTheirIndices) {
    write("fighters/Corvin.json", R"({"displayName": 5})");
    Engine engine(EngineConfig{1, (root / "data").string(), false});
    const auto fighters = loadRoster(engine.config().contentDir, engine.log());
    ASSERT_GE(fighters.size(), 14u);
    // The file no longer loads, yet the name stays in the list at its index.
    EXPECT_EQ(fighters[2], "Corvin");
    std::string why;
    EXPECT_EQ(setUpExhibition(engine, {3, 2, 2, 1}, nullptr, &why), nullptr);
    EXPECT_NE(why.find("fighter 2 (\"Corvin\")"), std::string::npos) << why;
    // Uses the same engine as the refused attempt, so a refusal must not stop a later set-up.
    ExhibitionDriver* d = setUpExhibition(engine, {3, 4, 2, 1}, nullptr, &why);
    ASSERT_NE(d, nullptr) << why;
    // Through the menus into round 1.
    GameController* gc = d->controller.get();
    ASSERT_NE(gc, nullptr);
    // Stops as soon as the first fighter exists, and gives up after 3000 frames, 50 seconds at
    // this step.
    for (int i = 0; i < 3000 && !gc->player1.get(); ++i) engine.runFrames(1, 1.f / 60.f);
    ASSERT_NE(gc->player1.get(), nullptr);
    // If Corvin had been dropped from the list, index 3 would give Esker here instead of Dahlia.
    EXPECT_EQ(gc->player1->name(), "Dahlia");
    EXPECT_EQ(gc->player2->name(), "Esker");
}

}  // namespace
}  // namespace vk::test
