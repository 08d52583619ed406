// The log file: every line with its time, a marker at the start of each run,
// rotation at a size with one old file kept; the in-memory lines tests read
// stay plain text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/files.h"
#include "support/pipe_reader.h"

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
    log.startRun("vornakeltrix 0.1.0, flags: --rotate");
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
    // Each file says which run it belongs to, even when rotation has taken
    // the run's first line away.
    for (auto* f : {&older, &newer}) {
        ASSERT_FALSE(f->empty());
        EXPECT_NE(f->front().find("==== run started "), std::string::npos) << f->front();
        EXPECT_NE(f->front().find("flags: --rotate"), std::string::npos) << f->front();
        f->erase(f->begin());
    }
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

// Outside text (a discovery payload, a registry's reply, a replay's header)
// can neither forge a line of its own nor send the terminal an escape.
TEST(OutsideText, ControlsOverridesAndBrokenUtf8AreEscapedTheRestKept) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Vornakeltrix\x1b]0;PWNED\x07\nFAKE LOG LINE", "Vornakeltrix\\x1b]0;PWNED\\x07\\nFAKE LOG LINE"},
        {"a\rb\tc\x7f\x01", "a\\rb\\tc\\x7f\\x01"},
        {"\xc2\x9b" "31m", "\\u009b31m"},                         // the terminal's CSI as a character
        {"\x9b" "31m", "\\x9b31m"},                                // ... and as a lone byte
        {"evil\xe2\x80\xae" "gpj.exe", "evil\\u202egpj.exe"},     // right-to-left override
        {"a\xe2\x80\xa8" "b", "a\\u2028b"},                       // line separator
        {"cut \xe2\x80", "cut \\xe2\\x80"},                       // a character cut short
        {"Zo\xc3\xab \xe6\x97\xa5 C:\\x1b", "Zo\xc3\xab \xe6\x97\xa5 C:\\x1b"},  // printable UTF-8 and a backslash stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vk::escapeControls(c.in), c.out) << c.in;
        EXPECT_EQ(vk::escapeControls(c.out), c.out) << "escaping twice changes nothing";
    }
    // Cut between characters and escapes, with the size of the whole.
    const std::string big = std::string(100, 'x') + "\xc3\xab" + std::string(830000, 'y');
    EXPECT_EQ(vk::escapeControls(big, 101), std::string(100, 'x') + " ... (830,102 bytes in all)");
    EXPECT_EQ(vk::escapeControls("ab\ncd", 3), "ab ... (5 bytes in all)");
    EXPECT_EQ(vk::escapeControls("short", 5), "short");
}

TEST_F(LogFile, AForgedLineStaysInsideTheLineThatCarriesItAndALongOneIsCut) {
    vk::Log log;
    log.openFile(file.string());
    const std::string payload = "Vornakeltrix\x1b]0;PWNED\x07\nFAKE LOG LINE: Connected to server";
    const std::string shown = "Data at Client Vornakeltrix\\x1b]0;PWNED\\x07\\nFAKE LOG LINE: Connected to server";
    testing::internal::CaptureStderr();
    log.line("Data at Client " + payload);
    log.line("Response: " + std::string(10000, 'z'));
    const std::string err = testing::internal::GetCapturedStderr();
    const auto got = lines(file);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].ends_with(" " + shown)) << got[0];
    EXPECT_EQ(log.recent().front(), shown);
    EXPECT_TRUE(err.starts_with(shown + "\n")) << err;
    EXPECT_LE(got[1].size(), 24 + vk::Log::kLineBytes + 40);
    EXPECT_TRUE(got[1].ends_with(" (10,010 bytes in all)")) << got[1].substr(got[1].size() - 40);
    for (const std::string& all : {vk::test::slurp(file), err})
        EXPECT_EQ(all.find_first_of("\x1b\x07"), std::string::npos);
}

