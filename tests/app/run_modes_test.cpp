// The run modes as the program starts them: what each says it does, flags
// that change a headless run, and the run marker in the log file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

namespace fs = std::filesystem;

struct RunModes : ::testing::Test {
    fs::path dir;
    RunModes() {
        std::string tmpl = (fs::temp_directory_path() / "vk-run-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    ~RunModes() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    struct Result {
        int rc;
        std::string out, err;
    };
    Result run(std::vector<std::string> args) {
        args.insert(args.begin(), "vornakeltrix");
        args.insert(args.end(), {"--data-dir", (dir / "data").string()});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int rc = vk::app::run(static_cast<int>(args.size()), argv.data());
        std::string err = testing::internal::GetCapturedStderr();
        return {rc, testing::internal::GetCapturedStdout(), err};
    }
    std::string logFile() const {
        std::ifstream in(dir / "data" / "vornakeltrix.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(RunModes, FramesEndAnExhibitionEarly) {
    Result r = run({"--headless", "--exhibition", "--frames", "30", "--seed", "3"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("Stopped: frame limit reached"), std::string::npos) << r.out;
    // Half a second of frames (the fight starts a frame in), not a fight.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(simulated 0\.4\d s)"))) << r.out;
}

TEST_F(RunModes, ABareHeadlessRunSaysWhatItRunsAndTheLogMarksTheRun) {
    Result r = run({"--headless", "--frames", "2"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.err.find("2 frames of the start-up scene and menus"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--exhibition plays a fight"), std::string::npos) << r.err;
    const std::string log = logFile();
    EXPECT_NE(log.find("==== run started "), std::string::npos) << log;
    EXPECT_NE(log.find(": vornakeltrix " VK_TEST_VERSION ", flags: --headless --frames 2 --data-dir "), std::string::npos)
        << log;
    EXPECT_EQ(r.err.find("==== run started"), std::string::npos) << "the marker is for the file";
}

TEST_F(RunModes, AScreenshotWithHeadlessIsRefused) {
    Result r = run({"--headless", "--screenshot", (dir / "a.png").string()});
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("--screenshot needs the window"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << "refused before anything ran";
}

// The menus lead online: with no registry set, the runs that show them start
// the game's own registry in the data folder; a run that never goes online,
// or one given a registry, does not.
TEST_F(RunModes, TheMenusStartTheGamesOwnRegistryOnlyWhenNoneIsSet) {
    ::unsetenv("VORNAKELTRIX_REGISTRY");
    struct Case {
        std::vector<std::string> args;
        bool starts;
    };
    const Case cases[] = {{{"--headless", "--frames", "2"}, true},
                          {{"--headless", "--exhibition", "--frames", "2"}, false},
                          {{"--headless", "--frames", "2", "--registry", "https://127.0.0.1:9"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        std::error_code ec;
        fs::remove_all(dir / "data", ec);
        Result r = run(c.args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(fs::exists(dir / "data" / "registry.db"), c.starts);
        EXPECT_EQ(fs::exists(dir / "data" / "registry-cert.pem"), c.starts);
        const std::string log = logFile();
        EXPECT_EQ(std::regex_search(log, std::regex(R"(local registry at https://127\.0\.0\.1:\d+ .*up in \d+ ms)")),
                  c.starts)
            << log;
    }
}

// The indices --p1 and --p2 take, with the names the screens show.
TEST_F(RunModes, ListFightersPrintsTheRosterInIndexOrder) {
    Result r = run({"--list-fighters"});
    EXPECT_EQ(r.rc, 0) << r.err;
    std::istringstream in(r.out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 14u) << r.out;
    const std::regex row(R"(^ ?(\d+)  (\S.*)$)");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, row)) << lines[i];
        EXPECT_EQ(std::stoul(m[1]), i);
    }
    EXPECT_EQ(lines[0], " 0  Arden Vale");
    EXPECT_EQ(lines[13], "13  Nyx Umbral");
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing written for a listing";
}

// What the game says while it starts reaches the log file, also what is
// said before the file opens (the player's bindings are read first); and a
// temporary file that a killed run left half written is removed, once.
TEST_F(RunModes, StartUpLinesReachTheLogFileAndStaleTemporaryFilesGo) {
    const fs::path data = dir / "data";
    fs::create_directories(data / "replays");
    std::ofstream(data / "bindings.json") << "{\"bindings\": [";
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const fs::path& p : {data / "replays" / ".20270104-101500-0001.vkr.tmp", data / ".bindings.json.Qx3rT9.tmp"}) {
        std::ofstream(p) << "half a file";
        fs::last_write_time(p, old);
    }
    Result r = run({"--headless", "--frames", "2"});
    EXPECT_EQ(r.rc, 0) << r.err;
    const std::string log = logFile();
    const size_t marker = log.find("==== run started ");
    const size_t kept = log.find("the file was kept as " + (data / "bindings.json.broken-").string());
    ASSERT_NE(kept, std::string::npos) << log;
    EXPECT_LT(marker, kept) << "after the run's marker";
    EXPECT_NE(log.find("removed 2 temporary files"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(data / "replays" / ".20270104-101500-0001.vkr.tmp"));
    EXPECT_FALSE(fs::exists(data / ".bindings.json.Qx3rT9.tmp"));

    r = run({"--headless", "--frames", "2"});
    EXPECT_EQ(r.err.find("temporary file"), std::string::npos) << "nothing left to say";
}

}  // namespace
