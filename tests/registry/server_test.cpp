// The HTTPS front and the embedded registry: the game's client view (a
// pinned self-signed certificate, form POSTs, reply texts), refusals as
// short texts, the body cap, old TLS versions, and clients that stall or
// send garbage while others are served.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "registry/certificate.h"
#include "registry/embedded_registry.h"
#include "registry/registry_server.h"
#include "registry/sqlite_store.h"
#include "registry_fixture.h"
#include "tls_probe.h"

namespace vk::registry::test {
namespace {

namespace fs = std::filesystem;
// The same identifier rules_test.cpp expects isDeviceId to accept, so a refusal of a request that
// carries it is about something else.
constexpr const char* kDevice = "3f2a9c1e-77aa-4d2e-9b1c-0a1b2c3d4e5f";

// A file that cannot be opened reads as an empty string, not as an error: the iterators of a
// failed stream are equal from the start. Where the text goes on to the JSON parser, the parser
// then throws.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A self-signed certificate is its own issuer, so giving the server's certificate file as the
// whole authority list pins exactly that certificate. The timeouts are in seconds and lie well
// above the one second RegistryServerTest gives its server, so a server that gives up on a
// connection does so before the client.
std::unique_ptr<httplib::SSLClient> pinnedClient(int port, const std::string& cert) {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    c->set_ca_cert_path(cert.c_str());
    c->enable_server_certificate_verification(true);
    c->set_connection_timeout(5);
    c->set_read_timeout(5);
    c->set_tcp_nodelay(true);  // as libcurl does
    return c;
}

// httplib wants a zero-terminated path, which a string_view does not promise, hence the copy. The
// result is false when no reply came at all, so callers test it before they read the status or
// body.
httplib::Result post(httplib::SSLClient& c, std::string_view path, const std::string& body) {
    return c.Post(std::string(path).c_str(), body, "application/x-www-form-urlencoded");
}

// Each test gets a fresh folder, so start() finds no certificate, key or database there unless the
// test put one in first. The registries are locals of the test bodies and are gone before the
// folder and the log lines that their callback writes to.
class EmbeddedRegistryTest : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<std::string> lines;
    EmbeddedRegistry::Options options() {
        EmbeddedRegistry::Options o;
        o.log = [this](const std::string& s) { lines.push_back(s); };
        return o;
    }
};

TEST_F(EmbeddedRegistryTest, ServesTheGameOnLoopbackWithAPinnedCertificate) {
    std::string error;
    auto reg = EmbeddedRegistry::start(dir.path.string(), options(), error);
    ASSERT_TRUE(reg) << error;
    EXPECT_EQ(reg->url(), "https://127.0.0.1:" + std::to_string(reg->port()));
    EXPECT_GT(reg->port(), 0);
    // The private key must be readable by its owner alone. st_mode also carries the file type, so
    // the mask keeps just the permission bits: 0100600 & 0777 is 0600.
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("registry-key.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(fs::exists(dir.file("registry.db")));

    auto c = pinnedClient(reg->port(), reg->certFile());
    auto r = post(*c, kListPath, form({{"name", kDevice}}));
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    auto items = nlohmann::json::parse(r->body)["Items"];
    EXPECT_EQ(items.size(), 14u);  // the house fighters: nobody's first list is empty
    // The fields not set here keep FighterRecord's own defaults, which therefore have to pass as a
    // first upload. Strength 0 with power count 1 is what a fighter that never fought sends.
    FighterRecord mine;
    mine.alias = "Unknown";
    mine.fighterName = "Arden Vale";
    mine.strength = 0;
    mine.powerCount = 1;
    r = post(*c, kUploadPath, ownUpload(kDevice, mine));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "1");

    // A client that trusts only the usual authorities does not get through.
    httplib::SSLClient stranger("127.0.0.1", reg->port());
    // The counterpart to pinnedClient: verification is on but the authority file does not exist,
    // so the handshake fails and Post returns no reply. Without this check, a client that verified
    // nothing would pass the steps above as well.
    stranger.enable_server_certificate_verification(true);
    stranger.set_ca_cert_path("/nonexistent");
    EXPECT_FALSE(stranger.Post("/VornakeltrixListFighters.php", form({{"name", kDevice}}), "application/x-www-form-urlencoded"));

    // A restart keeps the certificate the client pinned and the data.
    std::string cert = readAll(reg->certFile());
    // The certificate text was read before this point, while the first run's file was certain to
    // be in place. The old instance is stopped and destroyed before the new one opens the same
    // folder, and the client is built again because the port may differ.
    reg->stop();
    reg.reset();
    reg = EmbeddedRegistry::start(dir.path.string(), options(), error);
    ASSERT_TRUE(reg) << error;
    EXPECT_EQ(readAll(reg->certFile()), cert);
    c = pinnedClient(reg->port(), reg->certFile());
    r = post(*c, kOwnRecordPath, form({{"name", kDevice}, {"fighter", "Arden Vale"}}));
    ASSERT_TRUE(r);
    // The record was uploaded before the restart and not since, so finding its power count here
    // means it came back from the database file.
    EXPECT_NE(r->body.find("\"powercount\":1"), std::string::npos) << r->body;
}

TEST_F(EmbeddedRegistryTest, ADamagedCertificateIsMadeAgain) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before start() looks at it. No key is planted, so start() has to leave behind a
    // certificate and key that belong together.
    std::ofstream(dir.file("registry-cert.pem")) << "not a certificate";
    std::string error;
    auto reg = EmbeddedRegistry::start(dir.path.string(), options(), error);
    ASSERT_TRUE(reg) << error;
    EXPECT_TRUE(certificateUsable(reg->certFile(), dir.file("registry-key.pem")));
    auto c = pinnedClient(reg->port(), reg->certFile());
    EXPECT_TRUE(post(*c, kListPath, form({{"name", kDevice}})));
}

