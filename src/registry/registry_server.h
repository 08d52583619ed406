#pragma once
// The registry's HTTPS front: HTTP/1.1 over TLS 1.2+ on Boost.Asio, with
// Boost.Beast's request parser, event-driven: a connection that waits (for
// its TLS handshake, its next request, the rest of a slow head) costs a
// socket and a few hundred bytes in an event loop, never a thread. Complete
// requests go to a bounded pool of request threads (the database work);
// the loop writes the reply when the pool hands it back.
//
// Before a request reaches the service it passes the limits below. Every
// refusal is a short plain text without "1" or "name" (the client must not
// take it for success), and after a refusal of a head the connection ends:
// an unread body must never be taken for the next request.
//
//   head over maxHeadBytes                        431
//   request line over maxRequestLineBytes         414
//   more than maxHeaderFields header lines        431
//   malformed lines, control characters, folded
//   lines, a missing or repeated Host, a repeated
//   or listed Content-Length, CL with TE          400
//   Transfer-Encoding, or a POST without length   411
//   body over maxBodyBytes (seen in the head)     413
//   unknown path 404, other method 405, HTTP/2+ 505
//   the request pool's queue full                 503
//
// Time limits: the TLS handshake must end within handshakeTimeoutMs of the
// accept; a request, once its first byte is in, must be complete (head and
// body) within requestTimeoutMs in all, however it trickles; a kept-alive
// connection may wait idleTimeoutMs for its next request; a reply must be
// taken within writeTimeoutMs. Connections: at most maxConnectionsPerAddress
// from one address (more are closed at once) and maxConnections in all; at
// that cap the connection idle the longest (waiting for its handshake or its
// next request) is dropped to make room, and with none idle the new one is.
#include <cstddef>
#include <memory>
#include <string>

#include "registry/registry_service.h"

namespace vk::registry {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0 picks a free one; port() tells which
    std::string certFile, keyFile;

    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxRequestLineBytes = 8 * 1024;
    std::size_t maxHeaderFields = 64;
    std::size_t maxBodyBytes = 8192;

    int handshakeTimeoutMs = 5000;
    int requestTimeoutMs = 10000;
    int idleTimeoutMs = 5000;
    int writeTimeoutMs = 10000;
    std::size_t keepAliveMaxRequests = 10000;

    std::size_t maxConnections = 20000;  // also held under the process's file limit
    std::size_t maxConnectionsPerAddress = 256;

    std::size_t loops = 0;      // event-loop threads; 0: a quarter of the cores, 1 to 4
    // Request threads. As many as a busy front keeps requests in flight:
    // the database waits (a PostgreSQL round trip, an SQLite batch) are
    // what they spend their time on.
    std::size_t threads = 64;
    std::size_t maxQueued = 4096;  // complete requests waiting for a request thread
};

class RegistryServer {
public:
    RegistryServer(RegistryService& service, ServerOptions options, RegistryStore::LogSink log);
    ~RegistryServer();
    RegistryServer(const RegistryServer&) = delete;
    RegistryServer& operator=(const RegistryServer&) = delete;

    // Loads the certificate, binds and starts serving on threads of its own;
    // a connection made once it returns is served.
    bool start(std::string& error);
    int port() const;
    // Ends every connection and joins the threads; safe to call twice.
    void stop();

    // Open connections now (for tests and the log).
    std::size_t connections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vk::registry
