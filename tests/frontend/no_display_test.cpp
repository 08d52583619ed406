// The game executable on a machine with no display and no sound card, as a
// build server or a remote shell has it: what it prints, when it ends, and
// that a screenshot is still drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/display_run.h"
#include "support/pixels.h"

namespace fs = std::filesystem;

namespace {

using vk::test::slurp;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class NoDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        exe = vk::test::gameExe();
        if (!fs::exists(exe)) GTEST_SKIP() << "the game executable is not built next to the tests";
    }
    struct Run {
        int rc;
        std::string out, err, log;
    };
    // No display of any kind, the sound driver as given ("" leaves SDL to
    // choose), a data folder of the run's own; bounded in time.
    Run run(const std::string& audioDriver, const std::string& args) {
        static int n = 0;
        const fs::path data = dir / ("data" + std::to_string(++n));
        const vk::test::ProgramRun r = vk::test::runWithoutDisplay(
            exe, audioDriver, args + " --data-dir " + vk::test::shellQuoted(data), dir / "out.txt", dir / "err.txt");
        return {r.rc, r.out, r.err, slurp(data / "vornakeltrix.log")};
    }
    fs::path exe;
    vk::test::TempDir dir{"vk-nodisplay"};
};

// The terminal gets the game's own lines only: each one is also in the log
// file (which keeps what the libraries printed, for a bug report).
void expectOnlyOwnLines(const std::string& err, const std::string& log) {
    std::set<std::string> logged;
    for (const std::string& l : linesOf(log))
        if (l.size() > 24) logged.insert(l.substr(24));  // after the time
    for (const std::string& l : linesOf(err)) EXPECT_TRUE(logged.count(l)) << "not the game's own line: " << l;
}

TEST_F(NoDisplay, AScreenshotIsDrawnOffscreenAndTheTerminalShowsOnlyTheGamesLines) {
    // SDL left to choose finds no sound card here (or a sound server, and
    // then says nothing); a driver named in the environment that cannot open
    // must not keep the game from falling back to silence.
    for (const std::string driver : {"", "no-such-driver"}) {
        SCOPED_TRACE("SDL_AUDIODRIVER=" + driver);
        const fs::path shot = dir / "shot.png";
        fs::remove(shot);
        Run r = run(driver, "--fight --frames 3 --seed 2 --screenshot '" + shot.string() + "'");
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_NE(r.err.find("drawing offscreen (no display"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
        if (!driver.empty()) {
            EXPECT_NE(r.err.find("sound goes to the dummy driver"), std::string::npos) << r.err;
        }
        expectOnlyOwnLines(r.err, r.log);
        vk::test::Picture p;
        std::string why;
        ASSERT_TRUE(vk::test::readPicture(shot.string(), p, why)) << why;
        EXPECT_EQ(p.w, 1280);
        EXPECT_EQ(p.h, 720);
    }
}

TEST_F(NoDisplay, AScreenshotWithoutFramesIsTakenWhenTheFightEnds) {
    const fs::path shot = dir / "end.png";
    Run r = run("dummy", "--fight --rounds 1 --difficulty 4 --seed 2 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("Fight over: wins "), std::string::npos) << "the fight was played to its end: " << r.err;
    EXPECT_EQ(r.err.find("Press Enter"), std::string::npos);
    vk::test::Picture p;
    std::string why;
    EXPECT_TRUE(vk::test::readPicture(shot.string(), p, why)) << why;
}

TEST_F(NoDisplay, WithoutAScreenshotOneLineSaysTheFightPlaysHeadless) {
    Run r = run("", "--fight --frames 5 --seed 2");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("no display (SDL found only its offscreen driver); running headless"), std::string::npos)
        << r.err;
    // Nothing about a window or sound that the run never uses.
    EXPECT_EQ(r.err.find("window "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("sound"), std::string::npos) << r.err;
    expectOnlyOwnLines(r.err, r.log);
    EXPECT_NE(r.out.find("Stopped: frame limit reached"), std::string::npos) << "--frames holds headless too: " << r.out;
}

}  // namespace
