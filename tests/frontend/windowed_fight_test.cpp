// The game executable under a virtual display: a few seconds of a fight with
// a fixed seed, then the saved picture must show both fighters and the
// health bars where the fight camera and the HUD put them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/sdl/png_io.h"

namespace fs = std::filesystem;

namespace vk {
namespace {

fs::path gameExecutable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // build/tests/frontend_tests -> build/vornakeltrix
    return self.parent_path().parent_path() / "vornakeltrix";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // Pixels in [x0,x1) x [y0,y1) for which pred(r,g,b) holds.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& pred) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                if (pred(p[0], p[1], p[2])) ++n;
            }
        return n;
    }
};

class WindowedFight : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
        exe = gameExecutable();
        if (exe.empty() || !fs::exists(exe)) GTEST_SKIP() << "the game executable is not built next to the tests";
        dir = fs::path(::testing::TempDir()) / ("vk_frontend_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // Runs a fight for `frames` frames and reads the picture of the last one.
    Picture shoot(const std::string& args, int frames) {
        fs::path png = dir / "shot.png", log = dir / "run.log";
        std::string cmd = "SDL_AUDIODRIVER=dummy xvfb-run -a -s \"-screen 0 1280x720x24\" '" + exe.string() +
                          "' --fight " + args + " --frames " + std::to_string(frames) + " --screenshot '" +
                          png.string() + "' --data-dir '" + (dir / "data").string() + "' >'" + log.string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        Picture p;
        EXPECT_EQ(rc, 0) << slurp(log);
        std::string why;
        EXPECT_TRUE(sdl::readPng(png.string(), p.w, p.h, p.px, why)) << why << "\n" << slurp(log);
        return p;
    }
    fs::path exe, dir;
};

TEST_F(WindowedFight, PictureShowsBothFightersAndTheirHealthBars) {
    Picture p = shoot("--p1 0 --p2 1 --difficulty 2 --seed 5", 120);
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);
    auto blue = [](int r, int g, int b) { return b > r + 60 && b > g + 30; };
    auto red = [](int r, int g, int b) { return r > g + 80 && r > b + 80; };
    auto barYellow = [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; };
    // Fighter 1 (blue) stands left of the middle, fighter 2 (red) right of it.
    int blueLeft = p.count(0, 150, 640, 720, blue), blueRight = p.count(640, 150, 1280, 720, blue);
    int redLeft = p.count(0, 150, 640, 720, red), redRight = p.count(640, 150, 1280, 720, red);
    EXPECT_GT(blueLeft, 3000);
    EXPECT_GT(redRight, 3000);
    EXPECT_GT(blueLeft, 4 * blueRight);
    EXPECT_GT(redRight, 4 * redLeft);
    // Both health bars in the top band, one each side of the clock.
    EXPECT_GT(p.count(40, 30, 560, 66, barYellow), 5000);
    EXPECT_GT(p.count(720, 30, 1240, 66, barYellow), 5000);
    // And the middle of the top band (the clock) is not bar-coloured.
    EXPECT_LT(p.count(600, 30, 680, 66, barYellow), 200);
}

}  // namespace
}  // namespace vk
