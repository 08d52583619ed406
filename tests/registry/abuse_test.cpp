// The HTTPS front under the clients an attacker would send, over real
// loopback sockets: thousands of connections that say nothing and slow
// heads while a player is served, a head of megabytes, heads that a proxy
// and the server could read differently, and the connection caps.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "registry/certificate.h"
#include "registry/registry_server.h"
#include "registry/sqlite_store.h"
#include "registry_fixture.h"
#include "tls_probe.h"

namespace vk::registry::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kDevice = "3f2a9c1e-77aa-4d2e-9b1c-0a1b2c3d4e5f";
const std::string kList = "POST /VornakeltrixListFighters.php HTTP/1.1\r\nHost: x\r\n";

// Room for `n` descriptors in this process (clients and server both), or
// the reason there is none.
std::string raiseFileLimit(rlim_t n) {
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur >= n) return {};
    if (lim.rlim_max < n) return "the file limit's hard cap (" + std::to_string(lim.rlim_max) + ") is under " + std::to_string(n);
    lim.rlim_cur = n;
    return ::setrlimit(RLIMIT_NOFILE, &lim) == 0 ? std::string() : "cannot raise the file limit";
}

std::size_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A plain TCP connection that never says anything, from a loopback address.
int silentConnection(int port, const char* from = nullptr) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in src{};
        src.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &src.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed `fd` within `ms` (reads, expecting nothing).
bool closedWithin(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
}

