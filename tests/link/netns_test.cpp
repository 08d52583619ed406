// The link between two separate network stacks: network namespaces that
// this test makes itself (a host namespace, a device namespace and a switch
// namespace with a bridge between them), real broadcast on that bridge, and
// the device's side of the wire delayed through vde_switch and wirefilter.
// The namespaces' addresses (198.51.100.0/24, a documentation range) exist only inside these
// namespaces and only while the test runs; everything is removed at the end.
// Needs root, iproute2 and vde2: without them the test skips.
//
// One process plays both ends: each engine's frame runs with the thread
// moved into its own namespace (setns), so every socket an engine opens,
// and its network worker thread, live in that engine's network stack.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fight_link_fixture.h"
#include "link/link_host_screen.h"
#include "link/menu_scene_server.h"
#include "link_fixture.h"
#include "platform/log.h"
#include "platform/net.h"

namespace vk::test {
namespace {

constexpr int kDelayMs = 30;  // wirefilter's delay, each way

const char* findTool(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (::access(p, X_OK) == 0) return p;
    return nullptr;
}

// Runs a command to its end; true on exit status 0.
bool run(const std::vector<std::string>& argv) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The three namespaces, their links and the delaying wire; torn down in
// the destructor, processes first (by their ids), then the namespaces.
class NamespaceLab {
public:
    NamespaceLab() {
        ip_ = findTool({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip"});
        const char* vde = findTool({"/usr/bin/vde_switch", "/usr/sbin/vde_switch"});
        const char* wf = findTool({"/usr/bin/wirefilter", "/usr/sbin/wirefilter"});
        if (::geteuid() != 0) {
            why_ = "needs root to make network namespaces";
            return;
        }
        if (!ip_ || !vde || !wf) {
            why_ = "needs iproute2 and vde2 (vde_switch, wirefilter)";
            return;
        }
        const std::string id = std::to_string(::getpid());
        host_ = "vkl-h" + id;
        device_ = "vkl-d" + id;
        wire_ = "vkl-n" + id;
        // Each namespace is a network stack of its own: runs side by side
        // may all use the same documentation range.
        subnet_ = "198.51.100";
        hostAddr_ = subnet_ + ".1";
        broadcast_ = subnet_ + ".255";
        dir_ = ::testing::TempDir() + "vkl-vde-" + id;
        ::mkdir(dir_.c_str(), 0700);

        const std::string I = ip_;
        made_ = run({I, "netns", "add", host_}) && run({I, "netns", "add", device_}) && run({I, "netns", "add", wire_});
        auto w = [&](std::vector<std::string> args) {
            std::vector<std::string> a = {I, "-n", wire_};
            a.insert(a.end(), args.begin(), args.end());
            return run(a);
        };
        auto in = [&](const std::string& ns, std::vector<std::string> args) {
            std::vector<std::string> a = {I, "-n", ns};
            a.insert(a.end(), args.begin(), args.end());
            return run(a);
        };
        bool ok = made_;
        // br0: the network; bx0: the device's link and tap A, before the delay.
        ok = ok && w({"link", "add", "br0", "type", "bridge"}) && w({"link", "set", "br0", "up"});
        ok = ok && w({"link", "add", "bx0", "type", "bridge"}) && w({"link", "set", "bx0", "up"});
        ok = ok && w({"link", "add", "hv", "type", "veth", "peer", "name", "bh"}) && w({"link", "set", "hv", "netns", host_}) &&
             w({"link", "set", "bh", "master", "br0", "up"});
        ok = ok && w({"link", "add", "dv", "type", "veth", "peer", "name", "bd"}) &&
             w({"link", "set", "dv", "netns", device_}) && w({"link", "set", "bd", "master", "bx0", "up"});
        ok = ok && w({"tuntap", "add", "dev", "ta", "mode", "tap"}) && w({"tuntap", "add", "dev", "tb", "mode", "tap"}) &&
             w({"link", "set", "ta", "master", "bx0", "up"}) && w({"link", "set", "tb", "master", "br0", "up"});
        ok = ok && in(host_, {"addr", "add", hostAddr_ + "/24", "brd", broadcast_, "dev", "hv"}) &&
             in(host_, {"link", "set", "hv", "up"}) && in(host_, {"link", "set", "lo", "up"});
        ok = ok && in(device_, {"addr", "add", subnet_ + ".2/24", "brd", broadcast_, "dev", "dv"}) &&
             in(device_, {"link", "set", "dv", "up"}) && in(device_, {"link", "set", "lo", "up"});
        if (!ok) {
            why_ = "could not set the namespaces up";
            return;
        }
        // The wire: tap A into a vde hub, the hub through wirefilter onto tap B.
        const std::string sock = dir_ + "/switch";
        vdePid_ = spawn({I, "netns", "exec", wire_, vde, "--hub", "--tap", "ta", "--sock", sock}, dir_ + "/vde.log");
        for (int i = 0; i < 200 && ::access((sock + "/ctl").c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        wirePid_ = spawn({I, "netns", "exec", wire_, wf, "-v", sock + ":tap://tb", "-d", std::to_string(kDelayMs)},
                         dir_ + "/wirefilter.log");
        if (vdePid_ <= 0 || wirePid_ <= 0) {
            why_ = "could not start vde_switch and wirefilter";
            return;
        }
        hostNs_ = ::open(("/var/run/netns/" + host_).c_str(), O_RDONLY | O_CLOEXEC);
        deviceNs_ = ::open(("/var/run/netns/" + device_).c_str(), O_RDONLY | O_CLOEXEC);
        ownNs_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (hostNs_ < 0 || deviceNs_ < 0 || ownNs_ < 0) {
            why_ = "could not open the namespaces";
            return;
        }
        ready_ = true;
    }

    ~NamespaceLab() {
        if (ownNs_ >= 0) ::setns(ownNs_, CLONE_NEWNET);
        for (int fd : {hostNs_, deviceNs_, ownNs_})
            if (fd >= 0) ::close(fd);
        for (pid_t* p : {&wirePid_, &vdePid_}) {
            if (*p <= 0) continue;
            ::kill(*p, SIGTERM);
            int status;
            for (int i = 0; i < 100 && ::waitpid(*p, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(*p, &status, WNOHANG) == 0) {
                ::kill(*p, SIGKILL);
                ::waitpid(*p, &status, 0);
            }
        }
        if (made_ || !host_.empty())
            for (const std::string& ns : {wire_, device_, host_}) run({ip_, "netns", "del", ns});
        if (wirePipe_ >= 0) ::close(wirePipe_);
        for (int fd : extraPipes_) ::close(fd);
        run({"/bin/rm", "-rf", dir_});
    }

    bool ready() const { return ready_; }
    const std::string& why() const { return why_; }
    const std::string& hostAddress() const { return hostAddr_; }
    const std::string& broadcast() const { return broadcast_; }
    // Runs f with this thread inside the host's (or the device's) namespace.
    void inHost(const std::function<void()>& f) { within(hostNs_, f); }
    void inDevice(const std::function<void()>& f) { within(deviceNs_, f); }

private:
    void within(int ns, const std::function<void()>& f) {
        ::setns(ns, CLONE_NEWNET);
        f();
        ::setns(ownNs_, CLONE_NEWNET);
    }
    // Starts a long-running helper with stdin on a pipe we keep open (as
    // "sleep infinity |" would) and its output in a log file.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile) {
        int p[2];
        if (::pipe(p) != 0) return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(p[0], STDIN_FILENO);
            int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
            ::close(p[0]);
            ::close(p[1]);
            std::vector<char*> a;
            for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
            a.push_back(nullptr);
            ::execv(a[0], a.data());
            ::_exit(127);
        }
        ::close(p[0]);
        if (wirePipe_ < 0)
            wirePipe_ = p[1];
        else
            extraPipes_.push_back(p[1]);
        return pid;
    }

    const char* ip_ = nullptr;
    std::string host_, device_, wire_, subnet_, hostAddr_, broadcast_, dir_, why_;
    bool made_ = false;
    bool ready_ = false;
    pid_t vdePid_ = -1, wirePid_ = -1;
    int wirePipe_ = -1;
    std::vector<int> extraPipes_;
    int hostNs_ = -1, deviceNs_ = -1, ownNs_ = -1;
};

std::unique_ptr<Engine> namespaceEngine(const std::string& broadcast) {
    auto e = std::make_unique<Engine>(linkConfig());
    NetworkSettings& s = e->network().settings();
    s.broadcastAddress = broadcast;  // the namespaces' own subnet, never the limited broadcast
    s.listenAddress = "0.0.0.0";     // every address of its namespace
    return e;
}

TEST(LinkBetweenNamespaces, AHostFoundByBroadcastTakesThePadsPressWithinAFramePlusTheDelay) {
    NamespaceLab lab;
    if (!lab.ready()) GTEST_SKIP() << lab.why();

    // The usual ports: each namespace has its own.
    std::unique_ptr<FightHost> host;
    LinkHostScreen screen;
    lab.inHost([&] {
        host = std::make_unique<FightHost>(namespaceEngine(lab.broadcast()), LinkPorts{47777, 6321, 6321}, false);
        screen = buildLinkHostScreen(host->e->scene());
        host->e->frame(kDt);
    });
    std::unique_ptr<Engine> device;
    LinkDeviceScreen pad;
    lab.inDevice([&] {
        device = namespaceEngine(lab.broadcast());
        pad = buildLinkDeviceScreen(device->scene(), {.connectOnDiscovery = true});
        device->frame(kDt);
    });
    auto both = [&] {
        lab.inHost([&] { host->e->frame(kDt); });
        lab.inDevice([&] { device->frame(kDt); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto until = [&](const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) both();
        return done();
    };

    ASSERT_TRUE(until([&] { return screen.server->rows().size() == 1; }, 15.0))
        << "host: " << host->e->log().contains("Broadcasting") << ", device heard: " << pad.receiver->isConnected;
    EXPECT_EQ(device->prefs().getString(keys::ServerIP, ""), lab.hostAddress());
    screen.server->sendActivityNumber(1);
    ASSERT_TRUE(until([&] { return pad.padLink->myClient && pad.padLink->myClient->isConnected(); }, 15.0));
    ASSERT_TRUE(until([&] { return screen.pads->padCount() == 1; }, 5.0));

    // The host at its real pace, a frame every 1/60 s; the device's frames
    // in between.
    auto pacedUntil = [&](const std::function<bool()>& done) {
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            next += std::chrono::milliseconds(17);
            lab.inHost([&] { host->e->frame(kDt); });
            if (done()) break;  // seen in this frame: the time is now, not after the pause
            lab.inDevice([&] { device->frame(kDt); });
            std::this_thread::sleep_until(next);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };

    // Presses and releases of one button, each timed from the finger to the
    // host frame that has it on its axis: the frame whose frame step the
    // fighter reads it in (the network step comes first). The median, since
    // a packet the wire loses now and then is sent again, later.
    std::vector<double> ms;
    AxisTouchButton* kick = pad.button("LowKick2");
    for (int k = 0; k < 9; ++k) {
        const float want = k % 2 ? 0.f : 1.f;
        lab.inDevice([&] { want > 0.f ? kick->onPointerDown() : kick->onPointerUp(); });
        ms.push_back(pacedUntil([&] { return host->axis("LowKick2") == want; }));
        ASSERT_EQ(host->axis("LowKick2"), want) << "press " << k << " never arrived";
    }
    std::sort(ms.begin(), ms.end());
    std::printf("pad press to the host's frame across the namespaces: median %.1f ms, fastest %.1f ms (wire delay %d ms)\n",
                ms[4], ms[0], kDelayMs);
    EXPECT_GE(ms[0], kDelayMs * 0.9) << "the wire's delay did not apply";
    EXPECT_LE(ms[4], kDelayMs + 17.0 + 50.0);  // one frame plus the delay, with room for a loaded machine

    // And fighter 2 takes a press from across the wire as its own.
    lab.inHost([&] { host->e->runFrames(40, kDt); });  // ready again after the kicks
    bool buffered = false;
    host->e->setFrameObserver([&](FrameStage s) {
        if (s == FrameStage::Update && host->f2().keys.contains("HighPunch2")) buffered = true;
    });
    lab.inDevice([&] { pad.button("HighPunch2")->onPointerDown(); });
    pacedUntil([&] { return buffered; });
    host->e->setFrameObserver({});
    EXPECT_TRUE(buffered) << "the press never reached fighter 2";

    // Torn down inside their own namespaces, where their sockets live.
    lab.inDevice([&] { device.reset(); });
    lab.inHost([&] { host.reset(); });
}

}  // namespace
}  // namespace vk::test
