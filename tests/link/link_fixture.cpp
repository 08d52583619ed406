/*
 * Gives the link tests real sockets and engines confined to loopback traffic. A test picks one set
 * of ports, builds each engine from that same set so the two ends can meet, then steps them
 * together in one thread until a condition holds or wall time runs out. The raw socket helpers
 * play a bare peer beside the engines, and descriptors they hand out belong to the caller.
 */
#include "link_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/log.h"
#include "platform/net.h"

namespace vk::test {

// Binding to port 0 makes the system choose an unused port, which getsockname then reads back. The
// socket is closed before returning, so the number is not reserved; 0 means failure.
uint16_t freePort(int sockType) {
    int fd = ::socket(AF_INET, sockType, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(sockType == SOCK_DGRAM ? INADDR_ANY : INADDR_LOOPBACK);
    a.sin_port = 0;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        socklen_t len = sizeof a;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) port = ntohs(a.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
}

LinkPorts LinkPorts::pick() {
    LinkPorts p;
    p.discovery = freePort(SOCK_DGRAM);
    p.session = freePort(SOCK_STREAM);
    // Both of these are UDP ports, and the first was already released, so the system may hand out
    // the same number again. The TCP session port has its own number space and needs no such
    // check.
    do p.pad = freePort(SOCK_DGRAM);
    while (p.pad == p.discovery);
    return p;
}

EngineConfig linkConfig() {
    EngineConfig c;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    return c;
}

std::unique_ptr<Engine> linkEngine(const LinkPorts& ports) {
    auto e = std::make_unique<Engine>(linkConfig());
    NetworkSettings& s = e->network().settings();
    s.broadcastAddress = "127.255.255.255";
    s.listenAddress = "127.0.0.1";
    s.discoveryPort = ports.discovery;
    s.sessionPort = ports.session;
    s.messagePort = ports.pad;
    return e;
}

// The condition is tested before any frame, so one that already holds runs none. The limit is wall
// time, whereas each pass advances every engine by kDt, and the condition gets a last test after
// the deadline.
bool runUntil(std::initializer_list<Engine*> engines, const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        for (Engine* e : engines) e->frame(kDt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void runFor(std::initializer_list<Engine*> engines, double seconds) {
    runUntil(engines, [] { return false; }, seconds);
}

int countLines(Engine& e, const std::string& fragment) {
    int n = 0;
    for (const auto& l : e.log().recent())
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

void sendDatagram(uint16_t port, const std::string& bytes, const char* address) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::close(fd);
}

int tcpConnect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void closeFd(int fd) {
    if (fd >= 0) ::close(fd);
}

std::string readAll(int fd, int ms) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Each wait gets only what remains of the total, so a peer that keeps sending cannot
        // extend it: with 300 ms allowed and 120 gone, poll waits at most 180.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) break;
        char buf[256];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

bool peerClosed(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    // Peeking leaves a pending byte for a later read. Zero means an orderly close; silence,
    // waiting data or a reset all give false.
    return ::recv(fd, &c, 1, MSG_PEEK) == 0;
}

}  // namespace vk::test
