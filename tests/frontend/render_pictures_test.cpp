// --render-pictures: the game draws each fighter's promo picture and icon
// with its own renderer, offscreen (no display), and the five badges by
// code. The pictures must have their sizes, show the fighter against a
// backdrop of its own colour, and the badges a round medal on a clear ground.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fighter/fighter_template.h"
#include "platform/log.h"
#include "support/display_run.h"
#include "support/pipe_reader.h"
#include "support/pixels.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace vk {
namespace {

using Png = test::Picture;

TEST(RenderPictures, EveryFighterGetsAPromoAndAnIconInItsColourAndTheBadgesAreMedals) {
    const fs::path exe = test::gameExe();
    if (!fs::exists(exe)) GTEST_SKIP() << "the game executable is not built next to the tests";
    const fs::path dir = fs::path(::testing::TempDir()) / ("vk_pictures_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The log lies beside the folder, so a failed run leaves it to read.
    const std::string cmd = test::noDisplayEnv("dummy") + "VORNAKELTRIX_CONTENT_DIR=" +
                            test::shellQuoted(VK_SOURCE_DIR "/data") + " " + test::shellQuoted(exe) +
                            " --render-pictures " + test::shellQuoted(dir / "out") + " --data-dir " +
                            test::shellQuoted(dir / "user") + " >" + test::shellQuoted(dir.string() + ".log") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir.string() << ".log";

    Log log;
    log.setEcho(false);
    const std::vector<std::string> roster = loadRoster(VK_SOURCE_DIR "/data", log);
    ASSERT_FALSE(roster.empty());
    std::string why;
    for (const std::string& name : roster) {
        SCOPED_TRACE(name);
        FighterFile f;
        ASSERT_TRUE(loadFighterData(VK_SOURCE_DIR "/data", name, log, f));
        for (auto [prefix, size] : {std::pair{"promo_", 256}, std::pair{"icon_", 96}}) {
            Png p;
            ASSERT_TRUE(test::readPicture((dir / "out" / (prefix + name + ".png")).string(), p, why)) << why;
            ASSERT_EQ(p.w, size);
            ASSERT_EQ(p.h, size);
            // The top corners are backdrop: a shade of the fighter's colour
            // (its strongest channel stays the strongest, where it has one).
            const Color c = f.primary.body;
            const float top = std::max({c.r, c.g, c.b});
            const float second = c.r + c.g + c.b - top - std::min({c.r, c.g, c.b});
            const uint8_t* corner = p.at(2, 2);
            if (top - second > 0.25f) {
                const int want = c.r == top ? 0 : c.g == top ? 1 : 2;
                EXPECT_GE(corner[want], corner[(want + 1) % 3]) << prefix;
                EXPECT_GE(corner[want], corner[(want + 2) % 3]) << prefix;
            }
            // And the figure is in the middle: the picture is not all backdrop.
            int differ = 0;
            for (int y = size / 4; y < size * 3 / 4; ++y)
                for (int x = size / 4; x < size * 3 / 4; ++x)
                    differ += std::abs(p.at(x, y)[0] - corner[0]) + std::abs(p.at(x, y)[1] - corner[1]) +
                                  std::abs(p.at(x, y)[2] - corner[2]) >
                              60;
            EXPECT_GT(differ, size * size / 40) << prefix << ": no fighter in the picture";
        }
    }
    for (int b = 0; b < 5; ++b) {
        Png p;
        ASSERT_TRUE(test::readPicture((dir / "out" / ("badge_" + std::to_string(b) + ".png")).string(), p, why));
        EXPECT_EQ(p.at(0, 0)[3], 0) << "badge " << b << ": the ground is clear";
        EXPECT_EQ(p.at(p.w / 2, p.h / 2)[3], 255) << "badge " << b << ": the medal is solid";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::remove(dir.string() + ".log", ec);
}

// Screenshots and pictures are made in memory and written whole: a named
// pipe or a folder at the path is refused without waiting on it.
TEST(PictureFiles, AreWrittenWholeAndNeverIntoANamedPipe) {
    const test::TempDir dir("vk-pictures");
    std::vector<uint8_t> rgba(4 * 3 * 4, 200);
    rgba[3] = 10;  // not opaque: the compact writer keeps the alpha channel
    using Write = bool (*)(const std::string&, int, int, const std::vector<uint8_t>&, std::string&);
    for (Write write : {Write(sdl::writePng), Write(sdl::writeCompactPng)}) {
        const std::string file = (dir / "shot.png").string();
        std::string why;
        ASSERT_TRUE(write(file, 4, 3, rgba, why)) << why;
        int w = 0, h = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(sdl::readPng(file, w, h, back, why)) << why;
        EXPECT_EQ(back, rgba);
        fs::remove(file);

        test::PipeReader pipe(dir / "pipe.png");
        ASSERT_TRUE(pipe.made());
        EXPECT_FALSE(write((dir / "pipe.png").string(), 4, 3, rgba, why));
        EXPECT_EQ(why, "is a named pipe, not a regular file");
        EXPECT_EQ(pipe.bytesWritten(), 0u);
        EXPECT_FALSE(write(dir.string(), 4, 3, rgba, why));
        EXPECT_EQ(why, "is a folder, not a regular file");
    }
}

}  // namespace
}  // namespace vk
