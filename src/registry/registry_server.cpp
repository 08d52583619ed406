/*
 * Serves the registry over HTTPS with a few single-threaded event loops and a pool of request
 * threads. The acceptor lives on the first loop and deals connections out in turn; each Connection
 * is a coroutine that waits, shakes hands, reads a request into its buffer, hands it to the pool
 * and writes the reply back on its own loop. Time limits are plain deadlines that a sweep on each
 * loop compares with the clock, closing the socket so that the pending operation fails. The caps
 * and the idle list are shared between loops under capMutex. stop() must drain the pool before the
 * loops go, since jobs post their replies to them.
 */
#include "registry/registry_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vk::registry {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
// Operations awaited with this return their error as a value instead of throwing, so a lost
// connection is an ordinary branch.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// The steady clock does not jump when the wall clock is set, so deadlines keep their length.
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string sslError() {
    unsigned long e = ERR_get_error();
    if (!e) return "unknown TLS error";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    // Empties the rest of the queue, or a later failure on this thread would report a leftover
    // error.
    ERR_clear_error();
    return buf;
}

const char* reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        // Covers statuses without a case: 409 reads "Refused", while 500 and 502 read "Internal
        // Server Error".
        default: return status < 500 ? "Refused" : "Internal Server Error";
    }
}

// A bounded set of request threads. A full queue is an answer (503), not a
// wait: the event loops never block on it.
class RequestPool {
public:
    // At least one thread and one queue place, since with zero threads an accepted job would never
    // run.
    RequestPool(std::size_t threads, std::size_t maxQueued) : maxQueued_(std::max<std::size_t>(1, maxQueued)) {
        for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) threads_.emplace_back([this] { work(); });
    }
    ~RequestPool() { stop(); }

    // On false the job is dropped without running, so the caller has to answer itself, as handOver
    // does with 503.
    bool submit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || queue_.size() >= maxQueued_) return false;
            queue_.push_back(std::move(job));
        }
        ready_.notify_one();
        return true;
    }

    // Runs what is queued, then joins.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so a worker between testing the condition and falling asleep
            // cannot miss the wake-up.
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // A worker leaves only once the queue is empty, which is why stopping still runs
                // the jobs already accepted.
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs outside the lock, so other workers can take jobs meanwhile. An exception that
            // got out of here would end the process; handOver's job catches its own.
            job();
        }
    }

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

bool isTokenChar(unsigned char c) {
    // Goes before strchr, which would match a zero byte with the end of its string.
    if (c <= 32 || c >= 127) return false;
    return !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}