TEST_F(EmbeddedRegistryTest, AnUnusableDatabaseIsAnErrorNotACrash) {
    // A SQLite file opens with a fixed header; 4096 times 'x' is no such header, so the database
    // cannot be used. start() must then return null and say why in the error text.
    std::ofstream(dir.file("registry.db")) << std::string(4096, 'x');
    std::string error;
    auto reg = EmbeddedRegistry::start(dir.path.string(), options(), error);
    EXPECT_FALSE(reg);
    EXPECT_FALSE(error.empty());
}

// A server with short timeouts and few threads, so stalls show quickly.
class RegistryServerTest : public ::testing::Test {
protected:
    // The order matters: the server reads the certificate files, the service works on the store,
    // and the server works on the service. A failed ASSERT ends SetUp and skips the test body, but
    // TearDown still runs, which is why it checks for a null server.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(makeSelfSignedCertificate(dir.file("cert.pem"), dir.file("key.pem"), error)) << error;
        store = SqliteStore::open(dir.file("r.db"), nullptr, error);
        ASSERT_TRUE(store) << error;
        ServiceConfig config;
        // Both limits are set to empty values, because the tests send many requests from one
        // address and one device and expect none of them to be answered with 429.
        config.perAddress = {};
        config.perDevice = {};
        service = RegistryService::create(*store, config, error);
        ASSERT_TRUE(service) << error;
        ServerOptions o;
        o.certFile = dir.file("cert.pem");
        o.keyFile = dir.file("key.pem");
        // The probes below wait 3000 to 5000 ms for a connection to close, so these timeouts must
        // stay clearly shorter. The eight threads outnumber the five stalled or garbage
        // connections that one test holds open together.
        o.requestTimeoutMs = 1000;
        o.idleTimeoutMs = 1000;
        o.threads = 8;
        server = std::make_unique<RegistryServer>(*service, o, nullptr);
        ASSERT_TRUE(server->start(error)) << error;
    }
    void TearDown() override {
        if (server) server->stop();
    }
    ::testing::AssertionResult servesAList() {
        // A new connection for each call, so success means the server is taking in new clients at
        // this moment, not just keeping an old one alive.
        auto c = pinnedClient(server->port(), dir.file("cert.pem"));
        auto r = post(*c, kListPath, form({{"name", kDevice}}));
        if (!r) return ::testing::AssertionFailure() << "no reply: " << httplib::to_string(r.error());
        // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
        // with" test.
        if (r->status != 200 || r->body.rfind("{\"Items\":", 0) != 0)
            return ::testing::AssertionFailure() << r->status << " " << r->body;
        return ::testing::AssertionSuccess();
    }
    // Members are destroyed in reverse order: server, service, store, then the folder. Each one
    // goes before the thing it refers to, so keep the order when adding fields.
    TempDir dir;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<RegistryService> service;
    std::unique_ptr<RegistryServer> server;
};

