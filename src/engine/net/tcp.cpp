// TCP for the link session on asio. Accepts and connects wait on the
// network worker; everything the main thread does on a connection is a
// system call that returns at once (poll with a zero wait, peek, a
// non-blocking send bounded by its timeout).
#include "platform/tcp.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/net/network_impl.h"

namespace vk {

namespace {

std::string errnoText(int e) { return std::strerror(e); }

// The connection is also its own stream, so both views share one socket, one closed_ flag and one
// write timeout.
class AsioConnection : public TcpConnection, public TcpStream {
public:
    // The peer's address is read while the socket is still connected, so peerText can answer after
    // a close; "?" stands in when it can't be read. Turning Nagle's delay off lets small writes
    // leave at once, and a failure to set it is ignored.
    explicit AsioConnection(asio::ip::tcp::socket s) : socket_(std::move(s)) {
        asio::error_code ec;
        auto ep = socket_.remote_endpoint(ec);
        peer_ = ec ? "?" : ep.address().to_string() + ":" + std::to_string(ep.port());
        socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    }
    ~AsioConnection() override {
        std::string ignored;
        close(ignored);
    }

    // This tells of our own close only. A peer that hung up still counts as connected here, and
    // shows when peekByte returns 0 or readSome returns -1.
    bool connected() const override { return !closed_ && socket_.is_open(); }

    bool pollReadable(bool& readable, std::string& error) override {
        readable = false;
        if (!connected()) {
            error = "not connected";
            return false;
        }
        pollfd p{fd(), POLLIN, 0};
        int r = ::poll(&p, 1, 0);
        if (r < 0) {
            error = errnoText(errno);
            return false;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
            error = "socket error";
            return false;
        }
        // A hang-up counts as readable, so that the caller goes on to read and finds the end of
        // the stream there.
        readable = r > 0 && (p.revents & (POLLIN | POLLHUP));
        return true;
    }

    // Returns 1 when a byte waits, 0 when the peer has ended the stream and -1 with an error
    // otherwise. The byte stays queued for readSome. With nothing waiting, recv fails with EAGAIN
    // and the answer is also -1, so ask pollReadable first.
    int peekByte(std::string& error) override {
        if (!connected()) {
            error = "not connected";
            return -1;
        }
        char b;
        ssize_t n = ::recv(fd(), &b, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) return 1;
        if (n == 0) return 0;
        error = errnoText(errno);
        return -1;
    }

    TcpStream& stream() override { return *this; }

