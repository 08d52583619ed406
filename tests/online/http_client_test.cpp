// The engine's web client against real servers on loopback: what goes on
// the wire, when replies arrive, and every way a request can fail.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/engine.h"
#include "platform/http.h"
#include "test_server.h"

namespace vk::test {
namespace {

// Each test drives a fresh engine's web client against loopback listeners and compares what the
// server received with what the HttpResult reports. An accepted request completes only while
// frames are pumped, which post() does; tests about timing call postForm() themselves and inspect
// the Async between steps. An address or certificate file refused up front is done as soon as
// postForm() returns. An HTTP error status still counts as delivered, while transport,
// certificate, time and size problems give delivered == false with a text in failure.
class HttpClient : public ::testing::Test {
protected:
    HttpClient() : engine(makeOnlineEngine()) {}
    Http& http() { return engine->http(); }
    // Sends and waits (bounded) for the result.
    HttpResult post(const HttpEndpoint& to, const FormFields& fields = {{"name", "x"}}) {
        Async<HttpResult> a = http().postForm(to, fields);
        EXPECT_TRUE(pumpUntil(*engine, [&] { return a.done(); })) << "no result for " << to.url;
        // If the wait ran out, the expectation above has already failed the test; the default
        // result keeps the caller from reading the value of an unfinished request.
        return a.done() ? a.value() : HttpResult{};
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(HttpClient, SendsTheFieldsInOrderEscapedAndDeliversStatusAndBody) {
    TestServer server;
    server.reply("/form.php", 201, "stored 1");
    // The names repeat ("alias" twice) and one value is empty, so neither a map nor a skipped
    // blank field would pass. In "dev&id=1" the & must become %26 and the = %3D, or the server
    // would see a second field called id. The ë is two UTF-8 bytes, hence %C3%AB, and a space is
    // %20 while a real plus is %2B.
    const FormFields fields = {{"name", "dev&id=1"}, {"alias", "Zoë the 100% <b>"}, {"empty", ""},
                               {"plus", "a+b c"},     {"level", "0"},              {"alias", "again"}};
    HttpResult r = post({server.url() + "/form.php"}, fields);
    ASSERT_TRUE(r.delivered) << r.failure;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "stored 1");
    // This has to stop the test on failure, because the next line indexes the first received
    // request.
    ASSERT_EQ(server.count(), 1u);
    const Received got = server.received()[0];
    EXPECT_EQ(got.path, "/form.php");
    EXPECT_EQ(got.fields, fields);
    // Nothing that ends a field or a value travels unescaped.
    EXPECT_EQ(got.body.rfind("name=dev%26id%3D1&alias=Zo%C3%AB%20the%20100%25%20%3Cb%3E&empty=&plus=a%2Bb%20c", 0), 0u)
        << got.body;
}

TEST_F(HttpClient, TheReplyWaitsForTheFrameAndAnErrorStatusIsStillAReply) {
    TestServer server;
    // The body holds a status line of its own with 502, so a client that picked the status out of
    // the body text would miss the expected 500.
    server.reply("/x", 500, "<h1>HTTP/1.1 502</h1>");
    Async<HttpResult> a = http().postForm({server.url() + "/x"}, {{"k", "v"}});
    EXPECT_FALSE(a.done());
    EXPECT_EQ(http().inFlight(), 1u);
    // The server has answered, but only a frame hands the result over.
    for (int i = 0; i < 2000 && server.count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The count only shows that the request reached the server. The pause gives the reply time to
    // come back, so that a request still not done is waiting for a frame and not for the network.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(a.done());
    ASSERT_TRUE(pumpUntil(*engine, [&] { return a.done(); }));
    EXPECT_EQ(http().inFlight(), 0u);
    EXPECT_TRUE(a.value().delivered);
    EXPECT_EQ(a.value().status, 500);
    EXPECT_FALSE(a.value().statusOk());
    EXPECT_EQ(a.value().body, "<h1>HTTP/1.1 502</h1>");
}

TEST(HttpAddresses, OnlyHttpsOrPlainHttpToThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://registry.example/api", true},
        {"HTTPS://registry.example", true},
        {"http://127.0.0.1:8080/a", true},
        {"http://127.9.8.7/", true},
        {"http://localhost:1/", true},
        {"HTTP://LocalHost/", true},
        {"http://[::1]:80/", true},
        {"http://registry.example/", false},
        {"http://128.0.0.1/", false},
        {"http://127.0.0.1.registry.example/", false},
        {"http://127.0.0.1@registry.example/", false},  // the host is after the "@"
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"registry.example", false},
        {"", false},
        {"https://registry.example/a b", false},
        {"https://registry.example/\n", false},
    };
    for (const Case& c : cases) {
        // An empty string means the address is allowed; otherwise the text gives the reason.
        const std::string why = httpAddressProblem(c.url);
        EXPECT_EQ(why.empty(), c.allowed) << c.url << ": " << why;
    }
}

TEST_F(HttpClient, ARefusedAddressFailsAtOnceWithALogLineAndSendsNothing) {
    Async<HttpResult> a = http().postForm({"http://registry.example/VornakeltrixNewUser.php"}, {{"name", "x"}});
    // No frame has run yet, so the refusal must come from postForm() itself.
    ASSERT_TRUE(a.done());
    EXPECT_FALSE(a.value().delivered);
    EXPECT_NE(a.value().failure.find("plain http"), std::string::npos) << a.value().failure;
    EXPECT_TRUE(engine->log().contains("refused"));
    EXPECT_EQ(http().inFlight(), 0u);
}

TEST_F(HttpClient, ARefusedConnectionIsATransportFailure) {
    HttpResult r = post({refusedUrl() + "/x"});
    EXPECT_FALSE(r.delivered);
    EXPECT_FALSE(r.failure.empty());
}

TEST_F(HttpClient, AServerThatNeverAnswersRunsIntoTheTimeLimit) {
    SilentListener silent;
    // This is a copy: the shorter limit takes effect only through setSettings(), which must come
    // before the request. The defaults are checked first, and the connect limit stays at 10000 ms,
    // so the 300 ms total is what ends the wait.
    HttpSettings s = http().settings();
    EXPECT_EQ(s.connectTimeoutMs, 10000);
    EXPECT_EQ(s.totalTimeoutMs, 20000);
    s.totalTimeoutMs = 300;
    http().setSettings(s);
    HttpResult r = post({silent.url() + "/x"});
    EXPECT_FALSE(r.delivered);
    EXPECT_NE(r.failure.find("time limit"), std::string::npos) << r.failure;
}

TEST_F(HttpClient, RepliesLargerThanTheCapAreFailures) {
    const size_t cap = http().settings().maxReplyBytes;
    EXPECT_EQ(cap, 1u << 20);
    TestServer server;
    struct Case {
        const char* path;
        size_t size;
        bool chunked;
        bool delivered;
    };
    // The cap is inclusive: 1048576 bytes are delivered and 1048577 are not. A chunked reply
    // announces no total length, so the client has to count while reading.
    const Case cases[] = {
        {"/at-cap", cap, false, true},
        {"/over-cap", cap + 1, false, false},           // the length says so up front
        {"/over-cap-chunked", cap + 1, true, false},    // found while reading
        {"/at-cap-chunked", cap, true, true},
    };
    for (const Case& c : cases) {
        if (c.chunked)
            server.replyChunked(c.path, std::string(c.size, 'x'));
        else
            server.reply(c.path, 200, std::string(c.size, 'x'));
        HttpResult r = post({server.url() + c.path});
        EXPECT_EQ(r.delivered, c.delivered) << c.path << ": " << r.failure;
        if (c.delivered) {
            EXPECT_EQ(r.body.size(), c.size) << c.path;
        } else {
            EXPECT_NE(r.failure.find("larger than"), std::string::npos) << c.path << ": " << r.failure;
        }
    }
}

TEST_F(HttpClient, ServerCertificatesAreCheckedWithTheirHostName) {
    TestCert good;                          // for 127.0.0.1 and localhost
    TestCert other;                         // another self-signed one
    TestCert elsewhere("DNS:registry.invalid");  // right key, wrong host
    // The servers are given pointers to the certificates, so the certificates are declared first
    // and destroyed last.
    TestServer server(&good);
    TestServer misnamed(&elsewhere);
    server.reply("/x", 200, "1");
    misnamed.reply("/x", 200, "1");
    struct Case {
        std::string url;
        std::string caFile;
        bool delivered;
        const char* what;
    };
    // An empty caFile means the system authorities. The last case pins the very certificate its
    // server presents, leaving the host name as the only reason to fail.
    const Case cases[] = {
        {server.url() + "/x", good.certFile(), true, "pinned certificate"},
        {server.url("localhost") + "/x", good.certFile(), true, "pinned, by host name"},
        {server.url() + "/x", "", false, "self-signed against the system authorities"},
        {server.url() + "/x", other.certFile(), false, "pinned to another certificate"},
        {misnamed.url() + "/x", elsewhere.certFile(), false, "certificate for another host"},
    };
    for (const Case& c : cases) {
        HttpResult r = post({c.url, c.caFile});
        EXPECT_EQ(r.delivered, c.delivered) << c.what << ": " << r.failure;
        if (c.delivered) {
            EXPECT_EQ(r.body, "1") << c.what;
        }
    }
    // Of the five cases, only the first two get as far as sending a form.
    EXPECT_EQ(server.count(), 2u);  // refused handshakes never got to send the form
    EXPECT_EQ(misnamed.count(), 0u);

    Async<HttpResult> missing = http().postForm({server.url() + "/x", good.certFile() + ".gone"}, {});
    ASSERT_TRUE(missing.done());
    EXPECT_NE(missing.value().failure.find("not found"), std::string::npos);
}

TEST(HttpShutdown, RequestsInFlightNeitherHangNorCrashTheEngineTeardown) {
    SilentListener silent;
    TestServer server;
    // The server takes the request but holds back its reply, so teardown meets both a peer that
    // says nothing and one that has already read the form.
    server.hold(true);
    auto engine = makeOnlineEngine();
    std::vector<Async<HttpResult>> pending;
    for (int i = 0; i < 3; ++i) pending.push_back(engine->http().postForm({silent.url() + "/x"}, {{"i", "1"}}));
    pending.push_back(engine->http().postForm({server.url() + "/x"}, {{"i", "2"}}));
    // Waits up to about two seconds for the form to arrive, so the engine is not torn down before
    // that request is under way.
    for (int i = 0; i < 2000 && server.count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine->runFrames(3);
    // A hang here would stall the test run; wait a bounded time for it.
    auto teardown = std::async(std::launch::async, [&] { engine.reset(); });
    EXPECT_EQ(teardown.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The wait above only fails the test after five seconds; it does not end the teardown. The
    // handles below may be read only once the other thread has finished with the engine.
    teardown.wait();
    for (auto& a : pending) EXPECT_FALSE(a.done());  // nobody is told after the engine went
}

}  // namespace
}  // namespace vk::test
