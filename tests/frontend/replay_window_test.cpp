// A fight recorded in the window (the real front end under a virtual
// display, drawing every frame) is the same recording as the same fight
// played headless, and it replays headless to its outcome and hashes: the
// renderer, the sound and the window's frame times (on their tenth of a
// millisecond grid) change nothing in the simulation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "app/windowed.h"
#include "engine/sdl/frontend.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "replay/replay_desk.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_viewer.h"
#include "replay/replay_recorder.h"
#include "replay/replay_units.h"
#include "replay/replay_verify.h"
#include "support/display_run.h"
#include "support/pixels.h"

namespace fs = std::filesystem;

namespace vk {
namespace {

std::unique_ptr<Engine> fightEngine() {
    EngineConfig c;
    c.seed = 42;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    auto e = std::make_unique<Engine>(c);
    e->prefs().setInt("GameMode", 4);
    ReplayDesk::of(*e);
    return e;
}

// The same fight for both runs: --fight 2 against 5 at difficulty 4, window
// frame times off a fixed list, fighter 1 walking for a second, then back
// to the menu. `each` runs after every frame (the window's swap).
ReplayFile playScripted(Engine& e, const std::function<void()>& each) {
    app::Options o;
    o.fight = true;
    o.p1 = 2;
    o.p2 = 5;
    o.difficulty = 4;
    o.rounds = 1;
    std::string why;
    EXPECT_TRUE(app::buildWindowedFight(e, o, &why)) << why;
    const int units[] = {167, 166, 170, 163, 167, 180, 150, 167};
    for (int i = 0; i < 420; ++i) {
        if (i == 200) e.input().setKey("d", true);
        if (i == 260) e.input().setKey("d", false);
        e.frame(replaySecondsOf(units[i % 8]));
        each();
    }
    for (GameObject* r : e.scene().roots())
        if (auto* gc = r->getComponent<GameController>()) gc->goToMainMenu();
    e.frame(1.f / 60.f);
    const auto& last = ReplayDesk::of(e).recorder().last();
    EXPECT_TRUE(last.has_value());
    return last ? *last : ReplayFile{};
}

TEST(ReplayWindowUnderDisplay, DISABLED_Inner) {
    const char* dir = std::getenv(test::kFrontendDirVariable);
    ASSERT_NE(dir, nullptr);
    auto e = fightEngine();
    sdl::Frontend fe(*e);
    sdl::FrontendOptions fo;
    fo.sound = false;
    std::string why;
    ASSERT_TRUE(fe.open(fo, why)) << why;
    const ReplayFile f = playScripted(*e, [&] {
        fe.pumpEvents();
        fe.swap();
    });
    const std::vector<uint8_t> b = encodeReplay(f);
    std::ofstream(std::string(dir) + "/windowed.vkr", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));

    // The same window watches it (the replay list's Watch): moved to the
    // viewer's engine, drawn, then back to the game.
    auto viewing = ReplayPlayer::makeEngine(e->config().contentDir, f.header);
    fe.attach(*viewing);
    {
        ReplayViewer v(*viewing, f, &fe);
        ASSERT_TRUE(v.open(why)) << why;
        for (int i = 0; i < 90; ++i) {
            fe.pumpEvents();
            ASSERT_TRUE(v.realFrame(1.f / 60.f));
        }
        ASSERT_TRUE(fe.saveScreenshot(std::string(dir) + "/viewer.png", why)) << why;
        fe.swap();
        EXPECT_EQ(v.player().frame(), 90u);
    }
    fe.attach(*e);
    e->frame(1.f / 60.f);
    ASSERT_TRUE(fe.saveScreenshot(std::string(dir) + "/menu.png", why)) << why;
}

class ReplayWindow : public test::DisplayRunTest {};

TEST_F(ReplayWindow, AFightRecordedInTheWindowIsTheSameAsHeadlessAndReplays) {
    const test::InnerRun inner = test::runInnerUnderDisplay("ReplayWindowUnderDisplay.*", dir);
    ASSERT_EQ(inner.rc, 0) << inner.log;

    ReplayFile windowed;
    std::string why;
    ASSERT_TRUE(loadReplay((dir / "windowed.vkr").string(), windowed, why)) << why;
    auto e = fightEngine();
    const ReplayFile headless = playScripted(*e, [] {});
    EXPECT_EQ(windowed.durations, headless.durations);
    EXPECT_EQ(windowed.axisEvents, headless.axisEvents);
    EXPECT_EQ(windowed.checkpoints, headless.checkpoints);
    EXPECT_GE(windowed.checkpoints.size(), 6u);
    EXPECT_EQ(windowed.header.getText("outcome"), headless.header.getText("outcome"));

    const VerifyResult r = verifyReplay((dir / "windowed.vkr").string(), std::string(VK_SOURCE_DIR) + "/data");
    EXPECT_EQ(r.status, VerifyResult::Matched) << r.problem;
    EXPECT_EQ(r.checkpoints, r.matched);

    // The viewer drew its bar of controls along the bottom; back in the
    // game, the menu has none.
    auto darkBar = [](const fs::path& png) {
        test::Picture p;
        std::string why;
        if (!test::readPicture(png.string(), p, why) || p.w < 1280 || p.h < 720) return -1;
        int dark = 0;
        for (int x = 40; x < 1240; x += 4) {
            const uint8_t* q = p.at(x, p.h - 40);
            if (q[0] < 60 && q[1] < 70 && q[2] < 90) ++dark;
        }
        return dark;
    };
    EXPECT_GT(darkBar(dir / "viewer.png"), 150);
    EXPECT_LT(darkBar(dir / "menu.png"), 150);
    test::keepPictures(dir, {"viewer.png", "menu.png"});
}

}  // namespace
}  // namespace vk
