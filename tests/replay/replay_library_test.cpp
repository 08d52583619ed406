// The replay folder: the last 50 fights stay, older ones go as new ones
// come, kept replays are never rotated out, keep and delete touch only
// the folder's own replays, and a slow disk holds up only the worker.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/log.h"
#include "platform/player_file.h"
#include "replay/replay_library.h"
#include "support/pipe_reader.h"
#include "support/temp_dir.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

ReplayFile fight(int64_t date, const std::string& p1) {
    ReplayFile r;
    r.header.set("date", date);
    r.header.set("p1Name", p1);
    r.durations.assign(10, 1.f / 60.f);
    return r;
}

class LibraryTest : public ::testing::Test {
protected:
    size_t unkept() const {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".vkr") ++n;
        return n;
    }
    // The library's folder, not there yet: the library makes it.
    test::TempDir tmp{"vk-replays"};
    std::string dir = (tmp / "replays").string();
    Log log;
};

TEST_F(LibraryTest, KeepsTheLastFiftyAndNeverRotatesAKeptOne) {
    ReplayLibrary lib(dir, log);
    for (int i = 0; i < 55; ++i) lib.save(fight(1'800'000'000 + i * 60, "F" + std::to_string(i)));
    lib.flush();
    EXPECT_EQ(unkept(), 50u);
    std::vector<ReplayEntry> all = lib.list();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.front().header.getText("p1Name"), "F54") << "newest first";
    EXPECT_EQ(all.back().header.getText("p1Name"), "F5") << "the five oldest went";

    const std::string oldest = all.back().path;
    std::string why;
    ASSERT_TRUE(lib.keep(oldest, &why)) << why;
    for (int i = 55; i < 120; ++i) lib.save(fight(1'800'000'000 + i * 60, "F" + std::to_string(i)));
    lib.flush();
    EXPECT_EQ(unkept(), 50u);
    all = lib.list();
    ASSERT_EQ(all.size(), 51u);
    EXPECT_TRUE(all.back().kept);
    EXPECT_EQ(all.back().header.getText("p1Name"), "F5") << "the kept one stays, however old";
    EXPECT_TRUE(fs::exists(lib.keptFolder() + "/" + all.back().name));
}

TEST_F(LibraryTest, DeleteAndKeepTouchOnlyItsOwnReplays) {
    ReplayLibrary lib(dir, log);
    lib.save(fight(1'800'000'000, "A"));
    lib.save(fight(1'800'000'000, "B"));  // the same second: another name
    lib.flush();
    std::vector<ReplayEntry> all = lib.list();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0].name, all[1].name);

    const std::string outside = (tmp / "not_a_replay.vkr").string();
    std::ofstream(outside) << "x";
    std::string why;
    EXPECT_FALSE(lib.remove(outside, &why));
    EXPECT_FALSE(lib.remove(dir + "/../" + fs::path(outside).filename().string(), &why));
    EXPECT_FALSE(lib.keep(dir + "/prefs.db", &why));
    EXPECT_TRUE(fs::exists(outside));

    ASSERT_TRUE(lib.remove(all[0].path, &why)) << why;
    EXPECT_FALSE(lib.remove(all[0].path, &why)) << "gone already";
    ASSERT_TRUE(lib.keep(all[1].path, &why)) << why;
    all = lib.list();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(lib.remove(all[0].path, &why)) << "a kept replay can be deleted: " << why;
    EXPECT_TRUE(lib.list().empty());
}

TEST_F(LibraryTest, ADamagedFileIsListedAsUnreadable) {
    ReplayLibrary lib(dir, log);
    lib.save(fight(1'800'000'000, "A"));
    lib.flush();
    std::ofstream(dir + "/20200101-000000-0001.vkr") << "VKRP garbage";
    std::vector<ReplayEntry> all = lib.list();
    ASSERT_EQ(all.size(), 2u);
    const ReplayEntry& bad = all[0].readable ? all[1] : all[0];
    EXPECT_FALSE(bad.readable);
    EXPECT_NE(bad.problem.find("cut short"), std::string::npos) << bad.problem;
}

// The worker's write may wait on the disk for a long time; the main
// thread's list, keep and save must not wait with it. Here the disk is a
// write that waits until the test lets it go.
TEST_F(LibraryTest, ASlowWriteDoesNotHoldUpTheMainThread) {
    std::mutex m;
    std::condition_variable cv;
    bool writing = false, letGo = false;
    ReplayLibrary lib(dir, log, ReplayLibrary::kKeepLast,
                      [&](const std::string& path, std::string_view bytes, std::string& why) {
                          {
                              std::unique_lock g(m);
                              writing = true;
                              cv.notify_all();
                              cv.wait(g, [&] { return letGo; });
                          }
                          return writePlayerFile(path, bytes, why);
                      });
    lib.save(fight(1'800'000'000, "A"));
    {
        std::unique_lock g(m);
        cv.wait(g, [&] { return writing; });
    }
    // The worker is inside its write, and stays there while the main
    // thread lists, saves and asks.
    const size_t listed = lib.list().size();
    lib.save(fight(1'800'000'060, "B"));
    const std::string last = lib.lastSaved();
    {
        std::lock_guard g(m);
        letGo = true;
    }
    cv.notify_all();
    EXPECT_EQ(listed, 0u) << "nothing written yet";
    EXPECT_EQ(last, "");
    lib.flush();
    ASSERT_EQ(lib.list().size(), 2u);
}

// A named pipe where the replay's temporary file used to go (or any file
// of the folder) is never written into, and the replay is saved whole.
TEST_F(LibraryTest, ANamedPipeInTheFolderIsNeverWrittenInto) {
    fs::create_directories(dir);
    test::PipeReader pipe(dir + "/.20270115-080000-0001.vkr.tmp");
    ASSERT_TRUE(pipe.made());
    ReplayLibrary lib(dir, log);
    lib.save(fight(1'800'000'000, "A"));
    lib.flush();
    EXPECT_EQ(pipe.bytesWritten(), 0u);
    EXPECT_TRUE(pipe.stillAPipe());
    const std::vector<ReplayEntry> all = lib.list();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all.front().readable) << all.front().problem;
    EXPECT_EQ(all.front().name, "20270115-080000-0001.vkr");
    EXPECT_FALSE(log.contains("replay not saved"));
}

TEST_F(LibraryTest, NoFolderNoFiles) {
    ReplayLibrary lib("", log);
    lib.save(fight(1, "A"));
    lib.flush();
    EXPECT_TRUE(lib.list().empty());
    EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace vk
