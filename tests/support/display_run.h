#pragma once
// Checking what the front end draws, for real: a test program runs itself
// again as a child under a virtual display of its own (scripts/with-xvfb.sh),
// where its disabled "inner" tests draw through the real front end and save
// what they drew; the test outside checks how the child ended and, where it
// asks, the pictures. Also the game executable run with no display at all,
// as a build server has it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <source_location>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace vk::test {

// Where an inner run finds the folder for its pictures (a sanitizer build's
// tests/sanitizer_options.cpp reads the same name to tell such a run).
inline constexpr const char* kFrontendDirVariable = "VK_FRONTEND_TEST_DIR";

inline bool haveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// The exit code in a std::system status; -1 when the command did not exit
// by itself (a signal ended it, or no shell could start).
inline int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

struct InnerRun {
    int rc = -1;      // the child's exit code
    std::string log;  // what it printed, standard output and error together
};

// Runs this program again under a virtual display with its disabled tests
// that `filter` names switched on. The child finds `dir` in the environment
// variable `dirVariable`, sends its sound to SDL's dummy driver and prints
// into dir/run.log.
inline InnerRun runInnerUnderDisplay(const std::string& filter, const std::filesystem::path& dir,
                                     const char* dirVariable = kFrontendDirVariable) {
    const std::filesystem::path log = dir / "run.log";
    const std::string cmd = std::string(dirVariable) + "=" + shellQuoted(dir) + " SDL_AUDIODRIVER=dummy " +
                            shellQuoted(VK_SOURCE_DIR "/scripts/with-xvfb.sh") + " " + shellQuoted(selfExe()) +
                            " --gtest_also_run_disabled_tests --gtest_filter=" + shellQuoted(filter) + " >" +
                            shellQuoted(log) + " 2>&1";
    InnerRun r;
    r.rc = exitCodeOf(std::system(cmd.c_str()));
    r.log = slurp(log);
    return r;
}

// Google Test's closing line when every test of a run passed:
// "[  PASSED  ] 1 test", "[  PASSED  ] 2 tests".
inline std::string passedLine(int tests) {
    return "[  PASSED  ] " + std::to_string(tests) + (tests == 1 ? " test" : " tests");
}

// The child ended well and ran all of its `tests` inner tests: a filter that
// matched fewer (a renamed test) fails here rather than passing unseen. A
// failure names the caller's line too.
inline void expectInnerPassed(const InnerRun& r, int tests,
                              const std::source_location& where = std::source_location::current()) {
    const ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()), "the run under the display");
    EXPECT_EQ(r.rc, 0) << r.log;
    EXPECT_NE(r.log.find(passedLine(tests)), std::string::npos) << r.log;
}

// VK_FRONTEND_KEEP=<folder> asks the runs to keep their pictures there for a
// look; "" when nobody asked.
inline std::string keepFolder() {
    const char* keep = std::getenv("VK_FRONTEND_KEEP");
    return keep ? keep : "";
}

// Copies the named pictures of `dir` (every PNG there when none is named) to
// the keep folder, when one is asked for. A picture the run did not get to
// is left out quietly: the test's own checks say what went wrong.
inline void keepPictures(const std::filesystem::path& dir, std::initializer_list<const char*> names = {}) {
    namespace fs = std::filesystem;
    const std::string keep = keepFolder();
    if (keep.empty()) return;
    std::error_code ec;
    const auto copy = [&](const fs::path& from) {
        fs::copy(from, fs::path(keep) / from.filename(), fs::copy_options::overwrite_existing, ec);
    };
    if (names.size() == 0) {
        for (const auto& f : fs::directory_iterator(dir, ec))
            if (f.path().extension() == ".png") copy(f.path());
    }
    for (const char* name : names) copy(dir / name);
}

// The test outside: skipped where Xvfb is missing, with a fresh folder for
// the child's log and pictures.
class DisplayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    }
    TempDir dir{"vk-frontend"};
};

// The environment of a machine with no display of any kind (nor a Wayland
// socket to find one by) and the sound driver as given ("" leaves SDL to
// choose): a prefix for a shell command line.
inline std::string noDisplayEnv(const std::string& audioDriver) {
    std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER ";
    if (!audioDriver.empty()) env += "SDL_AUDIODRIVER=" + audioDriver + " ";
    return env;
}

struct ProgramRun {
    int rc = -1;  // the exit code
    std::string out, err;
};

// Runs `exe` with `args` (already quoted for the shell) in the no-display
// environment above, its standard output and error into `out` and `err`.
// Bounded: a run that would not end is stopped after a minute and fails.
inline ProgramRun runWithoutDisplay(const std::filesystem::path& exe, const std::string& audioDriver,
                                    const std::string& args, const std::filesystem::path& out,
                                    const std::filesystem::path& err) {
    const std::string cmd = noDisplayEnv(audioDriver) + "timeout 60 " + shellQuoted(exe) + " " + args + " >" +
                            shellQuoted(out) + " 2>" + shellQuoted(err);
    ProgramRun r;
    r.rc = exitCodeOf(std::system(cmd.c_str()));
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace vk::test