    // One close for the stream and the connection: closing the stream
    // closes the socket under it, as a network stream does.
    bool close(std::string& error) override {
        if (closed_) return true;
        // Set before the system calls, so a second close, such as the destructor's, returns true
        // at once even if this one fails.
        closed_ = true;
        asio::error_code ec;
        // Shutdown may fail merely because the peer is gone. Its error is dropped and ec cleared,
        // so that the result rests on the close alone.
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        ec.clear();
        socket_.close(ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        return true;
    }

    std::string peerText() const override { return peer_; }

    // Stream.
    bool canWrite() const override { return connected(); }
    // Zero, or anything below it, means that write waits for room without a limit.
    void setWriteTimeout(int ms) override { writeTimeoutMs_ = ms > 0 ? ms : 0; }

    // Sends all the bytes or fails; after a failure some of them may already be on their way. The
    // loop hands the system as much as it takes and waits for room in between, so the calling
    // thread can be held here for as long as the write timeout allows.
    bool write(std::string_view bytes, std::string& error) override {
        if (!canWrite()) {
            error = "the stream is closed";
            return false;
        }
        using Clock = std::chrono::steady_clock;
        // One deadline covers the whole call, so progress does not renew it. With a timeout of 250
        // ms and 100 ms already gone, the next wait gets at most 150 ms. It is looked at when a
        // send takes nothing.
        const auto deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
        size_t done = 0;
        while (done < bytes.size()) {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE, which by default ends the process; with it the send fails with EPIPE.
            ssize_t n = ::send(fd(), bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                error = errnoText(errno);
                return false;
            }
            int left = 0;
            if (writeTimeoutMs_ > 0) {
                left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
                if (left <= 0) {
                    error = "write timed out after " + std::to_string(writeTimeoutMs_) + " ms";
                    return false;
                }
            }
            // The result of this poll isn't needed: whether room appeared or the socket broke, the
            // next send finds out.
            pollfd p{fd(), POLLOUT, 0};
            ::poll(&p, 1, writeTimeoutMs_ > 0 ? left : -1);
        }
        return true;
    }

    // Nothing is buffered on our side: a write that returned has reached
    // the system's send buffer.
    bool flush(std::string& error) override {
        if (!canWrite()) {
            error = "the stream is closed";
            return false;
        }
        return true;
    }

    // Returns the number of bytes read, 0 when nothing has arrived yet, or -1 at the end of the
    // stream or on an error. This differs from recv, where 0 marks the end.
    long readSome(char* out, size_t max, std::string& error) override {
        if (!connected()) {
            error = "not connected";
            return -1;
        }
        // Answered before recv, whose 0 for an empty buffer would be taken for a close by the
        // peer.
        if (max == 0) return 0;
        ssize_t n = ::recv(fd(), out, max, MSG_DONTWAIT);
        if (n > 0) return static_cast<long>(n);
        if (n == 0) {
            error = "closed by the peer";
            return -1;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
        error = errnoText(errno);
        return -1;
    }

private:
    int fd() { return socket_.native_handle(); }
    asio::ip::tcp::socket socket_;
    std::string peer_;
    bool closed_ = false;
    int writeTimeoutMs_ = 0;
};

}  // namespace

// --- listener --------------------------------------------------------------------

struct TcpListener::State : std::enable_shared_from_this<TcpListener::State> {
    explicit State(Network::Impl& n) : net(n), acceptor(n.io) {}
    Network::Impl& net;
    asio::ip::tcp::acceptor acceptor;
    // Atomic because stop clears it on the caller's thread while accept handlers read it on the
    // worker.
    std::atomic<bool> open{false};
    uint16_t port = 0;
    uint64_t session = 0;
};

namespace {
// Listening sessions of the whole run: a number is never given twice, so a
// late completion of a listener long gone cannot pass for a new one's.
std::atomic<uint64_t> lastListenSession{0};
}  // namespace

TcpListener::TcpListener(Network& network) : network_(network) {}

TcpListener::~TcpListener() {
    std::string ignored;
    stop(ignored);
}

// state_ is set only once the port is listening, so a failed start leaves the listener stopped. A
// listener already started is stopped first.
bool TcpListener::start(const std::string& address, uint16_t port, std::string& error) {
    if (state_) stop(error);
    auto st = std::make_shared<State>(network_.impl());
    asio::error_code ec;
    auto addr = asio::ip::make_address(address, ec);
    if (ec) {
        error = "\"" + address + "\" is not an address: " + ec.message();
        return false;
    }
    asio::ip::tcp::endpoint ep(addr, port);
    // Each step runs only if those before it succeeded, so ec keeps the first failure. The reuse
    // option has to be set before bind to have any effect on it.
    st->acceptor.open(ep.protocol(), ec);
    if (!ec) st->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) st->acceptor.bind(ep, ec);
    if (!ec) st->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // Read back from the socket, because port 0 asks the system to pick one and localPort must
    // give the real number.
    st->port = st->acceptor.local_endpoint(ec).port();
    // Incremented before use, so the first session is 1 and 0 is left to mean "not started".
    st->session = ++lastListenSession;
    st->open = true;
    state_ = std::move(st);
    network_.impl().ensureWorker();
    return true;
}

// The callback runs on the network worker, except when the listener is not started: then it runs
// on the caller's thread before this returns. Handlers share ownership of the state, which
// therefore outlives a stop.
void TcpListener::beginAccept(AcceptCallback done) {
    auto st = state_;
    TcpListener* self = this;
    if (!st) {
        TcpAcceptResult r{self, nullptr, "the listener is not started", 0};
        if (done) done(r);
        return;
    }
    asio::post(st->net.io, [st, self, done = std::move(done)] {
        // A stop may have come between the post and this handler.
        if (!st->open) {
            TcpAcceptResult r{self, nullptr, "the listener is stopped", st->session};
            if (done) done(r);
            return;
        }
        st->acceptor.async_accept([st, self, done](const asio::error_code& ec, asio::ip::tcp::socket s) {
            TcpAcceptResult r{self, nullptr, {}, st->session};
            // An accept can succeed just as stop clears the flag. The new socket is then dropped
            // and closed as the handler ends.
            if (ec || !st->open)
                r.error = ec ? ec.message() : "the listener is stopped";
            else
                r.connection = std::make_shared<AsioConnection>(std::move(s));
            if (done) done(r);
        });
    });
}

// Moves the connection out, so a result can be claimed once; a second call returns null with "no
// connection".
std::shared_ptr<TcpConnection> TcpListener::endAccept(TcpAcceptResult& result, std::string& error) {
    if (!result.connection) error = result.error.empty() ? "no connection" : result.error;
    return std::move(result.connection);
}

bool TcpListener::stop(std::string& error) {
    (void)error;
    if (!state_) return true;
    auto st = std::move(state_);
    // Cleared at once, ahead of the posted close, so an accept completing in the meantime reports
    // a stopped listener. Closing the acceptor then aborts an accept still waiting, and its
    // callback gets the error.
    st->open = false;
    // The acceptor belongs to the worker while an accept is outstanding:
    // close it there.
    asio::post(st->net.io, [st] {
        asio::error_code ignored;
        st->acceptor.close(ignored);
    });
    return true;
}

bool TcpListener::listening() const { return state_ && state_->open; }
uint16_t TcpListener::localPort() const { return state_ ? state_->port : 0; }
uint64_t TcpListener::session() const { return state_ ? state_->session : 0; }

// --- connect -----------------------------------------------------------------------

struct TcpConnect::State : std::enable_shared_from_this<TcpConnect::State> {
    explicit State(Network::Impl& n) : net(n), socket(n.io), timer(n.io) {}
    Network::Impl& net;
    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    Callback done;                  // main thread
    bool cancelled = false;         // main thread
    bool finished = false;          // main thread
    std::atomic<bool> timedOut{false};
};

// The outcome reaches the callback through the main-thread queue, at a later pump, and not from
// inside this call.
std::shared_ptr<TcpConnect> TcpConnect::start(Network& network, const std::string& host, uint16_t port,
                                              Callback done, int timeoutMs) {
    Network::Impl& net = network.impl();
    auto st = std::make_shared<State>(net);
    st->done = std::move(done);
    auto handle = std::make_shared<TcpConnect>(st);
    asio::error_code ec;
    auto addr = asio::ip::make_address(host, ec);
    if (ec) {
        std::string why = "\"" + host + "\" is not an address";
        // Even an address that fails at once is reported through the queue, so the caller holds
        // the handle before the callback runs.
        net.postToMain([st, why] {
            st->finished = true;
            // Moved out first: the callback may drop the handle, which clears `done`.
            auto cb = std::move(st->done);
            if (!st->cancelled && cb) cb(nullptr, why);
        });
        return handle;
    }
    net.ensureWorker();
    asio::ip::tcp::endpoint ep(addr, port);
    asio::post(net.io, [st, ep, timeoutMs] {
        st->timer.expires_after(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 5000));
        st->timer.async_wait([st](const asio::error_code& ec) {
            if (ec) return;
            // Set before the close, because the close aborts the connect, and the connect's
            // handler reads this flag to tell a timeout from another failure.
            st->timedOut = true;
            asio::error_code ignored;
            st->socket.close(ignored);
        });
        st->socket.async_connect(ep, [st](const asio::error_code& ec) {
            // The cancelled timer's handler gets an error code and returns without closing the
            // socket.
            st->timer.cancel();
            std::shared_ptr<TcpConnection> conn;
            std::string why;
            if (ec)
                why = st->timedOut ? "connection timed out" : ec.message();
            else
                conn = std::make_shared<AsioConnection>(std::move(st->socket));
            st->net.postToMain([st, conn, why] {
                st->finished = true;
                auto cb = std::move(st->done);
                // If the handle is gone, nobody takes conn; its last reference goes with the
                // queued function and the destructor closes the socket.
                if (!st->cancelled && cb) cb(conn, why);
            });
        });
    });
    return handle;
}

TcpConnect::~TcpConnect() {
    if (!state_) return;
    // This silences the callback but does not abort the attempt, which runs on to success, failure
    // or timeout. Clearing done also frees whatever the callback captured.
    state_->cancelled = true;
    state_->done = nullptr;
}

bool TcpConnect::pending() const { return state_ && !state_->finished && !state_->cancelled; }

}  // namespace vk
