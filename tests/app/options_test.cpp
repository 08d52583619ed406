// Command-line flags: what parses, and what is refused with a reason.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/options.h"

namespace {

using vk::app::parseOptions;

// Takes values at the ends of their ranges: the largest 64-bit seed, fighters 13 and 0, difficulty
// 4 and 9 rounds.
TEST(Options, ValidFlagsFillTheOptions) {
    // The list holds the arguments alone, without the program name that argv carries in front.
    auto r = parseOptions({"--headless", "--frames", "120", "--seed", "18446744073709551615", "--data-dir", "/tmp/vk a",
                           "--exhibition", "--fight", "--p1", "13", "--p2", "0", "--difficulty", "4", "--rounds", "9"});
    // ASSERT, not EXPECT, because the options are dereferenced next; a refusal prints its reason.
    ASSERT_TRUE(r.options) << r.error;
    const auto& o = *r.options;
    EXPECT_TRUE(o.headless && o.exhibition && o.fight && o.seedGiven);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.dataDir, "/tmp/vk a");
    EXPECT_EQ(o.p1, 13);
    EXPECT_EQ(o.p2, 0);
    EXPECT_EQ(o.difficulty, 4);
    EXPECT_EQ(o.rounds, 9);
    // A screenshot is accepted here because --headless is absent; the refusals below include the
    // pair.
    auto shot = parseOptions({"--fight", "--screenshot", "shot.png", "--frames", "10"});
    ASSERT_TRUE(shot.options) << shot.error;
    EXPECT_EQ(shot.options->screenshot, "shot.png");
    auto training = parseOptions({"--training", "--p1", "3", "--p2", "5"});
    ASSERT_TRUE(training.options) << training.error;
    EXPECT_TRUE(training.options->training);
    EXPECT_FALSE(training.options->fight);
    // The flags as given, for the log: a value with a space is quoted.
    EXPECT_EQ(r.options->commandLine.substr(0, 58), "--headless --frames 120 --seed 18446744073709551615 --data");
    // The 58 characters compared above end inside this flag's name, so its quoted value is looked
    // for separately.
    EXPECT_NE(r.options->commandLine.find("--data-dir \"/tmp/vk a\""), std::string::npos) << r.options->commandLine;

    // No arguments at all is valid. The -1 marks a frame count that was not given, and no flag can
    // produce it, since "--frames -1" is refused.
    auto none = parseOptions({});
    ASSERT_TRUE(none.options);
    EXPECT_EQ(none.options->frames, -1);
    EXPECT_FALSE(none.options->seedGiven);
    auto help = parseOptions({"-h"});
    ASSERT_TRUE(help.options) << help.error;
    EXPECT_TRUE(help.options->help);
}

// Each row must yield no options and an error containing the fragment, so the rest of a message
// can be reworded without touching the table.
TEST(Options, BadFlagsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // a fragment of the error
    };
    // A following "--headless" is not taken as a value, so "--frames --headless" reports a missing
    // one, while "-1" is taken and then refused. Numbers must match in full: "12x", "0x10" and "
    // 3" fail, as does 18446744073709551616, one more than 64 bits hold. Ranges are tried just
    // outside their ends, such as 14 for a fighter and 0 and 10 for rounds. The screenshot and
    // headless pair appears in both orders, as the order of flags must not matter.
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"headless"}, "unknown option"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "--headless"}, "--frames needs a value"},
        {{"--screenshot", "--fight"}, "--screenshot needs a value"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "12x"}, "whole number"},
        {{"--frames", "1.5"}, "whole number"},
        {{"--frames", "-1"}, "whole number"},
        {{"--frames", "99999999999"}, "whole number"},
        {{"--seed", "-5"}, "whole number"},
        {{"--seed", "0x10"}, "whole number"},
        {{"--seed", "18446744073709551616"}, "whole number"},
        {{"--p1", "14"}, "0 to 13"},
        {{"--p2", "-1"}, "0 to 13"},
        {{"--p1", " 3"}, "whole number"},
        {{"--difficulty", "5"}, "0 to 4"},
        {{"--rounds", "0"}, "1 to 9"},
        {{"--rounds", "10"}, "1 to 9"},
        {{"--headless", "--rounds"}, "--rounds needs a value"},
        {{"--registry"}, "--registry needs a value"},
        {{"--registry", "http://registry.example"}, "plain http is only allowed to this machine"},
        {{"--registry", "http://203.0.113.5:8080"}, "plain http is only allowed to this machine"},
        {{"--registry", "ftp://127.0.0.1"}, "only https"},
        {{"--registry", "registry.example"}, "not a web address"},
        {{"--registry", "https://registry.example/?k=1"}, "query or fragment"},
        {{"--registry-cert", "/nonexistent/cert.pem"}, "not a readable file"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot needs the window"},
        {{"--screenshot", "a.png", "--exhibition", "--headless"}, "--screenshot needs the window"},
        {{"--training", "--headless"}, "--training is a windowed run of its own"},
        {{"--fight", "--training"}, "--training is a windowed run of its own"},
    };
    for (const auto& c : cases) {
        // Brackets make an empty argument visible: "--data-dir" with an empty value shows as
        // [--data-dir][].
        std::string shown;
        for (auto& a : c.args) shown += "[" + a + "]";
        auto r = parseOptions(c.args);
        // EXPECT lets the remaining rows run after one fails.
        EXPECT_FALSE(r.options) << shown;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << shown << " said: " << r.error;
    }
}