TEST_F(RegistryServerTest, RefusalsAreShortTextsNeverPages) {
    auto c = pinnedClient(server->port(), dir.file("cert.pem"));
    struct Case {
        const char* what;
        std::function<httplib::Result()> send;
        int status;
    } cases[] = {
        {"unknown path", [&] { return c->Post("/admin.php", "a=b", "application/x-www-form-urlencoded"); }, 404},
        {"GET on a registry path", [&] { return c->Get("/VornakeltrixListFighters.php"); }, 405},
        {"malformed form", [&] { return post(*c, kListPath, "name=%G0"); }, 400},
        {"path with a query", [&] { return c->Post("/VornakeltrixListFighters.php?name=x", "", "application/x-www-form-urlencoded"); }, 400},
    };
    // An accepted upload answers "1", and record replies carry members such as player_name. A
    // refusal with neither a '1' nor "name" in its text cannot be mistaken for either, whichever
    // of the two a client searches for.
    for (auto& cs : cases) {
        auto r = cs.send();
        ASSERT_TRUE(r) << cs.what;
        EXPECT_EQ(r->status, cs.status) << cs.what;
        EXPECT_FALSE(r->body.empty()) << cs.what;
        EXPECT_LT(r->body.size(), 64u) << cs.what;
        EXPECT_EQ(r->body.find('<'), std::string::npos) << cs.what;
        EXPECT_EQ(r->body.find('1'), std::string::npos) << cs.what;
        EXPECT_EQ(r->body.find("name"), std::string::npos) << cs.what;
        EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/plain", 0), 0u) << cs.what;
    }
    EXPECT_TRUE(servesAList());
}

