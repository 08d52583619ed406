// The replay list in the menus, walked by button names as a player clicks:
// it lists the recorded fights (newest first, with date, fighters, winner
// and length), keeps one, deletes one after asking, asks to watch one (the
// replay it hands over plays), and goes back to the main menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "flow/game_scene.h"
#include "flow/ui_clicks.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "replay/replay_desk.h"
#include "replay/replay_library.h"
#include "replay/replay_recorder.h"
#include "replay/replay_screen.h"
#include "replay/replay_verify.h"
#include "support/temp_dir.h"
#include "replay_fixture.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// A replay with just enough header for a row in the list: fighter 2 wins 1-2 after 133.4 seconds.
// The five frames do not add up to that length, so the row's time has to come from the header.
ReplayFile madeUp(int64_t date, const char* p1, const char* p2) {
    ReplayFile r;
    r.header.set("date", date);
    r.header.set("p1Name", p1);
    r.header.set("p2Name", p2);
    r.header.set("decided", 1);
    r.header.set("winner", 2);
    r.header.set("wins1", 1);
    r.header.set("wins2", 2);
    r.header.set("seconds", 133.4);
    r.durations.assign(5, 1.f / 60.f);
    return r;
}

// Unlike ReplayRun, this fixture gives the engine a data folder, so recorded fights end up as
// files that the library can list. The tests drive the flow through gc and the menus through
// button names.
class ReplayScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig c = replayConfig(3);
        c.dataDir = dir;
        engine = std::make_unique<Engine>(c);
        engine->prefs().setInt("GameMode", 7);
        ReplayDesk::of(*engine);
        registerGameScenes(engine->scene());
        engine->scene().loadSceneNow(kGameSceneIndex);
        for (GameObject* r : engine->scene().roots())
            if (auto* x = r->getComponent<GameController>()) gc = x;
        step(3);
    }
    // The engine goes while the temporary folder still exists, since tmp outlives TearDown. A test
    // that has already closed the engine is fine, as a second reset does nothing.
    void TearDown() override { engine.reset(); }
    void step(int n = 1) { engine->runFrames(n, kDt); }
    // A failed assertion here leaves only this helper, not the calling test. The two frames after
    // the click give the screen time to act on it before the test looks.
    void click(const std::string& name) {
        std::string why;
        ASSERT_TRUE(clickByName(*engine, name, &why)) << why;
        step(2);
    }
    // A row that is missing, has no Text or is hidden reads as empty, so tests can check unused
    // rows without handling null.
    std::string label(int row) {
        GameObject* o = engine->scene().findByName("ReplayRow" + std::to_string(row));
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return t && o->activeInHierarchy() ? t->text : std::string();
    }
    ReplayLibrary& library() { return ReplayDesk::of(*engine).library(); }

    // Each test a data folder of its own: ctest runs them side by side.
    TempDir tmp{"vk-replay-screen"};
    // Built from tmp, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string dir = (tmp / "data").string();
    std::unique_ptr<Engine> engine;
    GameController* gc = nullptr;
};

