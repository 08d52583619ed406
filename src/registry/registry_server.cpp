/*
 * Serves the registry over HTTPS, with the accept loop on a thread of its own. start loads the
 * certificate, installs the handlers and binds the port before it launches that thread, so setup
 * errors reach the caller directly. A request first meets the pre-routing checks, which can refuse
 * it with its body unread; otherwise the body is read and passed to RegistryService, whose Reply
 * becomes the response. stop ends the loop and joins the thread before the server object is
 * destroyed.
 */
#include "registry/registry_server.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vk::registry {

namespace {

// Reports the oldest error queued for this thread and clears the rest, so that a later failure is
// not explained by a leftover.
std::string sslError() {
    unsigned long e = ERR_get_error();
    if (!e) return "unknown TLS error";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    ERR_clear_error();
    return buf;
}

void refuse(httplib::Response& res, int status) {
    Reply r = RegistryService::refusal(status);
    res.status = r.status;
    res.set_content(r.body, r.contentType);
}

// After refusing a request whose body is not read, the connection must end
// with the reply: otherwise the unread body would be taken for the next
// request on it (and behind a proxy, for someone else's). httplib 0.11 has
// no switch for that; its logger runs once the reply is written, and there
// the TLS session is told that the peer is done, so the next read on it
// ends the connection instead of parsing what follows.
void markEnd(httplib::Response& res) { res.set_header("Connection", "close"); }

// The header set by markEnd serves twice: it tells the client, and it is the mark looked for here.
// The received flag is added to the current shutdown state, so a flag already set is kept.
void endIfMarked(const httplib::Request& req, const httplib::Response& res) {
    if (!req.ssl || res.get_header_value("Connection") != "close") return;
    SSL* ssl = const_cast<SSL*>(req.ssl);
    SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);
}

}  // namespace

struct RegistryServer::Impl {
    // Held by reference, so the service must outlive the server. The handlers capture this Impl,
    // which stays at one heap address for the server's whole life.
    RegistryService& service;
    ServerOptions options;
    RegistryStore::LogSink log;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::atomic<int> port{0};
    // The TLS setup callback can return only true or false, so the reason waits here until start
    // hands it to the caller.
    std::string tlsError;

    Impl(RegistryService& s, ServerOptions o, RegistryStore::LogSink l) : service(s), options(std::move(o)), log(std::move(l)) {}

    // Runs inside the SSLServer constructor. Returning false leaves the server invalid, which
    // start tests right afterwards.
    bool setUpTls(SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
        if (SSL_CTX_use_certificate_chain_file(&ctx, options.certFile.c_str()) != 1) {
            tlsError = "cannot load the certificate " + options.certFile + ": " + sslError();
            return false;
        }
        if (SSL_CTX_use_PrivateKey_file(&ctx, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            tlsError = "cannot load the key " + options.keyFile + ": " + sslError();
            return false;
        }
        if (SSL_CTX_check_private_key(&ctx) != 1) {
            tlsError = "the key " + options.keyFile + " does not belong to the certificate " + options.certFile;
            return false;
        }
        return true;
    }

    void route() {
        auto& s = *server;
        // httplib takes ownership of the returned pool and deletes it itself.
        s.new_task_queue = [n = options.threads] { return new httplib::ThreadPool(n); };
        // httplib wants seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
        s.set_read_timeout(options.readTimeoutMs / 1000, (options.readTimeoutMs % 1000) * 1000);
        s.set_write_timeout(options.writeTimeoutMs / 1000, (options.writeTimeoutMs % 1000) * 1000);
        s.set_keep_alive_timeout(options.keepAliveSeconds);
        s.set_keep_alive_max_count(options.keepAliveMaxRequests);
        s.set_payload_max_length(options.maxBodyBytes);
        s.set_tcp_nodelay(true);

        // Runs once the headers are in and before any of the body is read.
        s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            using R = httplib::Server::HandlerResponse;
            auto refuseUnread = [&](int status) {
                refuse(res, status);
                markEnd(res);
                return R::Handled;
            };
            if (!RegistryService::knownPath(req.path)) return refuseUnread(404);
            if (req.method != "POST") return refuseUnread(405);
            // A chunked body does not announce its size, so the limit below could not be checked
            // before reading; a plain Content-Length is required instead.
            if (req.has_header("Transfer-Encoding") || !req.has_header("Content-Length")) return refuseUnread(411);
            const std::string& length = req.get_header_value("Content-Length");
            char* end = nullptr;
            unsigned long long n = std::strtoull(length.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps the value around, hence the separate test
            // for it. Text after the digits is refused as well. A number too large for the type
            // comes back as the largest value and fails the size limit below.
            if (length.empty() || *end != '\0' || length[0] == '-') return refuseUnread(400);
            if (n > options.maxBodyBytes) {
                if (log) log("refused request from " + req.remote_addr + ": body of " + length + " bytes");
                return refuseUnread(413);
            }
            // Admission comes last, so a request refused for its path, method or length does not
            // reach it. Only the status of its answer is used; refuse builds the body.
            if (auto r = service.admit(req.remote_addr)) return refuseUnread(r->status);
            return R::Unhandled;
        });
        s.set_logger([](const httplib::Request& req, const httplib::Response& res) { endIfMarked(req, res); });

        // Runs only for requests the pre-routing handler let through, with the body complete. The
        // path is passed on, so one handler serves all four routes.
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            Reply r = service.handle(req.path, req.body, req.remote_addr);
            res.status = r.status;
            res.set_content(r.body, r.contentType);
        };
        for (std::string_view p : {kRegisterPath, kUploadPath, kOwnRecordPath, kListPath}) s.Post(std::string(p), handler);

