// The game executable on a machine with no display and no sound card, as a
// build server or a remote shell has it: what it prints, when it ends, and
// that a screenshot is still drawn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sdl/png_io.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class NoDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        exe = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "vornakeltrix";
        if (!fs::exists(exe)) GTEST_SKIP() << "the game executable is not built next to the tests";
        std::string tmpl = (fs::temp_directory_path() / "vk-nodisplay-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    struct Run {
        int rc;
        std::string out, err, log;
    };
    // No display of any kind (nor a Wayland socket to find one by), and the
    // sound driver as given ("" leaves SDL to choose). Bounded: a run that
    // would not end is stopped after a minute and fails.
    Run run(const std::string& audioDriver, const std::string& args) {
        static int n = 0;
        const fs::path data = dir / ("data" + std::to_string(++n));
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER ";
        if (!audioDriver.empty()) env += "SDL_AUDIODRIVER=" + audioDriver + " ";
        std::string cmd = env + "timeout 60 '" + exe.string() + "' " + args + " --data-dir '" + data.string() + "' >'" +
                          out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err), slurp(data / "vornakeltrix.log")};
    }
    fs::path exe, dir;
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
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        std::string why;
        ASSERT_TRUE(vk::sdl::readPng(shot.string(), w, h, px, why)) << why;
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
    }
}

TEST_F(NoDisplay, AScreenshotWithoutFramesIsTakenWhenTheFightEnds) {
    const fs::path shot = dir / "end.png";
    Run r = run("dummy", "--fight --rounds 1 --difficulty 4 --seed 2 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("Fight over: wins "), std::string::npos) << "the fight was played to its end: " << r.err;
    EXPECT_EQ(r.err.find("Press Enter"), std::string::npos);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string why;
    EXPECT_TRUE(vk::sdl::readPng(shot.string(), w, h, px, why)) << why;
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