// The checks Beast's parser leaves to us, on the raw head (request line and
// header lines, each ending in CRLF, then the empty line): no bare CR or
// LF, no control character but HTAB in a value, no folded line, no space
// before a colon. Returns 0, or the refusal status.
int checkRawHead(std::string_view head, std::size_t maxFields) {
    std::size_t fields = 0;
    std::size_t pos = 0;
    bool first = true;
    while (pos < head.size()) {
        std::size_t eol = head.find("\r\n", pos);
        if (eol == std::string_view::npos) return 400;
        std::string_view line = head.substr(pos, eol - pos);
        pos = eol + 2;
        if (line.empty()) break;  // the end of the head
        // Lines are split at CRLF only, so a lone CR or LF is still inside `line` and is caught
        // here as a control character.
        for (unsigned char c : line)
            if ((c < 32 && c != '\t') || c == 127) return 400;
        // The request line gets just the control-character test; its form is judged by Beast's
        // parser.
        if (first) {
            first = false;
            continue;
        }
        if (++fields > maxFields) return 431;
        std::size_t colon = line.find(':');
        // Refuses a line without a name or without a colon. The loop below then stops "Host :" at
        // its space, and a folded line at its leading space or tab.
        if (colon == 0 || colon == std::string_view::npos) return 400;
        for (std::size_t i = 0; i < colon; ++i)
            if (!isTokenChar(static_cast<unsigned char>(line[i]))) return 400;
    }
    return 0;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

class Connection;

struct Loop {
    // The hint of 1 says one thread runs this context. It is declared before the timer, which is
    // built on it and must be destroyed first.
    asio::io_context io{1};
    asio::steady_timer sweep{io};
    std::thread thread;
    // Touched on this loop's thread only.
    std::vector<Connection*> connections;
};

struct RegistryServer::Impl {
    RegistryService& service;
    ServerOptions options;
    RegistryStore::LogSink log;
    std::optional<asio::ssl::context> tls;
    std::vector<std::unique_ptr<Loop>> loops;
    std::optional<tcp::acceptor> acceptor;
    std::unique_ptr<RequestPool> pool;
    std::atomic<int> port{0};
    std::atomic<bool> stopping{false};
    // Touched by acceptLoop alone, so it needs no lock.
    std::size_t nextLoop = 0;
    // The cap in force: start() may set it below the option to fit the descriptor limit.
    std::size_t maxConnections = 0;

    // The connection caps and the idle order, shared by all loops.
    mutable std::mutex capMutex;
    // An address has an entry only while it has connections, so the map does not grow with every
    // address ever seen.
    std::unordered_map<std::string, std::size_t> perAddress;
    std::size_t open = 0;
    // An intrusive list of plain pointers: a connection unlinks itself before it dies, so no entry
    // dangles.
    Connection* idleHead = nullptr;  // idle the longest
    Connection* idleTail = nullptr;

    // HTTP-level refusals are counted and said at most every 10 s: a flood
    // of bad requests must not become a flood of log lines.
    std::mutex sayMutex;
    std::int64_t saidAt = 0;
    long unsaid = 0;

    Impl(RegistryService& s, ServerOptions o, RegistryStore::LogSink l) : service(s), options(std::move(o)), log(std::move(l)) {}

    bool setUpTls(std::string& error);
    awaitable<void> acceptLoop();
    void sweep(Loop& loop);
    bool admitConnection(const std::string& address);
    void dropOldestIdle();
    void note(const std::string& what, const std::string& address);
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(RegistryServer::Impl& server, Loop& loop, tcp::socket socket, std::string address)
        : server_(server), loop_(loop), socket_(std::move(socket)), address_(std::move(address)) {}

    // Gives back the places admitConnection counted, so exactly one Connection must be built per
    // admission. It takes capMutex, so the last reference must not be released while that mutex is
    // held.
    ~Connection() {
        std::lock_guard lock(server_.capMutex);
        unlinkIdle();
        if (auto it = server_.perAddress.find(address_); it != server_.perAddress.end() && --it->second == 0)
            server_.perAddress.erase(it);
        --server_.open;
    }

    awaitable<void> run() {
        // Keeps the object alive until the coroutine ends, whoever else lets go of it.
        auto self = shared_from_this();
        loopIndex_ = loop_.connections.size();
        loop_.connections.push_back(this);
        try {
            co_await serve();
        } catch (const std::exception& e) {
            if (server_.log) server_.log(std::string("connection failed: ") + e.what());
        }
        close();
        // Out of the loop's list (swap with the last one).
        Connection* last = loop_.connections.back();
        // With A, B, C in the list and A leaving, C moves to index 0 and learns its new index
        // before the last slot is popped. For the last connection itself these lines change
        // nothing.
        loop_.connections[loopIndex_] = last;
        last->loopIndex_ = loopIndex_;
        loop_.connections.pop_back();
    }

    // On the loop's thread: past its deadline, or dropped to make room.
    void expire() {
        // Cleared so that the next sweep does not pick this connection again. The close makes the
        // pending read or write fail, and serve() returns from there.
        deadline_ = 0;
        close();
    }
    std::int64_t deadline() const { return deadline_; }
    std::weak_ptr<Connection> weak() { return weak_from_this(); }

    // The idle order (under the server's capMutex).
    Connection* idlePrev = nullptr;
    Connection* idleNext = nullptr;
    bool idle = false;
    // Does nothing when not linked, so a connection taken off by admitConnection can still call it
    // later from setIdle or its destructor.
    void unlinkIdle() {
        if (!idle) return;
        (idlePrev ? idlePrev->idleNext : server_.idleHead) = idleNext;
        (idleNext ? idleNext->idlePrev : server_.idleTail) = idlePrev;
        idlePrev = idleNext = nullptr;
        idle = false;
    }
    Loop& loop() { return loop_; }

private:
    using TlsStream = asio::ssl::stream<tcp::socket>;
    struct Request {
        std::string_view path;
        std::string body;
        bool keepAlive = true;
        bool http10 = false;
    };

    // Once tls_ exists it owns the socket, and socket_ is an empty shell. Errors are ignored, so a
    // second close does no harm.
    void close() {
        boost::system::error_code ec;
        if (tls_)
            tls_->lowest_layer().close(ec);
        else
            socket_.close(ec);
    }

    void setIdle(bool on, std::int64_t deadline) {
        {
            std::lock_guard lock(server_.capMutex);
            // New entries go to the tail, which keeps the head the longest idle. A connection
            // already idle keeps its place and gets only the new deadline.
            if (on && !idle) {
                idle = true;
                idlePrev = server_.idleTail;
                (server_.idleTail ? server_.idleTail->idleNext : server_.idleHead) = this;
                server_.idleTail = this;
            } else if (!on) {
                unlinkIdle();
            }
        }
        // Outside the lock, because only this loop's thread reads or writes the deadline.
        deadline_ = deadline;
    }

    awaitable<void> serve() {
        const ServerOptions& o = server_.options;
        // Nothing of TLS is set up until the client says something: a
        // connection that only waits costs its socket.
        setIdle(true, steadyMs() + o.handshakeTimeoutMs);
        auto [waited] = co_await socket_.async_wait(tcp::socket::wait_read, kTuple);
        if (waited) co_return;
        // Leaves the idle list but keeps its deadline, so the wait for the first byte and the
        // handshake share one handshakeTimeoutMs.
        setIdle(false, deadline_);
        tls_.emplace(std::move(socket_), *server_.tls);
        auto [shook] = co_await tls_->async_handshake(asio::ssl::stream_base::server, kTuple);
        if (shook) co_return;

        // Sized once for the largest head and body together and not resized later, so the views
        // that readRequest takes into it stay valid.
        buffer_.resize(o.maxHeadBytes + o.maxBodyBytes);
        for (std::size_t served = 0;; ++served) {
            // Bytes left from a pipelined request are served at once; only an empty buffer makes
            // the connection idle and open to being dropped.
            if (used_ == 0) {
                setIdle(true, steadyMs() + o.idleTimeoutMs);
                auto [ec, n] = co_await tls_->async_read_some(asio::buffer(buffer_.data(), o.maxHeadBytes), kTuple);
                if (ec) co_return;
                setIdle(false, 0);
                used_ = n;
            }
            // One deadline for head and body together: sending slowly does not extend it.
            deadline_ = steadyMs() + o.requestTimeoutMs;
            Request req;
            std::size_t length = 0;
            int status = co_await readRequest(req, length);
            if (status < 0) co_return;
            // A refused request ends the connection, since where its body ends may be unknown and
            // the following bytes could be misread as a new request.
            if (status > 0) {
                Reply refusal = RegistryService::refusal(status);
                co_await reply(refusal, false, false, status == 405);
                co_return;
            }
            // No deadline while the request waits in the pool or runs there; reply() sets the next
            // one.
            deadline_ = 0;
            auto handed = handOver(req.path, std::move(req.body));
            Reply r = co_await std::move(handed);
            // With keepAliveMaxRequests of 100 the hundredth request has served == 99, so 100 <
            // 100 fails and its reply closes the connection.
            bool keep = req.keepAlive && served + 1 < o.keepAliveMaxRequests && !server_.stopping;
            if (!co_await reply(r, keep, req.http10, false)) co_return;
            if (!keep) co_return;
            // A pipelined next request may already be in.
            std::memmove(buffer_.data(), buffer_.data() + length, used_ - length);
            // With 700 bytes in and a request of 500, the last 200 are now at the front, and the
            // next round parses them without waiting.
            used_ -= length;
        }
    }

    // Reads one request into `req`: 0 when it is to be served, a status
    // when it is refused, -1 when the connection ended. `length` is the
    // request's size in the buffer.
    awaitable<int> readRequest(Request& req, std::size_t& length) {
        const ServerOptions& o = server_.options;
        std::size_t headEnd = 0, scanned = 0;
        for (;;) {
            std::string_view got(buffer_.data(), used_);
            std::size_t at = got.find("\r\n\r\n", scanned);
            if (at != std::string_view::npos) {
                headEnd = at + 4;
                // (A pipelined request may have filled the buffer past the cap.)
                if (headEnd > o.maxHeadBytes) co_return refuse(431, "head too large");
                break;
            }
            // The four-byte end mark may be split between reads, so the next search starts three
            // bytes back: after 100 bytes, at 97.
            scanned = used_ >= 3 ? used_ - 3 : 0;
            bool lineDone = got.find('\n') != std::string_view::npos;
            if (!lineDone && used_ > o.maxRequestLineBytes) co_return refuse(414, "request line too long");
            // The head has filled its allowance without ending. A request line still unfinished
            // makes it 414, otherwise the header fields are to blame: 431.
            if (used_ >= o.maxHeadBytes) co_return refuse(lineDone ? 431 : 414, "head too large");
            auto [ec, n] = co_await tls_->async_read_some(asio::buffer(buffer_.data() + used_, o.maxHeadBytes - used_), kTuple);
            if (ec) co_return -1;
            used_ += n;
        }
        std::string_view head(buffer_.data(), headEnd);
        if (int s = checkRawHead(head, o.maxHeaderFields)) co_return refuse(s, s == 431 ? "too many header lines" : "malformed head");

        http::request_parser<http::empty_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(o.maxHeadBytes));
        // Stops the parser at the end of the head; the body is taken from the buffer directly.
        parser.eager(false);
        parser.body_limit(boost::none);  // the declared length is checked below, with its own status
        boost::system::error_code ec;
        parser.put(asio::buffer(head.data(), head.size()), ec);
        // Whether the head was completed decides; `ec` merely picks the status and the text.
        if (!parser.is_header_done()) {
            if (ec == http::error::bad_version) co_return refuse(505, "HTTP version");
            co_return refuse(400, "malformed head (" + ec.message() + ")");
        }
        auto& h = parser.get();
        if (h.version() != 10 && h.version() != 11) co_return refuse(505, "HTTP version");
        req.http10 = h.version() == 10;
        req.keepAlive = h.keep_alive();
        // HTTP/1.1 requires exactly one Host, while 1.0 may leave it out.
        std::size_t hosts = h.count(http::field::host);
        if (hosts > 1 || (hosts == 0 && !req.http10)) co_return refuse(400, "Host missing or repeated");
        // Two lengths, as two fields or as a list like "5, 5", could be read differently by a
        // proxy in front, which would then disagree on where the request ends.
        if (h.count(http::field::content_length) > 1 || h[http::field::content_length].find(',') != std::string_view::npos)
            co_return refuse(400, "repeated Content-Length");
        // Bodies are read by declared length only, so chunked ones are turned away with 411.
        if (h.count(http::field::transfer_encoding) > 0) co_return refuse(411, "Transfer-Encoding");

        std::string_view target(h.target().data(), h.target().size());
        if (!RegistryService::knownPath(target)) {
            // A known path followed by a query gets 400 rather than 404: the path exists, but
            // fields are not taken from the address.
            std::size_t q = target.find('?');
            co_return refuse(q != std::string_view::npos && RegistryService::knownPath(target.substr(0, q)) ? 400 : 404,
                             "unknown path");
        }
        if (h.method() != http::verb::post) co_return refuse(405, "method");
        auto declared = parser.content_length();
        if (!declared) co_return refuse(411, "no Content-Length");
        // Checked before the sum below, so `need` cannot overflow and fits the buffer.
        if (*declared > o.maxBodyBytes) co_return refuse(413, "body of " + std::to_string(*declared) + " bytes");
        const std::size_t need = headEnd + static_cast<std::size_t>(*declared);

        if (auto expect = h[http::field::expect]; !expect.empty()) {
            if (lower(std::string_view(expect.data(), expect.size())) != "100-continue") co_return refuse(417, "Expect");
            // A client whose body has already arrived does not need the interim reply, and
            // HTTP/1.0 does not know it.
            if (used_ < need && !req.http10) {
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                auto [wec, wn] = co_await asio::async_write(*tls_, asio::buffer(kContinue.data(), kContinue.size()), kTuple);
                if (wec) co_return -1;
            }
        }
        // Reads may run past `need` into the next request; serve() moves that surplus to the
        // front.
        while (used_ < need) {
            auto [rec, n] = co_await tls_->async_read_some(asio::buffer(buffer_.data() + used_, buffer_.size() - used_), kTuple);
            if (rec) co_return -1;
            used_ += n;
        }
        // `target` points into the parser, which dies on return, so the path is set to the
        // matching constant instead. A path added to knownPath must be listed here too, or the
        // handler receives an empty one.
        for (std::string_view p : {kRegisterPath, kUploadPath, kOwnRecordPath, kListPath})
            if (p == target) req.path = p;
        req.body.assign(buffer_.data() + headEnd, need - headEnd);
        length = need;
        co_return 0;
    }

    int refuse(int status, const std::string& what) {
        server_.note(what, address_);
        return status;
    }

    // The request, on a request thread; the reply comes back to this loop.
    // Not a coroutine itself: g++ 12 mishandles a lambda with captures made
    // inside a co_await expression.
    awaitable<Reply> handOver(std::string_view path, std::string body) {
        RegistryServer::Impl* server = &server_;
        auto start = [server, path, body = std::move(body), address = address_](auto handler) mutable {
            // The handler can be moved but not copied, while std::function needs a copyable job,
            // so it is shared through a pointer.
            auto h = std::make_shared<decltype(handler)>(std::move(handler));
            auto ex = asio::get_associated_executor(*h);
            bool queued = server->pool->submit([server, h, ex, path, body = std::move(body), address = std::move(address)] {
                Reply r;
                try {
                    // The rate limit comes first; a refusal from admit() is the reply, and
                    // handle() is not called.
                    if (auto refused = server->service.admit(address))
                        r = std::move(*refused);
                    else
                        r = server->service.handle(path, body, address);
                } catch (const std::exception& e) {
                    if (server->log) server->log(std::string("request failed: ") + e.what());
                    r = RegistryService::refusal(500);
                }
                // Back on the loop's executor, because resuming here would run the connection's
                // code on a request thread.
                asio::post(ex, [h, r = std::move(r)]() mutable { (*h)(std::move(r)); });
            });
            // Posted rather than called, as a completion handler must not run inside the function
            // that starts the operation.
            if (!queued) asio::post(ex, [h] { (*h)(RegistryService::refusal(503)); });
        };
        return asio::async_initiate<decltype(asio::use_awaitable), void(Reply)>(std::move(start), asio::use_awaitable);
    }

    // Writes a reply; false when the connection ended. A reply that ends
    // the connection is followed by a short lingering read, so the client
    // gets the reply before the close instead of a reset over the bytes it
    // was still sending.
    awaitable<bool> reply(const Reply& r, bool keepAlive, bool http10, bool allowPost) {
        std::string out;
        out.reserve(160 + r.body.size());
        out.append("HTTP/1.1 ").append(std::to_string(r.status)).append(" ").append(reason(r.status));
        out.append("\r\nContent-Type: ").append(r.contentType);
        out.append("\r\nContent-Length: ").append(std::to_string(r.body.size()));
        // HTTP/1.1 stays open unless told otherwise, so keep-alive is spelled out only for 1.0.
        if (!keepAlive)
            out.append("\r\nConnection: close");
        else if (http10)
            out.append("\r\nConnection: keep-alive");
        if (allowPost) out.append("\r\nAllow: POST");
        out.append("\r\n\r\n").append(r.body);
        deadline_ = steadyMs() + server_.options.writeTimeoutMs;
        auto [ec, n] = co_await asio::async_write(*tls_, asio::buffer(out), kTuple);
        if (ec) co_return false;
        if (keepAlive) co_return true;
        boost::system::error_code ignored;
        // Ends our sending side alone: the client sees the end of the reply while its own bytes
        // can still be read.
        tls_->lowest_layer().shutdown(tcp::socket::shutdown_send, ignored);
        deadline_ = steadyMs() + 1000;
        char drain[4096];
        // Lingers until the client closes, 1 MiB has come in, or the one-second deadline lets the
        // sweep close the socket. The bytes are read below TLS because they are thrown away
        // undecoded.
        for (std::size_t total = 0; total < (1u << 20);) {
            auto [rec, got] = co_await tls_->next_layer().async_read_some(asio::buffer(drain), kTuple);
            if (rec) break;
            total += got;
        }
        co_return false;
    }

    RegistryServer::Impl& server_;
    Loop& loop_;
    tcp::socket socket_;
    std::optional<TlsStream> tls_;
    std::string address_;
    std::vector<char> buffer_;
    // Bytes received and not yet consumed, counted from the front of buffer_.
    std::size_t used_ = 0;
    std::int64_t deadline_ = 0;  // steady ms; 0: none
    std::size_t loopIndex_ = 0;
};

