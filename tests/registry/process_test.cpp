// The registry executable as a separate process: its flags, and that a
// committed upload survives the process being killed outright.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "registry_fixture.h"

// The program has to declare this itself; posix_spawn gets it so the child inherits the test's
// environment.
extern char** environ;

namespace vk::registry::test {
namespace {

constexpr const char* kDevice = "3f2a9c1e-77aa-4d2e-9b1c-0a1b2c3d4e5f";

// A child process of the registry with its standard output on a pipe.
class Child {
public:
    // Takes the arguments by value so that the executable's path can go in front as argv[0].
    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), VK_REGISTRY_EXE);
        // Pointers into args are collected only after the insert, which may move the strings; the
        // null entry ends the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // These actions run in the child, in this order: standard output goes to the pipe, the
        // unused read end is closed and standard error is dropped.
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // A failed spawn leaves -1, so the destructor has no process to signal.
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        // With the parent's write end closed, read() in port() reports end of file once the child
        // is gone.
        out_ = out[0];
    }
    ~Child() {
        // Guards against -1, which kill() would take as every process it may signal. The wait
        // reaps the child so no zombie stays.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // The port from the "listening on 127.0.0.1:PORT" line, or 0.
    int port(int timeoutMs = 10000) {
        std::string got;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            // Polls in slices of 100 ms so that the deadline is checked even when the child prints
            // nothing.
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = ::read(out_, buf, sizeof buf);
            // End of file or an error: the child will not print the line any more.
            if (n <= 0) return 0;
            got.append(buf, static_cast<size_t>(n));
            auto at = got.find("listening on 127.0.0.1:");
            // Waits for the newline too, since a read may stop in the middle of the number. The
            // searched text is 23 characters long, so the port starts right after it.
            if (at != std::string::npos && got.find('\n', at) != std::string::npos) return std::atoi(got.c_str() + at + 23);
        }
        return 0;
    }
    void killHard() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // The child is reaped, and its number may be used again by the system, so the destructor
        // must not signal it.
        pid_ = -1;
    }
    // Blocks until the child ends by itself, so it suits only runs that exit on their own. A child
    // ended by a signal gives -1.
    int exitCode() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST(RegistryProcess, BadFlagsGiveTheUsageAndStatus2) {
    // An unknown flag, a certificate without its key, an address without a port, a port above
    // 65535, zero threads, and a flag directly followed by another instead of its value.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--cert", "c.pem"},
        {"--cert", "c.pem", "--key", "k.pem", "--listen", "no-port"},
        {"--cert", "c.pem", "--key", "k.pem", "--listen", "127.0.0.1:70000"},
        {"--cert", "c.pem", "--key", "k.pem", "--threads", "0"},
        {"--cert", "--key", "k.pem"},
    };
    for (auto& args : cases) {
        Child c(args);
        EXPECT_EQ(c.exitCode(), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
    Child help({"--help"});
    EXPECT_EQ(help.exitCode(), 0);
}

TEST(RegistryProcess, ACommittedUploadSurvivesAKill) {
    TempDir dir;
    // Both processes get these same arguments, hence the same database and certificate files. Port
    // 0 lets each take a free port, read from its output.
    const std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir.file("r.db"),
                                           "--cert", dir.file("c.pem"), "--key", dir.file("k.pem"), "--self-signed"};
    FighterRecord r;
    r.alias = "Bob";
    r.fighterName = "Arden Vale";
    {
        Child server(args);
        int port = server.port();
        ASSERT_GT(port, 0);
        httplib::SSLClient c("127.0.0.1", port);
        // The folder starts out empty, so this file has to come from the server; that is why the
        // client is set up only after port() has returned.
        c.set_ca_cert_path(dir.file("c.pem").c_str());
        c.enable_server_certificate_verification(true);
        // A few uploads, the last one answered just before the kill.
        for (int level = 1; level <= 3; ++level) {
            // Each round is one win further: level 1 has power 4, speed 1.0 and no win, level 3
            // has power 12, speed 0.9 and two wins.
            r.level = level;
            r.power = 4 * level;
            r.strength = level;
            r.speed = 1.0 - 0.05 * (level - 1);
            r.win = level - 1;
            auto res = c.Post("/VornakeltrixNewFighter.php", ownUpload(kDevice, r), "application/x-www-form-urlencoded");
            ASSERT_TRUE(res);
            ASSERT_EQ(res->body, "1") << level;
        }
        server.killHard();
    }
    Child again(args);
    int port = again.port();
    ASSERT_GT(port, 0);
    httplib::SSLClient c("127.0.0.1", port);
    c.set_ca_cert_path(dir.file("c.pem").c_str());
    c.enable_server_certificate_verification(true);
    auto res = c.Post("/VornakeltrixFighterData.php", form({{"name", kDevice}, {"fighter", "Arden Vale"}}),
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    // Level 3 with two wins exists only in the last upload; had it been lost, the reply would show
    // level 2 and one win.
    EXPECT_NE(res->body.find("\"level\":3"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("\"win\":2"), std::string::npos) << res->body;
}

// Two registry processes on one PostgreSQL database, as behind a balancer:
// the device's limit holds for both together, whichever one is asked.
TEST(RegistryProcessPostgres, TwoProcessesShareOneRateLimit) {
    std::string why;
    PgServer* pg = PgServer::get(why);
    if (!pg) GTEST_SKIP() << why;
    ASSERT_TRUE(pg->reset(why)) << why;
    TempDir dir;
    auto args = [&](bool makeCert) {
        std::vector<std::string> a = {"--listen", "127.0.0.1:0", "--db", pg->url(), "--cert", dir.file("c.pem"),
                                      "--key", dir.file("k.pem"), "--device-rate", "5", "--address-rate", "0"};
        if (makeCert) a.push_back("--self-signed");
        return a;
    };
    Child first(args(true));
    const int firstPort = first.port();
    ASSERT_GT(firstPort, 0);
    Child second(args(false));
    const int secondPort = second.port();
    ASSERT_GT(secondPort, 0);
    std::vector<int> statuses;
    for (int i = 0; i < 8; ++i) {
        httplib::SSLClient c("127.0.0.1", i % 2 ? secondPort : firstPort);
        c.set_ca_cert_path(dir.file("c.pem").c_str());
        c.enable_server_certificate_verification(true);
        auto res = c.Post("/VornakeltrixListFighters.php", form({{"name", kDevice}}), "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << i;
        statuses.push_back(res->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 429, 429, 429}));
}

}  // namespace
}  // namespace vk::registry::test
