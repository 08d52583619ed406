#pragma once
// The registry's HTTPS front: cpp-httplib over OpenSSL (TLS 1.2 or later),
// a POST handler for each of the four paths, and the guards that run before
// a request reaches the service: a capped form body (a bigger one is
// refused with 413 before any of it is read), a read timeout so a client
// that sends its request byte by byte and stalls holds one worker for a few
// seconds at most, the per-address rate limit, and short plain-text
// refusals in place of the library's error pages.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "registry/registry_service.h"

namespace vk::registry {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0 picks a free one; port() tells which
    std::string certFile, keyFile;
    std::size_t maxBodyBytes = 8192;
    int readTimeoutMs = 5000;
    int writeTimeoutMs = 5000;
    // Each open connection holds a worker while it idles, so idle ones go soon.
    int keepAliveSeconds = 2;
    std::size_t keepAliveMaxRequests = 1000;
    std::size_t threads = 32;
};

class RegistryServer {
public:
    RegistryServer(RegistryService& service, ServerOptions options, RegistryStore::LogSink log);
    ~RegistryServer();
    RegistryServer(const RegistryServer&) = delete;
    RegistryServer& operator=(const RegistryServer&) = delete;

    // Loads the certificate, binds and starts serving on a thread of its own.
    bool start(std::string& error);
    int port() const;
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vk::registry