bool RegistryServer::Impl::setUpTls(std::string& error) {
    tls.emplace(asio::ssl::context::tls_server);
    SSL_CTX* ctx = tls->native_handle();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // A connection between requests gives its TLS buffers back.
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
    // Takes the server certificate first in the file, then its intermediates.
    if (SSL_CTX_use_certificate_chain_file(ctx, options.certFile.c_str()) != 1) {
        error = "cannot load the certificate " + options.certFile + ": " + sslError();
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        error = "cannot load the key " + options.keyFile + ": " + sslError();
        return false;
    }
    if (SSL_CTX_check_private_key(ctx) != 1) {
        error = "the key " + options.keyFile + " does not belong to the certificate " + options.certFile;
        return false;
    }
    return true;
}

void RegistryServer::Impl::note(const std::string& what, const std::string& address) {
    if (!log) return;
    std::int64_t t = steadyMs();
    std::lock_guard lock(sayMutex);
    ++unsaid;
    // Refusals at 0, 3 and 12 s give two lines: the first says 1, the second is only counted, and
    // the third says 2.
    if (t - saidAt < 10'000 && saidAt != 0) return;
    log("refused " + std::to_string(unsaid) + " request(s) at the door, the latest from " + address + ": " + what);
    saidAt = t;
    unsaid = 0;
}

bool RegistryServer::Impl::admitConnection(const std::string& address) {
    std::shared_ptr<Connection> victim;
    {
        std::lock_guard lock(capMutex);
        // Creates the entry at zero if the address is new, so the refusals below must erase it
        // again.
        std::size_t& mine = perAddress[address];
        if (mine >= options.maxConnectionsPerAddress) {
            if (mine == 0) perAddress.erase(address);
            return false;
        }
        if (open >= maxConnections) {
            // Make room: the connection idle the longest goes.
            for (Connection* c = idleHead; c && !victim; c = c->idleNext) {
                // lock() gives null for a connection whose last reference is gone but whose
                // destructor still waits for capMutex; the search moves on to the next.
                victim = c->weak().lock();
                // Taken off the list at once, so the next admission picks a different one.
                if (victim) victim->unlinkIdle();
            }
            if (!victim) {
                if (mine == 0) perAddress.erase(address);
                return false;
            }
        }
        // After making room `open` may stand above the cap for a moment, until the dropped
        // connection's destructor counts it out.
        ++mine;
        ++open;
    }
    // expire() belongs on the victim's own loop. The captured pointer keeps it alive until then,
    // and `victim` is declared outside the lock so that releasing it cannot deadlock with the
    // destructor.
    if (victim) asio::post(victim->loop().io, [victim] { victim->expire(); });
    return true;
}

void RegistryServer::Impl::dropOldestIdle() {
    std::shared_ptr<Connection> victim;
    {
        std::lock_guard lock(capMutex);
        for (Connection* c = idleHead; c && !victim; c = c->idleNext) {
            victim = c->weak().lock();
            if (victim) victim->unlinkIdle();
        }
    }
    if (victim) asio::post(victim->loop().io, [victim] { victim->expire(); });
}

awaitable<void> RegistryServer::Impl::acceptLoop() {
    asio::steady_timer pause(acceptor->get_executor());
    while (!stopping) {
        Loop& loop = *loops[nextLoop++ % loops.size()];
        // Accepts straight into the chosen loop's context, so the socket's operations complete
        // there although the acceptor runs on the first loop.
        auto [ec, socket] = co_await acceptor->async_accept(loop.io, kTuple);
        if (ec == asio::error::operation_aborted || stopping) break;
        if (ec) {
            // Out of file descriptors: make room, and do not spin on it.
            if (ec == asio::error::no_descriptors || ec.value() == ENFILE) dropOldestIdle();
            pause.expires_after(std::chrono::milliseconds(10));
            co_await pause.async_wait(kTuple);
            continue;
        }
        boost::system::error_code ignored;
        auto remote = socket.remote_endpoint(ignored);
        // The client may already be gone, and then it has no address to count.
        if (ignored) continue;
        std::string address = remote.address().to_string();
        if (!admitConnection(address)) continue;  // the socket closes here
        // Sends small replies at once instead of holding them back to merge with later data.
        socket.set_option(tcp::no_delay(true), ignored);
        auto c = std::make_shared<Connection>(*this, loop, std::move(socket), std::move(address));
        // The lambda's copy of `c` holds the connection until run() starts and takes its own
        // reference.
        asio::co_spawn(loop.io, [c]() -> awaitable<void> { co_await c->run(); }, asio::detached);
    }
}

void RegistryServer::Impl::sweep(Loop& loop) {
    const std::int64_t now = steadyMs();
    // expire() may not touch the list, so this walks a copy.
    std::vector<Connection*> due;
    for (Connection* c : loop.connections)
        if (c->deadline() != 0 && now >= c->deadline()) due.push_back(c);
    for (Connection* c : due) c->expire();
    loop.sweep.expires_after(std::chrono::milliseconds(100));
    // Rearms itself, so a deadline is noticed up to about 100 ms late. The cancel in stop()
    // arrives as an error and ends the chain.
    loop.sweep.async_wait([this, &loop](const boost::system::error_code& ec) {
        if (!ec) sweep(loop);
    });
}

RegistryServer::RegistryServer(RegistryService& service, ServerOptions options, RegistryStore::LogSink log)
    : impl_(std::make_unique<Impl>(service, std::move(options), std::move(log))) {}

RegistryServer::~RegistryServer() { stop(); }

bool RegistryServer::start(std::string& error) {
    Impl& m = *impl_;
    if (!m.setUpTls(error)) return false;

    // Each connection is a descriptor: take what the hard limit allows, and
    // keep the cap under it with room for the database and the log.
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &lim);
        ::getrlimit(RLIMIT_NOFILE, &lim);
    }
    m.maxConnections = m.options.maxConnections;
    // With a limit of 1024 descriptors the cap is at most 1024 - 96 = 928. The test against 128
    // keeps the subtraction well above zero.
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur > 128)
        m.maxConnections = std::min<std::size_t>(m.maxConnections, static_cast<std::size_t>(lim.rlim_cur) - 96);

    std::size_t loops = m.options.loops;
    // 16 cores give 4 loops and 6 give 1; an unknown core count is reported as 0 and also gives 1.
    if (loops == 0) loops = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 4, 1, 4);
    for (std::size_t i = 0; i < loops; ++i) m.loops.push_back(std::make_unique<Loop>());

    boost::system::error_code ec;
    auto address = asio::ip::make_address(m.options.host, ec);
    if (ec) {
        error = "cannot listen on " + m.options.host + ": not an address";
        return false;
    }
    tcp::endpoint ep(address, static_cast<unsigned short>(m.options.port));
    m.acceptor.emplace(m.loops[0]->io);
    m.acceptor->open(ep.protocol(), ec);
    // Each step runs only if the one before succeeded, so `ec` keeps the first failure for the
    // message.
    if (!ec) m.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) m.acceptor->bind(ep, ec);
    if (!ec) m.acceptor->listen(1024, ec);
    if (ec) {
        error = "cannot listen on " + m.options.host + ":" + std::to_string(m.options.port) + ": " + ec.message();
        m.acceptor.reset();
        m.loops.clear();
        return false;
    }
    // Asked of the socket, since with port 0 the system has chosen it.
    m.port = m.acceptor->local_endpoint().port();
    m.pool = std::make_unique<RequestPool>(m.options.threads, m.options.maxQueued);
    asio::co_spawn(m.loops[0]->io, m.acceptLoop(), asio::detached);
    for (auto& loop : m.loops) {
        Loop* l = loop.get();
        // The first sweep runs here before the loop's thread exists, so nothing races with it. Its
        // pending timer also keeps run() from returning while the loop has no connections.
        m.sweep(*l);
        l->thread = std::thread([l] { l->io.run(); });
    }
    return true;
}

