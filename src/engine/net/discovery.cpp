// The LAN broadcast discovery transport: one UDP socket per behaviour, sends
// and receives on the network worker, announcements handed to the main
// thread and checked there.
#include "platform/discovery.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>

#include "engine/net/network_impl.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text.h"

namespace vk {

namespace {
// Opens each datagram. Key, version, sub-version and payload length follow as 16-bit numbers, low
// byte first, and then the UTF-16 payload.
constexpr char kMagic[4] = {'V', 'K', 'L', 'D'};
// encodeDatagram() refuses kMaxPayloadChars units or more, so the longest payload is one unit
// less, at two bytes a unit.
constexpr size_t kMaxPayloadBytes = (NetworkDiscovery::kMaxPayloadChars - 1) * 2;
constexpr size_t kMaxDatagram = NetworkDiscovery::kHeaderBytes + kMaxPayloadBytes;
// Announcements waiting for the main thread; more than this in one frame is
// a flood, and the rest are dropped.
constexpr int kMaxQueued = 64;

void putU16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}
// The caller makes sure that at + 1 lies inside s. Without the casts a byte of 0x80 or more could
// turn negative and spoil the upper bits.
unsigned getU16(std::string_view s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// UTF-8 to UTF-16 code units; false for broken UTF-8 (overlong forms and
// surrogate halves too: they have no UTF-16 spelling).
bool toUtf16(std::string_view in, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        char32_t cp = 0;
        const size_t len = utf8Decode(in, i, cp);
        if (len == 0) return false;
        i += len;
        // Code points past 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
        // upper ten bits give 0xD83D and lower ten 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return true;
}

// A clock that does not jump when the system time is set, used for the log limiters on the network
// worker.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// --- framing ---------------------------------------------------------------------

bool NetworkDiscovery::encodeDatagram(int key, int version, int subVersion, std::string_view utf8Payload,
                                      std::string& out, std::string& error) {
    std::u16string units;
    if (!toUtf16(utf8Payload, units)) {
        error = "the payload is not UTF-8";
        return false;
    }
    // Counted in UTF-16 units, so a character beyond U+FFFF uses up two.
    if (units.size() >= kMaxPayloadChars) {
        error = "the payload has " + std::to_string(units.size()) + " characters; fewer than " +
                std::to_string(kMaxPayloadChars) + " fit";
        return false;
    }
    // putU16() keeps the low 16 bits only: without this check 65536 would go out as 0.
    for (int v : {key, version, subVersion})
        if (v < 0 || v > 0xffff) {
            error = "key, version and sub-version must be 0 to 65535";
            return false;
        }
    out.assign(kMagic, sizeof kMagic);
    putU16(out, static_cast<unsigned>(key));
    putU16(out, static_cast<unsigned>(version));
    putU16(out, static_cast<unsigned>(subVersion));
    // The length is in bytes, not units: "ab" is announced as 4.
    putU16(out, static_cast<unsigned>(units.size() * 2));
    for (char16_t u : units) putU16(out, u);
    return true;
}

// The size check has to come first, since the comparisons after it read the header. A datagram for
// another key or version is told apart before its length is looked at, and utf8Payload stays
// untouched unless all checks pass.
NetworkDiscovery::Verdict NetworkDiscovery::decodeDatagram(std::string_view b, int key, int version, int subVersion,
                                                           std::string& utf8Payload) {
    if (b.size() < kHeaderBytes) return Verdict::TooShort;
    if (b.size() > kMaxDatagram) return Verdict::TooLong;
    if (std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) return Verdict::BadMagic;
    if (static_cast<int>(getU16(b, 4)) != key || static_cast<int>(getU16(b, 6)) != version ||
        static_cast<int>(getU16(b, 8)) != subVersion)
        return Verdict::Foreign;
    const size_t len = getU16(b, 10);
    // The announced length must cover exactly what follows the header, so cut-off and padded
    // datagrams are both refused.
    if (len != b.size() - kHeaderBytes) return Verdict::BadLength;
    if (len % 2) return Verdict::OddLength;
    utf8Payload.clear();
    for (size_t i = kHeaderBytes; i < b.size(); i += 2) {
        char32_t u = getU16(b, i);
        // A high and a low surrogate together are one code point: 0xD83D and 0xDE00 give 0x10000 +
        // 0xF400 + 0x200 = U+1F600. The extra step of i skips the second unit.
        if (u >= 0xd800 && u < 0xdc00 && i + 2 < b.size()) {
            char32_t lo = getU16(b, i + 2);
            if (lo >= 0xdc00 && lo < 0xe000) {
                utf8Append(utf8Payload, 0x10000 + ((u - 0xd800) << 10) + (lo - 0xdc00));
                i += 2;
                continue;
            }
        }
        // A lone surrogate cannot be written as UTF-8: it shows as U+FFFD.
        utf8Append(utf8Payload, u);
    }
    return Verdict::Ok;
}

const char* NetworkDiscovery::verdictText(Verdict v) {
    switch (v) {
        case Verdict::Ok: return "ok";
        case Verdict::TooShort: return "shorter than its header";
        case Verdict::TooLong: return "longer than any announcement";
        case Verdict::BadMagic: return "not an announcement of this game";
        case Verdict::Foreign: return "another key or version";
        case Verdict::BadLength: return "payload length does not match its size";
        case Verdict::OddLength: return "odd UTF-16 payload length";
    }
    return "?";
}

// --- the transport -------------------------------------------------------------

struct NetworkDiscovery::Channel : std::enable_shared_from_this<Channel> {
    // Socket and timer run on the worker's io context. Pending handlers hold a shared pointer to
    // the channel, so it can outlive the behaviour that opened it.
    Channel(Network::Impl& n) : net(n), socket(n.io), timer(n.io) {}

    Network::Impl& net;
    asio::ip::udp::socket socket;
    asio::steady_timer timer;
    uint16_t boundPort = 0;
    NetworkDiscovery* owner = nullptr;  // main thread only; null once stopped

    // Worker side.
    std::string outgoing;
    asio::ip::udp::endpoint target;
    std::chrono::milliseconds interval{1000};
    // One byte longer than the longest valid datagram, so that an oversized one, cut to fit, is
    // still recognised as TooLong.
    std::array<char, kMaxDatagram + 1> buffer{};
    asio::ip::udp::endpoint from;
    // Raised on the worker and lowered on the main thread, hence atomic.
    std::atomic<int> queued{0};
    std::atomic<bool> closed{false};
    LogLimiter sendLog;
    LogLimiter floodLog;

    // Sends once and arms the timer that calls it again, until close(). The timer does not wait
    // for the outcome of the send, so one failure does not end the announcements.
    void sendNext() {
        if (closed) return;
        auto self = shared_from_this();
        // The buffer refers to outgoing without copying it; self keeps the string alive until the
        // handler has run.
        socket.async_send_to(asio::buffer(outgoing), target, [self](const asio::error_code& ec, size_t) {
            if (ec && ec != asio::error::operation_aborted && !self->closed) {
                int quiet = 0;
                if (self->sendLog.allow(steadySeconds(), quiet))
                    self->net.network.engine().log().line("Broadcast not sent: " + ec.message());
            }
        });
        timer.expires_after(interval);
        timer.async_wait([self](const asio::error_code& ec) {
            if (!ec) self->sendNext();
        });
    }

    // The next receive is started from the handler of the last one, after buffer and from have
    // been copied, because both are reused.
    void receiveNext() {
        if (closed) return;
        auto self = shared_from_this();
        socket.async_receive_from(asio::buffer(buffer), from, [self](const asio::error_code& ec, size_t n) {
            // A closed or cancelled socket ends the chain. Other errors go on to the next receive,
            // so a passing failure does not leave the client deaf.
            if (self->closed || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) return;
            if (!ec) {
                if (self->queued.load() < kMaxQueued) {
                    ++self->queued;
                    std::string bytes(self->buffer.data(), n);
                    std::string sender = self->from.address().to_string();
                    self->net.postToMain([self, sender = std::move(sender), bytes = std::move(bytes)] {
                        --self->queued;
                        // owner is read and cleared on the main thread, so an announcement still
                        // queued when the broadcast stops is dropped here.
                        if (self->owner) self->owner->deliver(sender, bytes);
                    });
                } else {
                    int quiet = 0;
                    if (self->floodLog.allow(steadySeconds(), quiet))
                        self->net.network.engine().log().line("Discovery: too many datagrams in one frame, dropping some");
                }
            }
            self->receiveNext();
        });
    }

    // The flag stops further rounds at once. The socket and timer are closed on the worker, since
    // asio does not allow one such object to be used from two threads at the same time.
    void close() {
        closed = true;
        auto self = shared_from_this();
        asio::post(net.io, [self] {
            asio::error_code ignored;
            self->timer.cancel();
            self->socket.close(ignored);
        });
    }
};

NetworkDiscovery::NetworkDiscovery() = default;
// A copy takes the settings but not the open channel: it begins stopped and needs its own
// initialize().
NetworkDiscovery::NetworkDiscovery(const NetworkDiscovery& o)
    : Behaviour(o),
      broadcastPort(o.broadcastPort),
      broadcastKey(o.broadcastKey),
      broadcastVersion(o.broadcastVersion),
      broadcastSubVersion(o.broadcastSubVersion),
      broadcastInterval(o.broadcastInterval),
      broadcastData(o.broadcastData) {}

NetworkDiscovery::~NetworkDiscovery() {
    if (channel_) {
        channel_->owner = nullptr;
        channel_->close();
    }
}

void NetworkDiscovery::onDestroy() { stopBroadcast(); }

bool NetworkDiscovery::initialize() {
    // An open channel is given up first, so a changed broadcastPort takes effect on the next call.
    stopBroadcast();
    Network::Impl& net = engine().network().impl();
    auto ch = std::make_shared<Channel>(net);
    asio::error_code ec;
    // Every machine on the network shares the port: host and devices (and
    // several devices on one machine) bind it side by side.
    ch->socket.open(asio::ip::udp::v4(), ec);
    // Address reuse has to be set before bind() to count, and without the broadcast option the
    // system refuses to send to a broadcast address. After an error the remaining steps are
    // skipped, so ec still holds the first one.
    if (!ec) ch->socket.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) ch->socket.set_option(asio::socket_base::broadcast(true), ec);
    if (!ec) ch->socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), broadcastPort), ec);
    if (ec) {
        lastError_ = "cannot open UDP port " + std::to_string(broadcastPort) + ": " + ec.message();
        engine().log().line("Discovery " + lastError_);
        return false;
    }
    lastError_.clear();
    // Asked back from the socket, because with broadcastPort 0 the system picks the port.
    ch->boundPort = ch->socket.local_endpoint(ec).port();
    ch->owner = this;
    // Set only after the socket is bound, so running() stays false after a failed attempt.
    channel_ = std::move(ch);
    net.ensureWorker();
    return true;
}

