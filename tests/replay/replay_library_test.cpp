// The replay folder: the last 50 fights stay, older ones go as new ones
// come, kept replays are never rotated out, keep and delete touch only
// the folder's own replays, and a slow disk holds up only the worker.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/log.h"
#include "replay/replay_library.h"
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
// thread's list, keep and save must not wait with it. Here the write waits
// on a full pipe put where the temporary file goes.
TEST_F(LibraryTest, ASlowWriteDoesNotHoldUpTheMainThread) {
    fs::create_directories(dir);
    ReplayFile big = fight(1'800'000'000, "A");
    big.header.set("note", std::string(1 << 20, 'x'));  // far more than a pipe holds
    const std::string tmpPath = dir + "/.20270115-080000-0001.vkr.tmp";
    ASSERT_EQ(::mkfifo(tmpPath.c_str(), 0600), 0) << std::strerror(errno);
    const int reader = ::open(tmpPath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    ReplayLibrary lib(dir, log);
    lib.save(big);
    // The pipe full: the worker is inside its write, and stays there.
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    int queued = 0;
    for (int i = 0; i < 5000 && queued < capacity; ++i) {
        ASSERT_EQ(::ioctl(reader, FIONREAD, &queued), 0);
        if (queued < capacity) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(queued, capacity);

    std::atomic<bool> answered{false};
    size_t listed = 99;
    std::string last = "?";
    std::thread mainThread([&] {
        listed = lib.list().size();
        lib.save(fight(1'800'000'060, "B"));
        last = lib.lastSaved();
        answered = true;
    });
    for (int i = 0; i < 10000 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool inTime = answered;
    // Let the write go on (a pipe takes no sync: that replay is not saved,
    // and says so), whatever happened above.
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(reader, buf.data(), buf.size());
        if (n == 0) break;  // the writer closed
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mainThread.join();
    ::close(reader);
    EXPECT_TRUE(inTime) << "list, save and lastSaved waited for the worker's write";
    EXPECT_EQ(listed, 0u) << "nothing written yet";
    EXPECT_EQ(last, "");
    lib.flush();
    EXPECT_TRUE(log.contains("replay not saved")) << "the pipe refuses the sync";
    const std::vector<ReplayEntry> all = lib.list();
    ASSERT_EQ(all.size(), 1u) << "the second fight is written";
    EXPECT_EQ(all.front().header.getText("p1Name"), "B");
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