struct Fds {
    std::vector<int> fds;
    ~Fds() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

class AbuseTest : public ::testing::Test {
protected:
    void start(ServerOptions o) {
        std::string error;
        ASSERT_TRUE(makeSelfSignedCertificate(dir.file("cert.pem"), dir.file("key.pem"), error)) << error;
        store = SqliteStore::open(dir.file("r.db"), nullptr, error);
        ASSERT_TRUE(store) << error;
        ServiceConfig config;
        config.perAddress = {};
        config.perDevice = {};
        service = RegistryService::create(*store, config, error);
        ASSERT_TRUE(service) << error;
        o.certFile = dir.file("cert.pem");
        o.keyFile = dir.file("key.pem");
        server = std::make_unique<RegistryServer>(*service, o, nullptr);
        ASSERT_TRUE(server->start(error)) << error;
    }
    void TearDown() override {
        if (server) server->stop();
    }
    // One list on a fresh connection, as the game sends it; its time, or
    // an empty optional when it failed.
    std::optional<Clock::duration> timedList() {
        auto t0 = Clock::now();
        httplib::SSLClient c("127.0.0.1", server->port());
        c.set_ca_cert_path(dir.file("cert.pem").c_str());
        c.enable_server_certificate_verification(true);
        c.set_connection_timeout(5);
        c.set_read_timeout(5);
        auto r = c.Post("/VornakeltrixListFighters.php", form({{"name", kDevice}}), "application/x-www-form-urlencoded");
        if (!r || r->status != 200 || r->body.rfind("{\"Items\":", 0) != 0) return std::nullopt;
        return Clock::now() - t0;
    }
    TempDir dir;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<RegistryService> service;
    std::unique_ptr<RegistryServer> server;
};

TEST_F(AbuseTest, APlayerIsAnsweredWithinASecondPastThousandsOfIdleAndSlowClients) {
    if (auto why = raiseFileLimit(6000); !why.empty()) GTEST_SKIP() << why;
    ServerOptions o;
    o.maxConnections = 5000;
    o.maxConnectionsPerAddress = 5000;  // the caps have a test of their own
    start(o);

    Fds idle;
    for (int i = 0; i < 2000; ++i) {
        int fd = silentConnection(server->port());
        ASSERT_GE(fd, 0) << i;
        idle.fds.push_back(fd);
    }
    // Slow heads: TLS done, then the start of a request, a byte at a time.
    std::vector<std::unique_ptr<TlsProbe>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<TlsProbe>(server->port()));
        ASSERT_TRUE(slow.back()->connected()) << i;
        ASSERT_TRUE(slow.back()->send("POST /VornakeltrixListFighters.php HTTP/1.1\r\nHost: x\r\nX-Slow: "));
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        for (int round = 0; trickling && round < 100; ++round) {
            for (auto& p : slow) p->send("a");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_GE(server->connections(), 2200u);

    for (int i = 0; i < 20; ++i) {
        auto took = timedList();
        ASSERT_TRUE(took) << "request " << i << " not answered";
        EXPECT_LT(*took, std::chrono::seconds(1)) << "request " << i;
    }
    trickling = false;
    trickle.join();
}

TEST_F(AbuseTest, AHeadOfTenMegabytesIsRefusedWithoutHoldingIt) {
    start(ServerOptions{});
    ASSERT_TRUE(timedList());  // the server's own start-up is not counted
    const std::size_t before = residentBytes();
    TlsProbe p(server->port());
    ASSERT_TRUE(p.connected());
    ASSERT_TRUE(p.send(kList));
    std::string line = "X-Fill: " + std::string(1000, 'a') + "\r\n";
    std::string chunk;
    while (chunk.size() < 16384) chunk += line;
    std::string reply;
    bool closed = false;
    for (std::size_t sent = 0; sent < (10u << 20) && reply.empty() && !closed; sent += chunk.size()) {
        if (!p.send(chunk)) break;
        reply = p.receive(0, &closed);
    }
    reply += p.receive(2000, &closed);
    EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply.substr(0, 200);
    EXPECT_TRUE(closed);
    EXPECT_LT(residentBytes() - std::min(before, residentBytes()), 20u << 20);
    EXPECT_TRUE(timedList());
}

TEST_F(AbuseTest, HeadsAProxyCouldReadOtherwiseAreRefused) {
    ServerOptions o;
    start(o);
    const std::string form = "name=" + std::string(kDevice);
    const std::string len = "Content-Length: " + std::to_string(form.size()) + "\r\n";
    std::string manyFields;
    for (int i = 0; i < 65; ++i) manyFields += "X-F" + std::to_string(i) + ": v\r\n";
    std::string bigFields;
    for (int i = 0; i < 20; ++i) bigFields += "X-B" + std::to_string(i) + ": " + std::string(1000, 'b') + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"a plain list", kList + len + "\r\n" + form, 200},
        {"two differing lengths", kList + len + "Content-Length: 3\r\n\r\n" + form, 400},
        {"the same length twice", kList + len + len + "\r\n" + form, 400},
        {"a listed length", kList + "Content-Length: " + std::to_string(form.size()) + ", " + std::to_string(form.size()) + "\r\n\r\n" + form, 400},
        {"a negative length", kList + "Content-Length: -1\r\n\r\n", 400},
        {"length and chunked", kList + len + "Transfer-Encoding: chunked\r\n\r\n" + form, 400},
        {"chunked", kList + "Transfer-Encoding: chunked\r\n\r\n5\r\nname=\r\n0\r\n\r\n", 411},
        {"no length", kList + "\r\n", 411},
        {"a line without a colon", kList + "X-Broken\r\n" + len + "\r\n" + form, 400},
        {"a space before the colon", kList + "X-Spaced : v\r\n" + len + "\r\n" + form, 400},
        {"a folded line", kList + "X-Fold: a\r\n b\r\n" + len + "\r\n" + form, 400},
        {"NUL in a value", kList + std::string("X-Nul: a\0b\r\n", 12) + len + "\r\n" + form, 400},
        {"CR in a value", kList + "X-Cr: a\rb\r\n" + len + "\r\n" + form, 400},
        {"a line ending in LF alone", kList + "X-Lf: a\n" + len + "\r\n" + form, 400},
        {"DEL in a value", kList + "X-Del: a\x7f" "b\r\n" + len + "\r\n" + form, 400},
        {"no Host", "POST /VornakeltrixListFighters.php HTTP/1.1\r\n" + len + "\r\n" + form, 400},
        {"two Hosts", kList + "Host: y\r\n" + len + "\r\n" + form, 400},
        {"HTTP/2.0", "POST /VornakeltrixListFighters.php HTTP/2.0\r\nHost: x\r\n" + len + "\r\n" + form, 505},
        {"a request line of 100 KB", "POST /" + std::string(100'000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"65 header lines", kList + manyFields + len + "\r\n" + form, 431},
        {"a head of 20 KB", kList + bigFields + len + "\r\n" + form, 431},
        {"a body over 8 KiB", kList + "Content-Length: 8193\r\n\r\n", 413},
        {"an unknown expectation", kList + "Expect: everything\r\n" + len + "\r\n" + form, 417},
        {"GET", "GET /VornakeltrixListFighters.php HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"an unknown path", "POST /admin.php HTTP/1.1\r\nHost: x\r\n" + len + "\r\n" + form, 404},
    };
    for (auto& c : cases) {
        TlsProbe p(server->port());
        ASSERT_TRUE(p.connected()) << c.what;
        p.send(c.request);
        bool closed = false;
        std::string reply = p.receive(c.status == 200 ? 500 : 3000, &closed);
        ASSERT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << c.what << ": " << reply.substr(0, 120);
        if (c.status == 200) continue;
        std::string body = reply.substr(reply.find("\r\n\r\n") + 4);
        EXPECT_LT(body.size(), 64u) << c.what;
        EXPECT_EQ(body.find('1'), std::string::npos) << c.what << ": " << body;
        EXPECT_EQ(body.find("name"), std::string::npos) << c.what << ": " << body;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << c.what;
        EXPECT_TRUE(closed) << c.what;
    }
}

TEST_F(AbuseTest, PipelinedRequestsAreAnsweredOneByOneInOrder) {
    start(ServerOptions{});
    const std::string good = "name=" + std::string(kDevice);
    auto request = [&](const std::string& body) {
        return kList + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    TlsProbe p(server->port());
    ASSERT_TRUE(p.connected());
    // A list, a malformed form (refused by the service, the connection
    // kept), another list, all in one write.
    ASSERT_TRUE(p.send(request(good) + request("name=%G0") + request(good)));
    std::string got;
    std::vector<std::string> statuses;
    for (int i = 0; i < 50 && statuses.size() < 3; ++i) {
        got += p.receive(100);
        statuses.clear();
        for (std::size_t at = got.find("HTTP/1.1 "); at != std::string::npos; at = got.find("HTTP/1.1 ", at + 1))
            statuses.push_back(got.substr(at + 9, 3));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"200", "400", "200"})) << got.substr(0, 300);
}

TEST_F(AbuseTest, AHeadThatTricklesIsCutOffOnItsTotalTime) {
    ServerOptions o;
    o.requestTimeoutMs = 1000;
    start(o);
    TlsProbe p(server->port());
    ASSERT_TRUE(p.connected());
    ASSERT_TRUE(p.send(kList));
    // A byte every 100 ms would keep any per-read timeout happy for ever.
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) {
        p.send("X");
        p.receive(100, &closed);
    }
    EXPECT_TRUE(closed);
}