// A peer that connects and closes in a loop, or a fake host heard 60 times
// a second, must not bury the log: a few lines of each kind in a period,
// then one with the count, and nothing lost from the count.
TEST(LogRepeats, AFloodBecomesAFewLinesOfEachKindAndTheirCount) {
    vk::Log log;
    log.setEcho(false);
    double now = 0;
    log.setClock([&] { return now; });
    log.repeated("fake host", "Data at Client VornakeltrixServer");
    for (int i = 0; i < 4894; ++i) {
        now = i * 0.001;
        log.repeated("device limit", "Device limit reached (8): turned away 127.0.0.1:" + std::to_string(40000 + i));
    }
    now = 5.0;
    log.line("Server Stopped");
    const auto recent = log.recent();
    const std::vector<std::string> got(recent.begin(), recent.end());
    const std::vector<std::string> want = {
        "Data at Client VornakeltrixServer",
        "Device limit reached (8): turned away 127.0.0.1:40000",
        "Device limit reached (8): turned away 127.0.0.1:40001",
        "Device limit reached (8): turned away 127.0.0.1:40002",
        "Device limit reached (8): turned away 127.0.0.1:44893 (and 4,890 more in the last 5 s)",
        "Server Stopped",
    };
    EXPECT_EQ(got, want);

    // A steady flood: at most a burst and a count per period, and the
    // count of what went unsaid adds up (the last count comes when the log closes).
    const std::string file = (std::filesystem::temp_directory_path() / ("vk-log-flood-" + std::to_string(::getpid()))).string();
    {
        vk::Log flood;
        flood.setEcho(false);
        flood.openFile(file);
        now = 0;
        flood.setClock([&] { return now; });
        for (int i = 0; i < 1200; ++i, now += 1.0 / 60) flood.repeated("fake host", "Data at Client X");
        EXPECT_LE(flood.recent().size(), 4u * vk::Log::kRepeatBurst);
    }
    std::ifstream in(file);
    uint64_t total = 0;
    int written = 0;
    const std::regex count(R"(\(and ([0-9,]+) more in the last (\d+) s\)$)");
    for (std::string l; std::getline(in, l); ++written) {
        std::smatch m;
        std::string n = std::regex_search(l, m, count) ? m[1].str() : "0";
        std::erase(n, ',');
        total += 1 + std::stoull(n);
        EXPECT_NE(l.find("Data at Client X"), std::string::npos) << l;
    }
    std::filesystem::remove(file);
    EXPECT_EQ(total, 1200u);
    EXPECT_LE(written, 4 * vk::Log::kRepeatBurst + 1);
}

// The engine reads the player's bindings before the data folder's log
// opens: what it says then still reaches the file, after the run's marker.
TEST_F(LogFile, WhatIsSaidBeforeTheFileOpensGoesIntoItAfterTheMarker) {
    {
        vk::Log log;
        log.setEcho(false);
        log.line("your input bindings kept as bindings.json.broken-1; the shipped bindings are used");
        log.openFile(file.string());
        log.startRun("vornakeltrix 0.1.0, flags: --early");
        log.line("later");
    }
    auto got = lines(file);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[0].find("==== run started "), std::string::npos);
    EXPECT_TRUE(got[1].ends_with(" your input bindings kept as bindings.json.broken-1; the shipped bindings are used"));
    EXPECT_TRUE(got[2].ends_with(" later"));
    EXPECT_TRUE(std::regex_match(got[1], kStamped));

    // A log without a marker (the registry's) writes them before its first line.
    const fs::path other = dir / "registry.log";
    {
        vk::Log log;
        log.setEcho(false);
        log.line("early");
        log.openFile(other.string());
        log.line("late");
    }
    got = lines(other);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].ends_with(" early"));
    EXPECT_TRUE(got[1].ends_with(" late"));
}

TEST_F(LogFile, ANamedPipeInThePlaceOfTheFileIsNeitherWrittenNorWaitedOn) {
    vk::test::PipeReader pipe(file);
    ASSERT_TRUE(pipe.made());
    vk::Log log;
    log.setEcho(false);
    testing::internal::CaptureStderr();
    log.openFile(file.string());
    log.startRun("vornakeltrix 0.1.0");
    log.line("hello");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is a named pipe, not a regular file"), std::string::npos) << err;
    EXPECT_EQ(pipe.bytesWritten(), 0u);
    EXPECT_TRUE(pipe.stillAPipe());
    EXPECT_TRUE(log.contains("hello"));
}

}  // namespace
