#include "tls_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vk::registry::test {

TlsProbe::TlsProbe(int port, Settings settings) {
    // A server that closes on a refusal while this one still writes must
    // fail the write, not end the test process.
    static const bool ignoring = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignoring;
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (settings.from) {
        sockaddr_in src{};
        src.sin_family = AF_INET;
        if (::inet_pton(AF_INET, settings.from, &src.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0)
            return;
    }
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    if (!settings.handshake) {
        ok_ = true;
        return;
    }
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (settings.maxVersion) {
        // Old versions are off at the default security level of the client
        // library too; lower it so only the server can say no.
        SSL_CTX_set_security_level(ctx_, 0);
        SSL_CTX_set_min_proto_version(ctx_, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(ctx_, settings.maxVersion);
    }
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    ok_ = SSL_connect(ssl_) == 1;
}

TlsProbe::~TlsProbe() {
    // SSL_set_fd leaves the descriptor with its caller, so freeing the session does not close the
    // socket and fd_ needs its own close.
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
}

bool TlsProbe::send(const std::string& bytes) {
    if (!ok_) return false;
    // Without MSG_NOSIGNAL, writing after the server has hung up would raise SIGPIPE and end the
    // test process instead of returning an error.
    if (!ssl_) return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

std::string TlsProbe::receive(int timeoutMs, bool* closed) {
    std::string out;
    if (closed) *closed = false;
    for (;;) {
        // Bytes OpenSSL has already decrypted no longer show on the socket, so polling while some
        // are pending could wait out the timeout with data at hand.
        if (!ssl_ || SSL_pending(ssl_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return out;
        }
        char buf[4096];
        int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : static_cast<int>(::recv(fd_, buf, sizeof buf, 0));
        if (n <= 0) {
            if (closed) *closed = true;
            return out;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace vk::registry::test
