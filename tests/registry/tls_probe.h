#pragma once
// A hand-driven TLS client for the server tests: it can stall mid-request,
// send bytes one at a time, or ask for an old protocol version, which a
// real HTTP client never does.
#include <openssl/ssl.h>

#include <string>

namespace vk::registry::test {

class TlsProbe {
public:
    struct Settings {
        int maxVersion = 0;     // e.g. TLS1_1_VERSION; 0 for the library's default
        bool handshake = true;  // false: a bare TCP connection that never starts TLS
        const char* from = nullptr;  // a loopback source address, e.g. "127.0.0.7"
    };
    TlsProbe(int port, Settings settings);
    TlsProbe(int port) : TlsProbe(port, Settings{}) {}
    ~TlsProbe();
    TlsProbe(const TlsProbe&) = delete;
    TlsProbe& operator=(const TlsProbe&) = delete;

    bool connected() const { return ok_; }
    int fd() const { return fd_; }
    bool send(const std::string& bytes);
    // Reads what arrives until the server closes or `timeoutMs` passes
    // without data; `closed` tells whether the server closed.
    std::string receive(int timeoutMs, bool* closed = nullptr);

private:
    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool ok_ = false;
};

}  // namespace vk::registry::test