TEST_F(ReplayScreenTest, ListsKeepsDeletesAndWatchesByButtons) {
    // A real fight, recorded into the data folder, and two older ones.
    library().save(madeUp(1'600'000'000, "Corvin Ash", "Dahlia Morrow"));
    // Dated 100 seconds after the first, which puts it above that one: row 1 here, row 2 for the
    // first, and the real fight in row 0.
    library().save(madeUp(1'600'000'100, "Esker Thane", "Fenna Quill"));
    gc->skipIntroVideo();
    match::show(gc->startScreen, false);
    gc->gamePlaySelection(2);
    gc->player1Selected(0);
    gc->player2Selected(1);
    gc->startGame2Player();
    // Five seconds of versus screen at 60 frames a second, then half a second more.
    step(5 * 60 + 30);
    engine->input().setKey("d", true);
    step(60);
    engine->input().setKey("d", false);
    step(30);
    gc->goToMainMenu();
    step(2);
    // Saves are written by the library's worker, so the list is complete only after the flush.
    library().flush();
    ASSERT_EQ(library().list().size(), 3u);

    click("ReplaysButton");
    ASSERT_TRUE(gc->replaysScreen->activeInHierarchy());
    EXPECT_FALSE(gc->mainMenuScreen->activeInHierarchy());
    const std::string newest = label(0);
    EXPECT_NE(newest.find(gc->nameOf(0) + " vs " + gc->nameOf(1)), std::string::npos) << newest;
    EXPECT_NE(newest.find("unfinished"), std::string::npos) << "the fight was left: " << newest;
    // The 133.4 seconds of the header show as 2:13, and wins1 and wins2 as 1-2.
    EXPECT_NE(label(1).find("Esker Thane vs Fenna Quill   Fenna Quill wins 1-2   2:13"), std::string::npos) << label(1);
    EXPECT_NE(label(2).find("Corvin Ash vs Dahlia Morrow"), std::string::npos);
    EXPECT_EQ(label(3), "") << "rows past the list are empty";

    click("ReplayKeep2");
    EXPECT_NE(label(2).find("(kept)"), std::string::npos) << label(2);
    // A directory iterator that differs from the end iterator means the kept folder holds at least
    // one entry.
    EXPECT_EQ(fs::directory_iterator(library().keptFolder()) != fs::directory_iterator(), true);

    click("ReplayDelete1");
    EXPECT_EQ(library().list().size(), 3u) << "the first press only asks";
    click("ReplayDelete1");
    ASSERT_EQ(library().list().size(), 2u);
    // Rows are numbered by position, so with row 1 deleted the replay from row 2 answers to row 1.
    EXPECT_NE(label(1).find("Corvin Ash"), std::string::npos) << "the kept one moved up";

    click("ReplayWatch0");
    // Copied, because the request is cleared further down while the path is still needed for the
    // verification.
    const std::string asked = ReplayDesk::of(*engine).watchRequest;
    EXPECT_EQ(asked, library().list().front().path);
    // Only row 0 holds a fight that was really played; the made-up ones have no recorded fight
    // behind them.
    const VerifyResult r = verifyReplay(asked, contentDir());
    EXPECT_EQ(r.status, VerifyResult::Matched) << r.problem;
    // The window watches it and comes back: "Opening ..." is over then, or
    // the line says why the replay did not open.
    Text* status = engine->scene().findByName("ReplaysStatus")->getComponent<Text>();
    EXPECT_NE(status->text.find("Opening"), std::string::npos);
    // From here the test plays the window's part: it takes the request, reports through watchEnded
    // how the watching ended, and steps a frame so that the screen picks the report up.
    ReplayDesk::of(*engine).watchRequest.clear();
    ReplayDesk::of(*engine).watchEnded = "";
    step();
    EXPECT_EQ(status->text, "");
    ReplayDesk::of(*engine).watchEnded = "cut short";
    step();
    EXPECT_EQ(status->text, "Could not play it: cut short");

    click("ReplaysBack");
    EXPECT_TRUE(gc->mainMenuScreen->activeInHierarchy());
    EXPECT_FALSE(gc->replaysScreen->activeInHierarchy());
}

// Closing the engine has to finish the running recording and write it out, with no trip to the
// main menu to end the fight first.
TEST_F(ReplayScreenTest, AFightStillRunningWhenTheGameClosesIsKept) {
    gc->skipIntroVideo();
    match::show(gc->startScreen, false);
    gc->gamePlaySelection(2);
    gc->player1Selected(3);
    gc->player2Selected(4);
    gc->startGame2Player();
    step(5 * 60 + 90);
    ASSERT_TRUE(ReplayDesk::of(*engine).recorder().recording());
    // From here on gc and library() must not be used, as both depend on the engine.
    engine.reset();  // the window closed mid-fight
    Log log;
    // A second library on the same folder reads what reached the disk, independent of the closed
    // game's memory.
    ReplayLibrary lib(dir + "/replays", log);
    const std::vector<ReplayEntry> all = lib.list();
    ASSERT_EQ(all.size(), 1u);
    // The fight has no winner, yet what was recorded up to the close must still replay exactly.
    EXPECT_EQ(all[0].header.getInt("decided"), 0);
    EXPECT_EQ(verifyReplay(all[0].path, contentDir()).status, VerifyResult::Matched);
}

// Goes to the main menu without starting a fight, so nothing has been recorded when the list
// opens.
TEST_F(ReplayScreenTest, AnEmptyFolderSaysSo) {
    gc->skipIntroVideo();
    match::show(gc->startScreen, false);
    gc->goToMainMenu();
    step(2);
    click("ReplaysButton");
    GameObject* s = engine->scene().findByName("ReplaysStatus");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->getComponent<Text>()->text.find("No replays yet"), std::string::npos);
    // Without a replay in the first row, its watch button must not be clickable either.
    EXPECT_EQ(reachableByName(*engine, "ReplayWatch0"), nullptr);
}

}  // namespace
}  // namespace vk::test
