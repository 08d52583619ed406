#pragma once
// TCP for the link session: a listener whose accepts complete on the
// network worker thread, connections with a zero-wait readability test and a
// one-byte peek, and a byte stream with a bounded write.
//
// Every operation a game behaviour calls on the main thread returns at
// once: the tests do not wait, reads take what is there, a write gives up
// after its timeout, and a connect completes later (through Network::pump).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net.h"

namespace vk {

class TcpConnection;

// The byte stream of a connection.
class TcpStream {
public:
    virtual ~TcpStream() = default;
    virtual bool canWrite() const = 0;
    // Bounds every later write; 0 means no bound (not used by the game).
    virtual void setWriteTimeout(int milliseconds) = 0;
    // Writes all of `bytes` or fails: false with `error` when the timeout
    // ran out, the peer is gone or the stream is closed.
    virtual bool write(std::string_view bytes, std::string& error) = 0;
    virtual bool flush(std::string& error) = 0;
    // Takes up to `max` bytes that have arrived, without waiting. Returns
    // the count (0: nothing there yet), or -1 when the peer closed or the
    // connection failed (`error` says which).
    virtual long readSome(char* out, size_t max, std::string& error) = 0;
    virtual bool close(std::string& error) = 0;
};

class TcpConnection {
public:
    virtual ~TcpConnection() = default;
    // The socket exists and reports itself connected (not closed by us).
    virtual bool connected() const = 0;
    // Readability with a zero wait: true when a byte or the peer's close is
    // waiting. False and `error` on failure.
    virtual bool pollReadable(bool& readable, std::string& error) = 0;
    // Looks at one byte without taking it: 1 a byte is there, 0 the peer has
    // closed, -1 an error (or nothing there, which pollReadable rules out).
    virtual int peekByte(std::string& error) = 0;
    virtual TcpStream& stream() = 0;
    virtual bool close(std::string& error) = 0;
    // "a.b.c.d:port" of the peer, for log lines.
    virtual std::string peerText() const = 0;
};

class TcpListener;

// What an accept completion carries: finish it with TcpListener::endAccept.
struct TcpAcceptResult {
    // The listener the accept was begun on. It may be gone by the time the
    // completion runs, and a new listener may stand at its address: tell
    // "ours" by `session`, never by this pointer.
    TcpListener* listener = nullptr;
    std::shared_ptr<TcpConnection> connection;  // set when the accept succeeded
    std::string error;                          // set when it failed (a stopped listener, say)
    uint64_t session = 0;                       // TcpListener::session() when the accept began
};

class TcpListener {
public:
    explicit TcpListener(Network& network);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds `address` ("0.0.0.0": every local address) at `port` (0: any
    // free port, see localPort) and listens. False and `error` on failure.
    bool start(const std::string& address, uint16_t port, std::string& error);
    // Begins one asynchronous accept. Its completion runs on the network
    // worker thread, never on the main thread, also when the accept fails.
    using AcceptCallback = std::function<void(TcpAcceptResult&)>;
    void beginAccept(AcceptCallback done);
    // Finishes an accept: the new connection, or null and the error.
    std::shared_ptr<TcpConnection> endAccept(TcpAcceptResult& result, std::string& error);
    // Closes the listener; an outstanding accept then completes with an
    // error. False and `error` if closing failed.
    bool stop(std::string& error);
    bool listening() const;
    uint16_t localPort() const;
    // Which start() this listener is listening from: every start in a run
    // gets a number of its own, never given again; 0 when not started or
    // stopped. An accept completion belongs to the listener now current
    // only when its `session` is this number.
    uint64_t session() const;

    struct State;

private:
    Network& network_;
    std::shared_ptr<State> state_;
};

// One connect attempt, completed on the main thread through Network::pump.
// Dropping the handle before then cancels it: the callback is not called.
class TcpConnect {
public:
    using Callback = std::function<void(std::shared_ptr<TcpConnection> connection, const std::string& error)>;
    // Connects to a dotted IPv4 address (or a host name the resolver knows)
    // at `port`, giving up after timeoutMs.
    static std::shared_ptr<TcpConnect> start(Network& network, const std::string& host, uint16_t port,
                                             Callback done, int timeoutMs = 5000);
    ~TcpConnect();
    bool pending() const;

    struct State;
    explicit TcpConnect(std::shared_ptr<State> s) : state_(std::move(s)) {}

private:
    std::shared_ptr<State> state_;
};

}  // namespace vk
