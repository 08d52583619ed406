#pragma once
// Web servers on loopback for the online tests: plain http and https (with a
// certificate made for the test run), a listener that never answers, and a
// port where nothing listens. The server library stays in test_server.cpp.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/http.h"
#include "support/temp_dir.h"

namespace vk::test {

// A self-signed certificate and its key in a temporary folder, removed with
// the object. `altNames` is a subjectAltName list ("IP:127.0.0.1,DNS:localhost").
class TestCert {
public:
    explicit TestCert(const std::string& altNames = "IP:127.0.0.1,DNS:localhost");
    TestCert(const TestCert&) = delete;
    TestCert& operator=(const TestCert&) = delete;
    const std::string& certFile() const { return cert_; }
    const std::string& keyFile() const { return key_; }

private:
    TempDir dir_{"vk-online"};
    std::string cert_, key_;
};

// One request as the server saw it: the path, the raw body and its fields
// decoded in the order they came.
struct Received {
    std::string path;
    std::string body;
    FormFields fields;
};

// Decodes an URL-encoded form ("a=1&b=x%20y"), keeping the order.
FormFields decodeForm(const std::string& body);

class TestServer {
public:
    // Plain http without a certificate, https with one.
    explicit TestServer(const TestCert* cert = nullptr);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // "http://127.0.0.1:port" (or https); `host` may name it otherwise.
    std::string url(const std::string& host = "127.0.0.1") const;
    int port() const { return port_; }

    // The reply for a path ("/VornakeltrixNewUser.php"); others get 404.
    void reply(const std::string& path, int status, std::string body);
    // A reply sent in chunks, without a length.
    void replyChunked(const std::string& path, std::string body);
    // While held, requests wait (at most 10 s) before they are answered.
    void hold(bool held);

    std::vector<Received> received() const;
    size_t count() const { return received().size(); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// Accepts connections (the kernel does) and never answers.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// An address where nothing listens: the connection is refused.
std::string refusedUrl();

// Steps the engine's clock a frame at a time until `done`, sleeping a
// little between frames so the web worker gets on; false after `limit` of
// real time.
bool pumpUntil(Engine& e, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// An engine for the online tests: quiet log, in-memory store, headless device.
std::unique_ptr<Engine> makeOnlineEngine();

}  // namespace vk::test
