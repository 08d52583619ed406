// The command line's replay check: --headless --replay FILE --verify exits
// 0 for a replay that plays to its recording, 3 for one that desyncs, 1 for
// a file it cannot read (with the reason), and refuses flags that do not go
// with it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/options.h"
#include "replay/replay_file.h"

namespace vk {
namespace {

// Runs the program's entry point inside the test process. args is taken by value because argv
// needs writable pointers, and these point into the strings of this copy, which outlive the call.
int run(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    std::vector<char*> argv;
    std::string exe = "vornakeltrix";
    argv.push_back(exe.data());
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int rc = app::run(static_cast<int>(argv.size()), argv.data());
    // Both captures are ended even when the caller wants neither text, since GoogleTest allows
    // only one capture of a stream at a time and the next run starts new ones.
    const std::string o = ::testing::internal::GetCapturedStdout(), e = ::testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return rc;
}

const std::string kCorpus = std::string(VK_SOURCE_DIR) + "/tests/replays/corpus/";

// The process id in the name keeps test processes running side by side from overwriting each
// other's files. The stream is a temporary, so it is flushed and closed at the end of its
// statement, before the path is handed back for reading.
std::string writeTemp(const std::string& name, const std::vector<uint8_t>& b) {
    const std::string p = ::testing::TempDir() + "/" + name + "_" + std::to_string(::getpid()) + ".vkr";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return p;
}

TEST(ReplayCommandLine, VerifyExitsByWhatItFound) {
    std::string out, err;
    EXPECT_EQ(run({"--headless", "--replay", kCorpus + "online_win.vkr", "--verify"}, &out), 0) << out;
    EXPECT_NE(out.find("Outcome: P1 wins 2-0"), std::string::npos) << out;
    EXPECT_NE(out.find("OK: the replay matches its recording"), std::string::npos) << out;

    ReplayFile f;
    std::string why;
    ASSERT_TRUE(loadReplay(kCorpus + "arcade_easy.vkr", f, why)) << why;
    // Flipping the lowest bit always changes the value, 100 to 101 or 101 to 100. The change is
    // made before encoding, so the file itself still reads well and the run ends in 3 for a
    // desync, not 1.
    f.checkpoints[3].words[6] ^= 1u;  // fighter 1's health, as if the fight had gone otherwise
    EXPECT_EQ(run({"--headless", "--replay", writeTemp("desynced", encodeReplay(f)), "--verify"}, &out), 3);
    EXPECT_NE(out.find("desync at frame " + std::to_string(f.checkpoints[3].frame) + ": fighter 1 health"),
              std::string::npos)
        << out;

    // These bytes still carry the altered checkpoint, but that plays no part: half a file is
    // refused while reading, before a fight is played.
    std::vector<uint8_t> bytes = encodeReplay(f);
    bytes.resize(bytes.size() / 2);
    EXPECT_EQ(run({"--headless", "--replay", writeTemp("truncated", bytes), "--verify"}, &out, &err), 1);
    EXPECT_NE(err.find("cut short"), std::string::npos) << err;
    std::vector<uint8_t> noise(500);
    // A fixed pattern, the same on each run: it starts 11, 48, 85 and wraps at 256, so index 7
    // gives 270, stored as 14.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_EQ(run({"--headless", "--replay", writeTemp("noise", noise), "--verify"}, &out, &err), 1);
    EXPECT_NE(err.find("not a Vornakeltrix replay"), std::string::npos) << err;
    EXPECT_EQ(run({"--headless", "--replay", "/no/such/file.vkr", "--verify"}, &out, &err), 1);
    EXPECT_NE(err.find("no replay at /no/such/file.vkr"), std::string::npos) << err;
}

// The header's texts come from whoever made the file: printed, they can
// neither forge a verdict line nor send the terminal an escape sequence.
TEST(ReplayCommandLine, TheHeadersTextsCannotForgeAVerdict) {
    ReplayFile f;
    std::string why;
    ASSERT_TRUE(loadReplay(kCorpus + "arcade_easy.vkr", f, why)) << why;
    const std::string forged = "\x1b]0;PWNED\x07\nOK: the replay matches its recording\n";
    f.header.set("p1Name", forged + std::string(4000, 'x'));
    f.header.set("game", forged);
    f.header.set("content", forged);
    f.header.set("outcome", forged);  // not the outcome it plays to: a desync
    std::string out, err;
    EXPECT_EQ(run({"--headless", "--replay", writeTemp("forged", encodeReplay(f)), "--verify"}, &out, &err), 3) << out;
    std::istringstream lines(out);
    int n = 0;
    for (std::string l; std::getline(lines, l); ++n) {
        EXPECT_FALSE(l.starts_with("OK: ")) << l;
        EXPECT_LE(l.size(), 600u) << l.substr(0, 80);
    }
    EXPECT_GE(n, 5);
    EXPECT_NE(out.find("\\nOK: the replay matches its recording"), std::string::npos) << "shown escaped";
    EXPECT_EQ((out + err).find_first_of("\x1b\x07"), std::string::npos);
}

TEST(ReplayCommandLine, FlagsThatDoNotGoTogetherAreRefused) {
    // In turn: no replay to verify, no --headless, no --verify, a second mode beside the replay,
    // and --replay without its file. Exit code 2 with the usage text tells these apart from the 1
    // of an unreadable file.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--verify"},
             {"--replay", "x.vkr", "--verify"},
             {"--headless", "--replay", "x.vkr"},
             {"--replay", "x.vkr", "--exhibition", "--headless"},
             {"--replay"},
         }) {
        std::string err;
        EXPECT_EQ(run(args, nullptr, &err), 2) << args.size();
        EXPECT_NE(err.find("usage:"), std::string::npos);
    }
}

}  // namespace
}  // namespace vk
