// The log file: every line with its time, a marker at the start of each run,
// rotation at a size with one old file kept; the in-memory lines tests read
// stay plain text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

struct LogFile : ::testing::Test {
    fs::path dir;
    fs::path file;
    LogFile() {
        std::string tmpl = (fs::temp_directory_path() / "vk-log-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        file = dir / "vornakeltrix.log";
    }
    ~LogFile() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::vector<std::string> lines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

const std::regex kStamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$)");

TEST_F(LogFile, FileLinesCarryTheirTimeAndEachRunStartsWithAMarker) {
    for (const char* run : {"first", "second"}) {
        vk::Log log;
        log.setEcho(false);
        log.openFile(file.string());
        log.startRun(std::string("vornakeltrix 0.1.0, flags: --") + run);
        log.line(std::string("hello from the ") + run + " run");
    }
    const auto got = lines(file);
    ASSERT_EQ(got.size(), 4u);
    std::smatch m;
    for (const auto& l : got) EXPECT_TRUE(std::regex_match(l, m, kStamped)) << l;
    const std::regex marker(R"(^.{23} ==== run started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}: vornakeltrix 0\.1\.0, flags: --(\w+)$)");
    ASSERT_TRUE(std::regex_match(got[0], m, marker)) << got[0];
    EXPECT_EQ(m[1], "first");
    ASSERT_TRUE(std::regex_match(got[2], m, marker)) << got[2];
    EXPECT_EQ(m[1], "second");
    EXPECT_TRUE(got[3].ends_with(" hello from the second run"));

    // What tests and the console read has no time in it, and no marker.
    vk::Log log;
    log.setEcho(false);
    log.openFile(file.string());
    log.startRun("third");
    log.line("plain");
    ASSERT_EQ(log.recent().size(), 1u);
    EXPECT_EQ(log.recent().front(), "plain");
}

TEST_F(LogFile, RotatesAtItsSizeKeepingOneOldFile) {
    const uint64_t limit = 1000;
    vk::Log log;
    log.setEcho(false);
    log.openFile(file.string(), limit);
    // 40-character lines (64 bytes with the time): several rotations.
    for (int i = 0; i < 100; ++i) {
        std::string n = std::to_string(1000 + i);
        log.line("line " + n + std::string(31, '.'));
    }
    EXPECT_TRUE(fs::exists(fs::path(file.string() + ".1")));
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".2")));
    for (const auto& p : {file, fs::path(file.string() + ".1")}) EXPECT_LE(fs::file_size(p), limit + 64) << p;
    // Nothing between the old file and the new one is lost: together they
    // end with the last lines written, in order.
    auto older = lines(file.string() + ".1");
    auto newer = lines(file);
    older.insert(older.end(), newer.begin(), newer.end());
    ASSERT_FALSE(newer.empty());
    EXPECT_NE(newer.back().find("line 1099"), std::string::npos);
    for (size_t k = 1; k < older.size(); ++k) {
        const int a = std::stoi(older[k - 1].substr(29, 4)), b = std::stoi(older[k].substr(29, 4));
        EXPECT_EQ(b, a + 1) << older[k];
    }
}

TEST_F(LogFile, AFileAlreadyOverItsSizeIsRotatedWhenOpened) {
    {
        std::ofstream out(file);
        out << std::string(3000, 'x') << "\n";
    }
    vk::Log log;
    log.setEcho(false);
    log.openFile(file.string(), 2000);
    log.line("fresh");
    EXPECT_EQ(fs::file_size(file.string() + ".1"), 3001u);
    const auto got = lines(file);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].ends_with(" fresh"));
}

}  // namespace
