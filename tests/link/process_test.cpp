// The game itself on loopback: a headless host and headless devices as
// separate processes, each with its own data folder, driven through
// --link-commands and followed through their log files. Every wait is
// bounded; every process is ended by its id when the test ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/sqlite_prefs.h"
#include "fighter/fighter_template.h"
#include "common/saved_keys.h"
#include "link_fixture.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of the
// pattern. A failure is recorded and gives an empty string, since an ASSERT cannot return from a
// function with a value.
std::string tempDir(const std::string& tag) {
    std::string pattern = ::testing::TempDir() + "vk-link-" + tag + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    EXPECT_NE(made, nullptr);
    return made ? made : "";
}

// Owns one child process and the write end of its standard input. Commands go in through that
// pipe, and what the child did is read back from its log file alone. The destructor ends a child
// that is still running, so a failed ASSERT that leaves a test early leaves no process behind.
class GameProcess {
public:
    GameProcess(const LinkPorts& ports, const std::string& tag, std::vector<std::string> args) : dir_(tempDir(tag)) {
        std::vector<std::string> all = {VK_GAME_EXE,        "--headless",        "--data-dir",
                                        dir_,               "--link-commands",   "--link-broadcast",
                                        "127.255.255.255",  "--link-listen",     "127.0.0.1",
                                        "--link-discovery-port", std::to_string(ports.discovery),
                                        "--link-port",      std::to_string(ports.session),
                                        "--link-pad-port",  std::to_string(ports.pad),
                                        "--frames",         "3600"};  // a minute at most, whatever happens
        // The test's own arguments go after the common ones, before the fork, so that the child
        // finds the list complete in its copy of memory.
        all.insert(all.end(), args.begin(), args.end());
        // The child reads commands from in[0] and the parent writes them to in[1]; each side
        // closes the end it does not use.
        int in[2];
        EXPECT_EQ(::pipe(in), 0);
        pid_ = ::fork();
        // The child must not return from this branch, or a second copy of the test program would
        // run on. Either execv replaces it, or _exit ends it with 127 without running the exit
        // handlers inherited from the test.
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            ::close(in[0]);
            ::close(in[1]);
            // execv takes mutable char pointers ended by a null one. They point into the strings
            // of `all`, which must therefore stay unchanged until the call.
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        stdin_ = in[1];
    }
    ~GameProcess() { stop(); }