bool NetworkDiscovery::startAsServer() {
    if (!channel_) {
        lastError_ = "the transport is not open";
        return false;
    }
    Engine& e = engine();
    std::string datagram, error;
    if (!encodeDatagram(broadcastKey, broadcastVersion, broadcastSubVersion, broadcastData, datagram, error)) {
        lastError_ = "cannot announce: " + error;
        e.log().line("Discovery " + lastError_);
        return false;
    }
    asio::error_code ec;
    const std::string& addr = e.network().settings().broadcastAddress;
    asio::ip::address_v4 target = asio::ip::make_address_v4(addr, ec);
    if (ec) {
        lastError_ = "\"" + addr + "\" is not a broadcast address (" + ec.message() + ")";
        e.log().line("Discovery: " + lastError_);
        return false;
    }
    auto ch = channel_;
    // Filled in before the post, so the first sendNext() on the worker finds the datagram, target
    // and interval ready.
    ch->outgoing = std::move(datagram);
    ch->target = asio::ip::udp::endpoint(target, broadcastPort);
    // Zero or less falls back to one second; otherwise the timer would fire without a pause.
    ch->interval = std::chrono::milliseconds(broadcastInterval > 0 ? broadcastInterval : 1000);
    server_ = true;
    lastError_.clear();
    asio::post(ch->net.io, [ch] { ch->sendNext(); });
    return true;
}