int RegistryServer::port() const { return impl_->port; }

std::size_t RegistryServer::connections() const {
    std::lock_guard lock(impl_->capMutex);
    // Counts connections until they are destroyed, so ones being closed are still included.
    return impl_->open;
}

void RegistryServer::stop() {
    Impl& m = *impl_;
    // Makes a second call, or one before start(), do nothing.
    if (m.loops.empty()) return;
    m.stopping = true;
    // The acceptor is in use on the first loop's thread, so it is closed there and not from the
    // caller's.
    asio::post(m.loops[0]->io, [&m] {
        boost::system::error_code ignored;
        if (m.acceptor) m.acceptor->close(ignored);
    });
    for (auto& loop : m.loops) {
        Loop* l = loop.get();
        asio::post(l->io, [l] {
            l->sweep.cancel();
            // A copy, for the same reason as in sweep().
            std::vector<Connection*> all = l->connections;
            for (Connection* c : all) c->expire();
        });
    }
    // Requests under way finish; their replies go nowhere.
    if (m.pool) m.pool->stop();
    for (auto& loop : m.loops) {
        // Comes after the pool has stopped, because its jobs post replies to these contexts until
        // then.
        loop->io.stop();
        if (loop->thread.joinable()) loop->thread.join();
    }
    m.acceptor.reset();
    // Destroying the contexts frees the coroutines still suspended in them, and the connections
    // they hold then use capMutex and the counters, so Impl must still be whole. The acceptor went
    // first because it is tied to the first context.
    m.loops.clear();
    m.pool.reset();
}

}  // namespace vk::registry