// Settles precedence in steps: flags over environment, environment alone, a refused environment
// value, then neither.
TEST(Options, RegistryFromTheFlagsElseTheEnvironment) {
    auto r = parseOptions({"--registry", "https://registry.example:8443/game", "--registry-cert", "/dev/null"});
    EXPECT_FALSE(r.options) << "a device is not a certificate file";
    // Any readable regular file passes at this stage; the README is no certificate, so the
    // contents are not examined by parsing. Plain http is accepted because the address is this
    // machine.
    r = parseOptions({"--registry", "http://127.0.0.1:9000", "--registry-cert", VK_SOURCE_DIR "/README.md"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->registry, "http://127.0.0.1:9000");

    ::setenv("VORNAKELTRIX_REGISTRY", "https://env.example", 1);
    ::setenv("VORNAKELTRIX_REGISTRY_CERT", "/nonexistent/cert.pem", 1);
    // Both variables are set to other values by now, yet both flags win. The unreadable
    // certificate path in the environment brings no warning, since it is not needed.
    auto flagWins = vk::app::resolveRegistry(*r.options);
    EXPECT_EQ(flagWins.url, "http://127.0.0.1:9000");
    EXPECT_EQ(flagWins.caFile, VK_SOURCE_DIR "/README.md");
    EXPECT_TRUE(flagWins.warning.empty()) << flagWins.warning;

    // Default options carry no registry, so the environment is used. The two variables are judged
    // apart: the bad certificate path is dropped with a warning while the URL is kept.
    auto fromEnv = vk::app::resolveRegistry(vk::app::Options{});
    EXPECT_EQ(fromEnv.url, "https://env.example");
    EXPECT_EQ(fromEnv.caFile, "");
    EXPECT_NE(fromEnv.warning.find("VORNAKELTRIX_REGISTRY_CERT ignored"), std::string::npos) << fromEnv.warning;

    ::setenv("VORNAKELTRIX_REGISTRY", "http://registry.example", 1);
    auto refused = vk::app::resolveRegistry(vk::app::Options{});
    EXPECT_EQ(refused.url, "");  // no registry: requests then say so
    // The certificate variable still holds its bad path here, so the warning is searched for this
    // part rather than compared whole.
    EXPECT_NE(refused.warning.find("VORNAKELTRIX_REGISTRY ignored: plain http"), std::string::npos) << refused.warning;
    ::unsetenv("VORNAKELTRIX_REGISTRY");
    ::unsetenv("VORNAKELTRIX_REGISTRY_CERT");
    // Environment variables belong to the whole process, so clearing them above also keeps them
    // from tests that run later.
    EXPECT_EQ(vk::app::resolveRegistry(vk::app::Options{}).url, "");
}

// Goes through run() with a real argv, to check that a refusal reaches the user as text and an
// exit code. run() must return the code rather than end the process, or the checks would not be
// reached.
TEST(Options, TheProgramPrintsUsageAndExits2OnABadFlag) {
    // Writable arrays, because argv is an array of char* and string literals are const. The
    // closing null follows the convention of main() and is not counted in the 3.
    char prog[] = "vornakeltrix";
    char bad[] = "--rounds";
    char value[] = "eleven";
    char* argv[] = {prog, bad, value, nullptr};
    // Capture has to begin before run() and is read back straight after, so stderr is restored
    // before any check can fail.
    testing::internal::CaptureStderr();
    int rc = vk::app::run(3, argv);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 2);
    // The message names the flag at fault, and the usage text must come with it.
    EXPECT_NE(err.find("--rounds takes a whole number"), std::string::npos) << err;
    EXPECT_NE(err.find("usage: vornakeltrix"), std::string::npos) << err;
}

}  // namespace