        // Whatever else fails gets the same short text, never a page.
        s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A body already present was set by refuse or by the service and is kept; only errors
            // raised by httplib itself arrive here empty.
            if (res.body.empty()) {
                Reply r = RegistryService::refusal(res.status);
                res.set_content(r.body, r.contentType);
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
        // The exception text goes only to the log, while the client gets the plain 500 reply.
        s.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                if (log) log(std::string("request failed: ") + e.what());
            } catch (...) {
                if (log) log("request failed");
            }
            refuse(res, 500);
        });
    }
};

RegistryServer::RegistryServer(RegistryService& service, ServerOptions options, RegistryStore::LogSink log)
    : impl_(std::make_unique<Impl>(service, std::move(options), std::move(log))) {}

// A std::thread destroyed while still joinable ends the program, so the destructor has to stop and
// join it.
RegistryServer::~RegistryServer() { stop(); }

bool RegistryServer::start(std::string& error) {
    Impl& m = *impl_;
    m.server = std::make_unique<httplib::SSLServer>([&m](SSL_CTX& ctx) { return m.setUpTls(ctx); });
    if (!m.server->is_valid()) {
        // An empty tlsError means the setup failed outside setUpTls. Each failure path resets the
        // server, which leaves stop nothing to do.
        error = m.tlsError.empty() ? "cannot set up TLS" : m.tlsError;
        m.server.reset();
        return false;
    }
    m.route();
    int port = m.options.port;
    if (port == 0) {
        // The system picks the port here, and the number it returns is what port() later reports.
        port = m.server->bind_to_any_port(m.options.host);
        if (port <= 0) port = -1;
    } else if (!m.server->bind_to_port(m.options.host, port)) {
        port = -1;
    }
    if (port < 0) {
        error = "cannot listen on " + m.options.host + ":" + std::to_string(m.options.port);
        m.server.reset();
        return false;
    }
    m.port = port;
    m.thread = std::thread([&m] { m.server->listen_after_bind(); });
    // httplib 0.11 has no wait-until-ready: the socket is bound already, so
    // connections queue; this only waits for the accept loop to run.
    for (int i = 0; i < 500 && !m.server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The wait lasts at most 500 rounds of 2 ms, about one second, and start succeeds even if the
    // loop has not been seen running by then.
    return true;
}

int RegistryServer::port() const { return impl_->port; }

void RegistryServer::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop, and covers a
    // server that never started.
    if (!impl_->server) return;
    impl_->server->stop();
    // The listening thread uses the server object until its loop returns, so it must be joined
    // before the reset below.
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->server.reset();
}

}  // namespace vk::registry