bool NetworkDiscovery::startAsClient() {
    if (!channel_) return false;
    // Cleared before listening starts, because deliver() ignores everything while it is set.
    server_ = false;
    auto ch = channel_;
    asio::post(ch->net.io, [ch] { ch->receiveNext(); });
    return true;
}

void NetworkDiscovery::stopBroadcast() {
    if (!channel_) return;
    channel_->owner = nullptr;
    channel_->close();
    channel_.reset();
    server_ = false;
}

bool NetworkDiscovery::running() const { return channel_ != nullptr; }

uint16_t NetworkDiscovery::localPort() const { return channel_ ? channel_->boundPort : 0; }

// Runs on the main thread, from the task receiveNext() posts, so the key and version fields are
// read without a lock.
void NetworkDiscovery::deliver(const std::string& from, std::string_view bytes) {
    if (server_) return;  // the host's own socket hears announcements too; it is not listening
    std::string payload;
    Verdict v = decodeDatagram(bytes, broadcastKey, broadcastVersion, broadcastSubVersion, payload);
    if (v != Verdict::Ok) {
        int quiet = 0;
        if (dropLog_.allow(engine().time().unscaledTime(), quiet))
            engine().log().line("Discovery: dropped a datagram from " + from + " (" + verdictText(v) + ", " +
                                std::to_string(bytes.size()) + " bytes)" +
                                (quiet ? "; " + std::to_string(quiet) + " more dropped before it" : ""));
        return;
    }
    onReceivedBroadcast(from, payload);
}

void NetworkDiscovery::onReceivedBroadcast(const std::string&, const std::string&) {}

}  // namespace vk
