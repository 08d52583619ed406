// The UDP path on real loopback sockets: two engines, a host bound to a
// free port on 127.0.0.1 and a joiner sending there, a short fight through
// the rollback core; a stranger's datagram is counted as such; the port is
// given back when the session goes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "netplay_fixture.h"
#include "platform/engine.h"
#include "platform/net.h"

namespace vktest {
namespace {

using namespace vk;

// The socket is never bound, so the system gives it a port of its own at the first send. That
// source port is what makes the datagram come from someone other than the joiner. A failed ASSERT
// leaves only this helper; the calling test runs on.
void sendFrom(uint16_t toPort, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(toPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

// A null core means that the fight has not begun, and the main loop branches on that. The core is
// built on the session, so it is declared after it and destroyed before it.
struct UdpSide {
    std::unique_ptr<NetplaySession> session;
    std::unique_ptr<RollbackCore> core;
    ToyGame game;
    Mashing hands{5};
};

TEST(NetplayUdp, TwoSessionsFightOverLoopback) {
    EngineConfig ec;
    ec.logToStderr = false;
    Engine hostEngine(ec), joinEngine(ec);
    std::string error;
    // Port 0 lets the system pick a free port, so no fixed number can clash with another program.
    // The number actually given is read back below for the joiner.
    auto hostPath = listenUdpPath(hostEngine.network(), "127.0.0.1", 0, error);
    ASSERT_TRUE(hostPath) << error;
    const uint16_t port = udpLocalPort(*hostPath);
    ASSERT_NE(port, 0);
    EXPECT_EQ(hostPath->localText(), "127.0.0.1:" + std::to_string(port));
    EXPECT_FALSE(hostPath->hasPeer());
    auto joinPath = connectUdpPath(joinEngine.network(), "127.0.0.1", port, error);
    ASSERT_TRUE(joinPath) << error;
    EXPECT_EQ(joinPath->peerText(), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(pathKindText(joinPath->kind()), std::string("direct"));

    // The frames' clock moves a sixtieth per round; the sockets move in real
    // time, so the silence limit here is far off: only the path is tested.
    double t = 0;
    // Both sides read the same t by reference, so t has to outlive both sessions.
    auto config = [&](NetplayRole role, Engine& e) {
        NetplayConfig c;
        c.role = role;
        c.secret = {4, 4, 4, 4, 4, 4, 4, 4};
        c.gameVersion = "1.0.0";
        c.clock = [&t] { return t; };
        // The loop sleeps at least 300 microseconds a round, so 20 real seconds allow at most
        // about 66,667 rounds, or some 1,111 seconds on this clock, far below a million.
        c.silenceSeconds = c.connectSeconds = 1e6;
        c.log = &e.log();
        return c;
    };
    UdpSide host, join;
    host.session = std::make_unique<NetplaySession>(hostPath, config(NetplayRole::Host, hostEngine));
    join.session = std::make_unique<NetplaySession>(joinPath, config(NetplayRole::Join, joinEngine));

    constexpr uint32_t kFrames = 180;
    bool strangerSent = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline turns a stalled connection into failed assertions below rather than an endless
    // loop.
    while (std::chrono::steady_clock::now() < deadline) {
        t += 1.0 / 60.0;
        hostEngine.network().pump();
        joinEngine.network().pump();
        for (UdpSide* s : {&host, &join}) {
            // Until the fight starts the test updates the session itself; from then on it only
            // steps the core.
            if (s->core) {
                s->core->step(s->hands.next());
            } else {
                s->session->update();
                NetplayEvent e;
                while (s->session->nextEvent(e)) {
                    if (e.kind == NetplayEvent::Kind::Connected) s->session->ready();
                    if (e.kind == NetplayEvent::Kind::FightStarts)
                        s->core = std::make_unique<RollbackCore>(*s->session, s->game.callbacks());
                }
            }
        }
        // Sent only once the host is in its fight, and so already has its peer, and only once, so
        // that the drop count can be checked for exactly 1.
        if (host.core && !strangerSent) {
            sendFrom(port, std::string(60, '\x01'));  // another port of this machine: not the peer
            strangerSent = true;
        }
        // The stranger's datagram may arrive after the last needed frame, so the loop also waits
        // until it has been counted.
        if (host.core && join.core && host.core->confirmedFrame() >= kFrames && join.core->confirmedFrame() >= kFrames &&
            host.session->counters().drop(NetplayDrop::OtherAddress) > 0)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(host.core && join.core);
    ASSERT_GE(host.core->confirmedFrame(), kFrames);
    ASSERT_GE(join.core->confirmedFrame(), kFrames);
    EXPECT_EQ(host.session->path().peerText(), "127.0.0.1:" + std::to_string(udpLocalPort(*joinPath)));
    // Frames 0 to 179 are confirmed on both sides by now, so their hashes must agree.
    for (uint32_t f = 0; f < kFrames; ++f) ASSERT_EQ(host.game.hashAfter[f], join.game.hashAfter[f]) << f;
    EXPECT_EQ(host.session->counters().drop(NetplayDrop::OtherAddress), 1u);
    EXPECT_EQ(join.session->counters().totalDrops(), 0u);

    // Gone with its session, the host's port is free again.
    host.core.reset();
    host.session.reset();
    // This test holds its own share of the path, so dropping the session alone would not release
    // it.
    hostPath.reset();
    std::shared_ptr<DatagramPath> again;
    // Up to 200 tries, 5 ms apart, give the port about a second to come free, with the network
    // pumped before each try.
    for (int i = 0; i < 200 && !again; ++i) {
        hostEngine.network().pump();
        again = listenUdpPath(hostEngine.network(), "127.0.0.1", port, error);
        if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(again) << error;
    join.core.reset();
    join.session.reset();
}

TEST(NetplayUdp, APortThatCannotBeHadOrAnAddressThatIsNotOneSaysWhy) {
    EngineConfig ec;
    ec.logToStderr = false;
    Engine e(ec);
    std::string error;
    auto first = listenUdpPath(e.network(), "127.0.0.1", 0, error);
    ASSERT_TRUE(first);
    const uint16_t port = udpLocalPort(*first);
    // The first path is still held here, so its port is taken.
    EXPECT_FALSE(listenUdpPath(e.network(), "127.0.0.1", port, error));
    EXPECT_NE(error.find("cannot open UDP 127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
    EXPECT_FALSE(listenUdpPath(e.network(), "localhost", 0, error));
    EXPECT_EQ(error, "\"localhost\" is not an IPv4 address");
    // Only three of the four parts of an IPv4 address are given.
    EXPECT_FALSE(connectUdpPath(e.network(), "192.0.2", 7000, error));
    EXPECT_EQ(error, "\"192.0.2:7000\" is not an IPv4 address and port");
}

}  // namespace
}  // namespace vktest
