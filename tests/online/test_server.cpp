/*
 * Runs small HTTP servers inside the test process and hands tests their URLs. A TestServer listens
 * on a thread of its own; its one POST handler records the request, waits while the server is
 * held, then answers from a table that tests fill through reply() and replyChunked(). One mutex
 * guards that table, the recorded requests and the held flag, since handlers and tests run on
 * different threads. Bare sockets stand in for hosts that stay silent or refuse, and pumpUntil()
 * drives the engine while such exchanges go on.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vk::test {

// --- Certificate -------------------------------------------------------------

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

}  // namespace

// Builds the certificate in memory, signs it with its own key and writes both as PEM into dir_,
// where certFile() and keyFile() point. Any step passed to check() throws on failure, so a
// constructed object has both files.
TestCert::TestCert(const std::string& altNames) {
    cert_ = (dir_ / "cert.pem").string();
    key_ = (dir_ / "key.pem").string();
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key, "key");
    X509* x = X509_new();
    check(x, "certificate");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extensions added below.
    X509_set_version(x, 2);
    // Certificates made in one process share an issuer name, so each takes the next serial to stay
    // distinct.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    // Valid from a minute ago, so a small clock difference does no harm, until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("vk test registry"), -1,
                               -1, 0);
    // Issuer and subject are the same name, which makes the certificate its own root.
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    // Clients match the host against the alternative names; CA:TRUE and keyCertSign let the same
    // file serve as the client's trust root.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, altNames.c_str()},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        check(ext, "extension");
        // X509_add_ext stores a copy, so the extension made here is still ours to free.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field and extension set before it.
    check(X509_sign(x, key, EVP_sha256()) > 0, "signature");
    std::FILE* f = std::fopen(cert_.c_str(), "w");
    check(f, "cert file");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(key_.c_str(), "w");
    check(f, "key file");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(key);
}

// --- Forms -------------------------------------------------------------------

namespace {

// Turns "+" into a space and "%2B" into "+". An escape that is cut short or not hexadecimal stays
// as it is: "%4" comes out as "%4".
std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// "a=1&b" gives {a, 1} and {b, ""}. An empty body gives no fields, but "a=1&" gives a second pair
// with empty name and value. Repeated names are all kept.
FormFields decodeForm(const std::string& body) {
    FormFields out;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t amp = body.find('&', start);
        std::string part = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        // Splitting happens before decoding, so an escaped "%26" or "%3D" inside a value does not
        // count as a separator.
        size_t eq = part.find('=');
        out.emplace_back(percentDecode(part.substr(0, eq)),
                         eq == std::string::npos ? std::string() : percentDecode(part.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return out;
}

// --- Server ------------------------------------------------------------------

struct TestServer::Impl {
    struct Reply {
        // The handler starts from a default Reply, so a path without an entry is answered with
        // 404.
        int status = 404;
        std::string body;
        bool chunked = false;
    };
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, Reply> replies;
    std::vector<Received> received;
    bool held = false;
};

TestServer::TestServer(const TestCert* cert) : impl_(std::make_unique<Impl>()) {
    if (cert)
        impl_->server = std::make_unique<httplib::SSLServer>(cert->certFile().c_str(), cert->keyFile().c_str());
    else
        impl_->server = std::make_unique<httplib::Server>();
    Impl* im = impl_.get();
    // One request per connection: a kept-alive connection would hold the
    // server's teardown for its whole read timeout.
    im->server->set_keep_alive_max_count(1);
    im->server->set_read_timeout(std::chrono::seconds(2));
    im->server->Post(".*", [im](const httplib::Request& req, httplib::Response& res) {
        Impl::Reply r;
        {
            std::unique_lock lock(im->mutex);
            // Recorded before the wait, so a test can see through count() that a held request has
            // arrived.
            im->received.push_back({req.path, req.body, decodeForm(req.body)});
            // Waiting gives up the mutex, so hold() and reply() can run meanwhile. After 10 s the
            // request is answered even if still held.
            im->released.wait_for(lock, std::chrono::seconds(10), [im] { return !im->held; });
            // Looked up after the wait, so a reply set while the request was held is the one sent.
            if (auto it = im->replies.find(req.path); it != im->replies.end()) r = it->second;
        }
        res.status = r.status;
        if (r.chunked) {
            // The provider runs after this handler has returned, so the body is shared with it
            // rather than left on the stack.
            auto body = std::make_shared<std::string>(std::move(r.body));
            res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
                // Sends at most 64 KiB a call: 150000 bytes go out as 65536, 65536 and 18928, and
                // the last call also ends the stream. An empty body ends at once.
                const size_t n = std::min<size_t>(64 * 1024, body->size() - offset);
                if (n > 0) sink.write(body->data() + offset, n);
                if (offset + n >= body->size()) sink.done();
                return true;
            });
        } else {
            res.set_content(r.body, "text/plain");
        }
    });
    // Binding before the thread starts means port_ is known when the constructor returns.
    port_ = im->server->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind a loopback port");
    im->thread = std::thread([im] { im->server->listen_after_bind(); });
    // Waits about a second at most for the accept loop to come up.
    for (int i = 0; i < 500 && !im->server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TestServer::~TestServer() {
    // Held handlers are let go first, or the join below could wait out their 10 s. The join must
    // precede the release of impl_, which the thread uses through a plain pointer.
    hold(false);
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string TestServer::url(const std::string& host) const {
    return std::string(dynamic_cast<httplib::SSLServer*>(impl_->server.get()) ? "https://" : "http://") + host + ":" +
           std::to_string(port_);
}

void TestServer::reply(const std::string& path, int status, std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[path] = {status, std::move(body), false};
}

void TestServer::replyChunked(const std::string& path, std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[path] = {200, std::move(body), true};
}

void TestServer::hold(bool held) {
    std::lock_guard lock(impl_->mutex);
    impl_->held = held;
    // Waiting handlers check the flag again when woken, so hold(true) leaves them waiting.
    impl_->released.notify_all();
}

std::vector<Received> TestServer::received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

// --- Listeners ---------------------------------------------------------------

namespace {

// Port 0 lets the kernel pick a free port, which getsockname() then reads back. The caller owns
// the returned descriptor.
int boundLoopbackSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind a loopback port");
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

// Nothing calls accept(): the kernel completes the handshake from the backlog, so a client
// connects, sends and then waits for an answer that never comes.
SilentListener::SilentListener() {
    fd_ = boundLoopbackSocket(port_);
    ::listen(fd_, 16);
}

SilentListener::~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
}

std::string refusedUrl() {
    int port = 0;
    int fd = boundLoopbackSocket(port);
    ::close(fd);  // bound once, now nothing listens there
    return "http://127.0.0.1:" + std::to_string(port);
}

bool pumpUntil(Engine& e, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the first frame and before the time limit, so one that
    // already holds returns true without stepping the engine.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        e.runFrames(1, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::unique_ptr<Engine> makeOnlineEngine() {
    EngineConfig cfg;
    cfg.logToStderr = false;
    return std::make_unique<Engine>(cfg);
}

}  // namespace vk::test