TEST_F(AbuseTest, ConnectionCapsDropTheConnectionIdleTheLongest) {
    ServerOptions o;
    o.maxConnections = 40;
    o.maxConnectionsPerAddress = 10;
    start(o);
    // One address fills its share; the next from it is closed at once.
    Fds a;
    for (int i = 0; i < 10; ++i) a.fds.push_back(silentConnection(server->port(), "127.0.0.2"));
    for (int fd : a.fds) ASSERT_GE(fd, 0);
    Fds over;
    over.fds.push_back(silentConnection(server->port(), "127.0.0.2"));
    EXPECT_TRUE(closedWithin(over.fds[0], 2000));
    // Others fill the server; a player still gets in, and the idle ones go,
    // the oldest first.
    Fds rest;
    for (int i = 0; i < 30; ++i) {
        char from[32];
        std::snprintf(from, sizeof from, "127.0.1.%d", 1 + i / 5);
        rest.fds.push_back(silentConnection(server->port(), from));
        ASSERT_GE(rest.fds.back(), 0);
    }
    for (int i = 0; i < 100 && server->connections() < 40; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server->connections(), 40u);
    EXPECT_TRUE(timedList());
    EXPECT_TRUE(closedWithin(a.fds[0], 2000));     // the first of them all
    EXPECT_FALSE(closedWithin(rest.fds.back(), 200));  // the newest stays
}

}  // namespace
}  // namespace vk::registry::test
