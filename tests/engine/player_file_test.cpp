// The player's files as the game writes them: whole or not at all, only
// where a regular file (or nothing) stands, never waiting on a named pipe
// put in their place; and the temporary files a killed run leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/headless_device.h"
#include "engine/local_rating_prompt.h"
#include "named_pipe.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/player_file.h"
#include "support/files.h"
#include "support/pipe_reader.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vk::test::PipeReader;
using vk::test::slurp;
using vk::test::TempDir;

// Only the file itself: no temporary file is left beside it.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& f : fs::directory_iterator(dir)) out.push_back(f.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PlayerFile, AWriteReplacesTheWholeFileOrLeavesItAsItWas) {
    const TempDir dir("vk-player-file");
    const fs::path file = dir / "bindings.json";
    std::string why;
    ASSERT_TRUE(vk::writePlayerFile(file.string(), "first", why)) << why;
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(vk::writePlayerFile(file.string(), "second", why)) << why;
    EXPECT_EQ(slurp(file), "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the player's choice of who may read it stays";
    EXPECT_EQ(names(dir), std::vector<std::string>{"bindings.json"});

    // A link is followed: the file it names changes, the link stays.
    fs::create_directories(dir / "elsewhere");
    fs::rename(file, dir / "elsewhere" / "bindings.json");
    fs::create_symlink(dir / "elsewhere" / "bindings.json", file);
    ASSERT_TRUE(vk::writePlayerFile(file.string(), "third", why)) << why;
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(slurp(dir / "elsewhere" / "bindings.json"), "third");

    // What cannot be written is said, and nothing is left half done.
    const fs::path folder = dir / "settings";
    fs::create_directories(folder);
    EXPECT_FALSE(vk::writePlayerFile(folder.string(), "x", why));
    EXPECT_EQ(why, "is a folder, not a regular file");
    EXPECT_FALSE(vk::writePlayerFile((dir / "missing" / "f").string(), "x", why));
    EXPECT_NE(why.find("cannot be written: No such file or directory"), std::string::npos) << why;
    PipeReader pipe(dir / "feedback.txt");
    ASSERT_TRUE(pipe.made());
    EXPECT_FALSE(vk::writePlayerFile((dir / "feedback.txt").string(), "x", why));
    EXPECT_EQ(why, "is a named pipe, not a regular file");
    EXPECT_EQ(pipe.bytesWritten(), 0u);
    EXPECT_TRUE(pipe.stillAPipe());
    EXPECT_EQ(names(dir), (std::vector<std::string>{"bindings.json", "elsewhere", "feedback.txt", "settings"}));
}

// Every file the game writes for the player, with a named pipe where it
// (or the temporary name it used to write through) belongs: the game
// neither freezes nor writes into the pipe nor puts the pipe in place of
// its file, says once what it could not do, and goes on.
TEST(PlayerFile, NoWriterOfTheGameWritesIntoANamedPipeOrWaitsOnIt) {
    struct Case {
        const char* name;  // the pipe
        // Writes the file (twice, for the once); whether the write was done.
        std::function<bool(vk::Engine&, const std::string& dir)> write;
        bool done;           // with the pipe there
        const char* said;    // in the log, once
    };
    auto bindings = [](vk::Engine& e, const std::string&) {
        vk::ControlSlot taunt{"Taunt", 0};
        e.input().rebind(taunt, vk::ControlKind::Key, "z");
        const auto r = e.input().rebind(taunt, vk::ControlKind::Key, "x");
        return r && r->saved;
    };
    const Case cases[] = {
        {"feedback.txt",
         [](vk::Engine& e, const std::string& dir) {
             vk::LocalRatingPrompt prompt(e, dir);
             prompt.saveFeedback("first try");
             return prompt.saveFeedback("More stages, please");
         },
         false, "feedback.txt is a named pipe, not a regular file"},
        {"bindings.json", bindings, false, "bindings.json is a named pipe, not a regular file"},
        // The pipe where an earlier version put its temporary file changes nothing.
        {"bindings.json.tmp", bindings, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir("vk-player-pipe");
        PipeReader pipe(dir / c.name);
        ASSERT_TRUE(pipe.made());
        vk::EngineConfig cfg;
        cfg.logToStderr = false;
        cfg.contentDir = VK_SOURCE_DIR "/data";
        cfg.dataDir = dir.string();
        vk::Engine e(cfg);
        e.log().clearRecent();
        EXPECT_EQ(c.write(e, dir.string()), c.done);
        EXPECT_EQ(pipe.bytesWritten(), 0u);
        EXPECT_TRUE(pipe.stillAPipe());
        int said = 0;
        for (const auto& l : e.log().recent()) said += c.said && l.find(c.said) != std::string::npos;
        EXPECT_EQ(said, c.said ? 1 : 0);
    }
}

// The device identifier's file is read as well as written: a pipe there
// gives a fresh identifier for this run, and is left where it is.
TEST(PlayerFile, ANamedPipeForTheDeviceIdentifierIsLeftAlone) {
    const TempDir dir("vk-player-id");
    vktest::NamedPipe pipe(dir / "device-id");
    ASSERT_TRUE(pipe.made());
    vk::Log log;
    log.setEcho(false);
    const std::string id = vk::HeadlessDevice(log, dir.string()).deviceId();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(fs::status(dir / "device-id").type(), fs::file_type::fifo);
    EXPECT_TRUE(log.contains("device-id is a named pipe, not a regular file")) << (log.recent().empty() ? "" : log.recent().back());
}

TEST(PlayerFile, StaleTemporaryFilesOfOursAreRemovedInOneLine) {
    const TempDir dir("vk-player-stale");
    fs::create_directories(dir / "replays");
    auto make = [&](const fs::path& p, bool old) {
        std::ofstream(p) << "half";
        if (old) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    };
    make(dir / ".bindings.json.Ab12Cd.tmp", true);
    make(dir / "bindings.json.tmp", true);                     // an earlier version's name
    make(dir / "replays" / ".20270104-101500-0001.vkr.tmp", true);
    make(dir / ".feedback.txt.Zz99yY.tmp", false);             // another copy of the game writing now
    make(dir / "notes.tmp", true);                             // not ours
    make(dir / "replays" / "20270104-101500-0002.vkr", true);  // a replay
    fs::create_directories(dir / ".cache.tmp");                // not a file
    vk::Log log;
    log.setEcho(false);
    EXPECT_EQ(vk::removeStaleTempFiles({dir.string(), (dir / "replays").string()}, log), 3u);
    EXPECT_FALSE(fs::exists(dir / ".bindings.json.Ab12Cd.tmp"));
    EXPECT_FALSE(fs::exists(dir / "bindings.json.tmp"));
    EXPECT_FALSE(fs::exists(dir / "replays" / ".20270104-101500-0001.vkr.tmp"));
    for (const char* kept : {".feedback.txt.Zz99yY.tmp", "notes.tmp", "replays/20270104-101500-0002.vkr", ".cache.tmp"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    ASSERT_EQ(log.recent().size(), 1u);
    EXPECT_NE(log.recent().front().find("removed 3 temporary files"), std::string::npos) << log.recent().front();
    EXPECT_EQ(vk::removeStaleTempFiles({dir.string()}, log), 0u);
    EXPECT_EQ(log.recent().size(), 1u) << "nothing more to say";
}

}  // namespace