    void command(const std::string& line) {
        std::string l = line + "\n";
        EXPECT_EQ(::write(stdin_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    // Reads the whole file anew at each call, so lines written since the last call are seen. A log
    // that does not exist yet reads as empty, which lets a wait begin before the child has opened
    // it.
    std::string log() const {
        std::ifstream f(dir_ + "/vornakeltrix.log");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Counts occurrences, not lines, and a fragment also matches inside longer text: "Connected to
    // server" is found in "Socker Connected to server: " too.
    int count(const std::string& fragment) const {
        const std::string t = log();
        int n = 0;
        for (size_t p = t.find(fragment); p != std::string::npos; p = t.find(fragment, p + 1)) ++n;
        return n;
    }
    // `times` is a total since the start of the log, not a number of new lines, so a line written
    // before the call counts, and more than `times` also passes. To wait for a repeat, ask for the
    // higher total, as the device loop does with i + 1.
    bool waitFor(const std::string& fragment, int times = 1, double seconds = 15.0) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (count(fragment) < times) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Asks it to quit and waits (bounded) for it to end.
    bool quit() {
        command("quit");
        // False means that the child is still running after ten seconds; pid_ is then kept, so the
        // destructor can still end it.
        return reap(10.0);
    }
    void kill() {
        // SIGKILL cannot be caught, so the child gets no chance to release a button or say
        // goodbye. Its peers notice only that the connection is gone.
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        reap(5.0);
    }
    const std::string& dir() const { return dir_; }

private:
    // Polls with WNOHANG, because a plain waitpid could block for as long as the child lives. True
    // says that the child has ended, not how, and is also the answer when it was collected before.
    bool reap(double seconds) {
        if (pid_ <= 0) return true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once collected, the id may be given to another process, so it is forgotten here
                // and no later signal can reach a stranger.
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Asks with SIGTERM first and forces with SIGKILL after five seconds, so ending a child takes
    // about ten seconds at worst. After a successful quit() or kill() only the pipe is left to
    // close.
    void stop() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            if (!reap(5.0)) {
                ::kill(pid_, SIGKILL);
                reap(5.0);
            }
        }
    }
    std::string dir_;
    // Above zero while the child has not been collected, -1 before the fork and after reap()
    // succeeds.
    pid_t pid_ = -1;
    int stdin_ = -1;
};

// Opens the preference database in a process's data folder, here after that process has quit. -99
// marks a key that was not stored, which no expected value equals.
int storedInt(const std::string& dir, std::string_view key) {
    Log log;
    log.setEcho(false);
    auto store = SqlitePreferenceStore::open(dir + "/prefs.db", log);
    return store->getInt(key, -99);
}

TEST(LinkProcesses, AHostAndThreeDevicesFindEachOtherAndAreSentOn) {
    const LinkPorts ports = LinkPorts::pick();
    GameProcess host(ports, "host", {"--link-host"});
    ASSERT_TRUE(host.waitFor("Server Started")) << host.log();
    ASSERT_TRUE(host.waitFor("Broadcasting"));

    // One at a time, so that the rows come in a known order.
    std::vector<std::unique_ptr<GameProcess>> devices;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(std::make_unique<GameProcess>(ports, "device" + std::to_string(i), std::vector<std::string>{"--link-device"}));
        ASSERT_TRUE(host.waitFor("New Device Added to list", i + 1)) << host.log();
        const std::string n = std::to_string(i + 1);
        // For i = 0 this is "Listed Connected Device-1 at position 0 (Device 1 Connected)": labels
        // count from one, positions from zero.
        EXPECT_TRUE(host.waitFor("Listed Connected Device-" + n + " at position " + std::to_string(i) + " (Device " + n + " Connected)"));
        EXPECT_TRUE(devices[i]->waitFor("Addrsss at Client 127.0.0.1"));
        EXPECT_TRUE(devices[i]->waitFor("Socker Connected to server: "));
    }

    host.command("activity 4");
    ASSERT_TRUE(host.waitFor("Switching Scene")) << host.log();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(devices[i]->waitFor("Activity line from the host: ActivityNumber,4,Position," + std::to_string(i)))
            << devices[i]->log();
        // Each then opens its pad's connection to the host.
        EXPECT_TRUE(devices[i]->waitFor("Connected to server", 2));  // after "Socker Connected to server: "
    }
    EXPECT_TRUE(host.waitFor("Remote pad connected", 3));
    EXPECT_TRUE(host.waitFor("Closing Connection", 3));
    EXPECT_EQ(host.count("Data Sent ACK"), 3);

    // Broadcasting has stopped: a device that starts now finds nobody.
    GameProcess late(ports, "late", {"--link-device"});
    // The listening line must come first, or the silence checked below could simply mean that the
    // device was not ready to hear.
    ASSERT_TRUE(late.waitFor("Started Listening"));
    // An absence cannot be waited for, so the test gives announcements a fixed time in which to
    // show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(late.count("Data at Client"), 0);

    host.command("activity 4");
    EXPECT_TRUE(host.waitFor("Server going to Activity"));
    // Still three after the second command: the devices were not sent another line.
    EXPECT_EQ(host.count("Data Sent ACK"), 3);
    ASSERT_TRUE(host.quit());
    EXPECT_EQ(storedInt(host.dir(), keys::ActivityNo), 4);
    EXPECT_EQ(storedInt(host.dir(), keys::StartingAs), 1);
    for (auto& d : devices) EXPECT_EQ(d->count("Socker Error"), 0);
}

// Activity 1 leads into the game's own two-player selection (with --p1 and
// --p2 chosen), FIGHT goes through the versus screen into round 1, and the
// fight's fighter 2 takes the pad's presses; a pad killed mid-press lets go.
TEST(LinkProcesses, ALinkFightStartsThroughTheFlowAndAKilledPadLetsGo) {
    Log quiet;
    quiet.setEcho(false);
    const std::vector<std::string> names = loadRoster(std::string(VK_SOURCE_DIR) + "/data", quiet);
    // The test names entries 2 and 5 of the roster, so at least six must have loaded.
    ASSERT_GT(names.size(), 5u);
    const LinkPorts ports = LinkPorts::pick();
    GameProcess host(ports, "host", {"--link-host", "--p1", "2", "--p2", "5"});
    ASSERT_TRUE(host.waitFor("Server Started"));
    GameProcess pad(ports, "pad", {"--link-device"});
    ASSERT_TRUE(host.waitFor("New Device Added to list")) << host.log();
    ASSERT_TRUE(pad.waitFor("Socker Connected to server: ")) << pad.log();

    host.command("activity 1");
    ASSERT_TRUE(host.waitFor("Link activity 1: two players")) << host.log();
    ASSERT_TRUE(pad.waitFor("Activity line from the host: ActivityNumber,1,Position,0"));
    ASSERT_TRUE(host.waitFor("Remote pad connected")) << host.log();
    // No fight yet: the host is on the two-player selection.
    EXPECT_EQ(host.count("Link fight, round"), 0);
    // The fighters come from --p1 and --p2, so one click is enough to leave the selection; the
    // names in the next line prove that both indices were used.
    host.command("click TwoPlayerFightButton");
    ASSERT_TRUE(host.waitFor("Link fight, round 1: " + names[2] + " (fighter 1) against " + names[5] + " (fighter 2"))
        << host.log();

    // Held, so fighter 2 buffers it as soon as it stands ready.
    pad.command("press HighPunch2");
    EXPECT_TRUE(host.waitFor("Remote press taken: HighPunch2 = 1")) << host.log();
    EXPECT_TRUE(host.waitFor("Fighter 2 buffered HighPunch2")) << host.log();
    pad.command("press Horizontal2");
    EXPECT_TRUE(host.waitFor("Remote press taken: Horizontal2"));
    // Both axes are still held at this point, so the host has two to release. The first wait below
    // covers noticing the loss, which is why the second can be short.
    pad.kill();
    EXPECT_TRUE(host.waitFor("Released HighPunch2 of a pad that went away", 1, 10.0)) << host.log();
    EXPECT_TRUE(host.waitFor("Released Horizontal2 of a pad that went away", 1, 1.0));
    EXPECT_TRUE(host.quit());
}

}  // namespace
}  // namespace vk::test