TEST_F(RegistryServerTest, AnOversizedBodyIsRefusedBeforeItIsSent) {
    // The headers announce a body over the cap: the refusal comes at once,
    // and what the client sends on (if the closing connection still takes
    // it) is never read as a request, not even when it looks like one.
    TlsProbe p(server->port());
    ASSERT_TRUE(p.connected());
    // Headers only, with no body byte behind them. A server that waited for the body would stay
    // silent, and the 500 ms wait ends before the 1000 ms request timeout, so the 413 cannot be
    // the result of that timeout.
    ASSERT_TRUE(p.send("POST /VornakeltrixListFighters.php HTTP/1.1\r\nHost: x\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000000\r\n\r\n"));
    std::string reply = p.receive(500);
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    // The result is ignored because the connection may already be closed. "name=abc" is exactly
    // the 8 bytes announced, so this is a complete request, and serving it would show up as
    // another HTTP/1.1 status line.
    p.send("POST /VornakeltrixListFighters.php HTTP/1.1\r\nHost: x\r\nContent-Length: 8\r\n\r\nname=abc");
    bool closed = false;
    reply = p.receive(3000, &closed);
    EXPECT_EQ(reply.find("HTTP/1.1"), std::string::npos) << reply;
    EXPECT_TRUE(closed);

    TlsProbe chunked(server->port());
    // A chunked body gives no total length in advance, so it cannot be held against the cap from
    // the headers. The answer is 411, although the first chunk's data never follows.
    ASSERT_TRUE(chunked.send("POST /VornakeltrixListFighters.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "FFFFFF\r\n"));
    reply = chunked.receive(3000, &closed);
    EXPECT_EQ(reply.rfind("HTTP/1.1 411", 0), 0u) << reply;
}

TEST_F(RegistryServerTest, OldTlsVersionsAreRefused) {
    TlsProbe old(server->port(), {TLS1_1_VERSION, true});
    EXPECT_FALSE(old.connected());
    // The control for the check above: the same probe gets through with TLS 1.2, so the version is
    // what failed the other one.
    TlsProbe current(server->port(), {TLS1_2_VERSION, true});
    EXPECT_TRUE(current.connected());
}

TEST_F(RegistryServerTest, StalledAndGarbageClientsDoNotBlockOthers) {
    // Clients that send the start of a request a byte at a time and then
    // stop, one that never starts TLS, and one that sends no HTTP at all.
    std::vector<std::unique_ptr<TlsProbe>> slow;
    // The vector keeps all three connections open while another client is served. The 47 bytes
    // take some 50 ms, far below the timeout, and end inside a header name, so the request never
    // becomes complete.
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<TlsProbe>(server->port()));
        ASSERT_TRUE(slow.back()->connected());
        for (char ch : std::string("POST /VornakeltrixListFighters.php HTTP/1.1\r\nHo")) {
            ASSERT_TRUE(slow.back()->send(std::string(1, ch)));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    TlsProbe bare(server->port(), {0, false});
    ASSERT_TRUE(bare.connected());
    ASSERT_TRUE(bare.send("GET / HTTP/1.1\r\n\r\n"));  // plain text at a TLS port
    TlsProbe garbage(server->port());
    // The length is given because the first byte is zero; built from the bare literal, the string
    // would be empty.
    ASSERT_TRUE(garbage.send(std::string("\x00\xff\x13 not http at all\r\n\r\n", 24)));

    EXPECT_TRUE(servesAList());
    // The stalled ones are cut off once the read timeout passes, without
    // their request ever being served.
    for (auto& p : slow) {
        // Declared inside the loop so that one probe's close cannot count for the next. An error
        // reply before the close is allowed; a 200 is not.
        bool closed = false;
        std::string got = p->receive(5000, &closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(got.find("200 OK"), std::string::npos);
    }
    EXPECT_TRUE(servesAList());
}

TEST_F(RegistryServerTest, ManyRequestsShareOneConnection) {
    auto c = pinnedClient(server->port(), dir.file("cert.pem"));
    c->set_keep_alive(true);
    // With keep-alive on, httplib holds on to its socket between requests, so the server has to
    // finish each reply cleanly enough for the next request to follow it.
    for (int i = 0; i < 20; ++i) {
        auto r = post(*c, kListPath, form({{"name", kDevice}}));
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, 200);
    }
}

TEST(HouseFighters, CoverTheRosterUnderTheFightersDisplayNames) {
    const std::string root = std::getenv("VK_SOURCE_DIR") ? std::getenv("VK_SOURCE_DIR") : VK_SOURCE_DIR_FALLBACK;
    std::vector<FighterRecord> house;
    std::string problems;
    ASSERT_TRUE(loadHouseFighters(root + "/data/registry/house_fighters.json", house, problems)) << problems;
    // Success alone is not enough: the loader also reports through the problems text, which must
    // stay empty.
    EXPECT_EQ(problems, "");
    auto roster = nlohmann::json::parse(readAll(root + "/data/fighters/roster.json"))["fighters"];
    ASSERT_EQ(roster.size(), static_cast<size_t>(kRosterSize));
    std::set<int> indices, levels;
    for (auto& f : house) {
        // These two asserts must come before the roster lookup below, which uses the number as an
        // array index. An ASSERT leaves the test at once, where an EXPECT would go on to the bad
        // index.
        ASSERT_GE(f.fighterNumber, 0);
        ASSERT_LT(f.fighterNumber, kRosterSize);
        auto file = nlohmann::json::parse(readAll(root + "/data/fighters/" + roster[f.fighterNumber].get<std::string>() + ".json"));
        EXPECT_EQ(f.fighterName, file["displayName"].get<std::string>()) << f.fighterNumber;
        // A fighter starts at level 1, and a win adds one level and a loss takes one away: 4 wins
        // and 2 losses give 1 + 4 - 2 = 3.
        EXPECT_EQ(f.level, 1 + f.win - f.loss) << f.fighterName;  // a history the game could have made
        indices.insert(f.fighterNumber);
        levels.insert(f.level);
    }
    // All numbers lie in the roster's range, so a set as large as the roster means no fighter is
    // left out. Two house records for one fighter would still pass.
    EXPECT_EQ(indices.size(), static_cast<size_t>(kRosterSize));
    EXPECT_GE(levels.size(), 8u);
}

}  // namespace
}  // namespace vk::registry::test
