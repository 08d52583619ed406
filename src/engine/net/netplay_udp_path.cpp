// The UDP datagram path: one asio socket, receives on the network worker
// handed to the main thread at the next pump, sends posted to the worker
// (asio sockets take one thread at a time).
#include <array>
#include <atomic>

#include "engine/net/network_impl.h"
#include "platform/netplay_path.h"

namespace vk {

namespace {

// Datagrams waiting for the main thread; past this in one frame is a flood.
constexpr int kMaxQueued = 256;
// Longer than any datagram the path carries, so an oversized one is seen
// whole enough to be counted as such instead of cut to a valid length.
constexpr size_t kReceiveBuffer = 2048;
constexpr size_t kMaxDatagram = 1200;

std::string endpointText(const asio::ip::udp::endpoint& ep) {
    asio::ip::address a = ep.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a.to_string() + ":" + std::to_string(ep.port());
}

// Takes a numeric IPv4 address and a port, split at the last colon; host names are not looked up.
// On failure `out` keeps its old value.
bool parseEndpoint(const std::string& text, asio::ip::udp::endpoint& out) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    asio::error_code ec;
    auto addr = asio::ip::make_address_v4(text.substr(0, colon), ec);
    if (ec) return false;
    unsigned long port = 0;
    try {
        // stoul throws when there is no number or it is too large; both count as a bad endpoint.
        port = std::stoul(text.substr(colon + 1));
    } catch (...) {
        return false;
    }
    // Checked while still wide: cut to 16 bits first, 65536 would turn into 0 and 65537 into 1.
    if (port == 0 || port > 65535) return false;
    out = asio::ip::udp::endpoint(addr, static_cast<uint16_t>(port));
    return true;
}

// The socket and what the worker's handlers hold; the path in front of it
// closes it when the session lets the path go.
struct UdpSocket : std::enable_shared_from_this<UdpSocket> {
    explicit UdpSocket(Network::Impl& n) : net(n), socket(n.io) {}

    // Only a reference, so the Impl has to outlive this socket.
    Network::Impl& net;
    asio::ip::udp::socket socket;
    asio::ip::udp::endpoint local;
    // Main thread only.
    DatagramPath::Receiver receiver;
    // Worker side.
    std::array<char, kReceiveBuffer> buffer{};
    // One receive is outstanding at a time, so a single buffer and a single sender are enough.
    asio::ip::udp::endpoint from;
    // Datagrams handed over but not yet run: the worker raises it, the main thread lowers it.
    std::atomic<int> queued{0};
    std::atomic<uint64_t> overflow{0};
    std::atomic<bool> closed{false};

    // Keeps one receive going: each completion copies out what came and starts the next. The chain
    // ends when the socket is closed.
    void receiveNext() {
        if (closed) return;
        // The handler's own reference keeps the buffer and the socket alive while the receive is
        // pending, even after the path has gone.
        auto self = shared_from_this();
        socket.async_receive_from(asio::buffer(buffer), from, [self](const asio::error_code& ec, size_t n) {
            // These are the ends of the chain. Any other error falls through to the next receive,
            // so one failed receive does not leave the path deaf.
            if (self->closed || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) return;
            if (!ec) {
                // Only this handler raises the count, and one runs at a time, so the check and the
                // increment below cannot overshoot the limit together.
                if (self->queued.load() < kMaxQueued) {
                    ++self->queued;
                    // Bytes and sender are copied now, since the next receive writes over both.
                    std::string bytes(self->buffer.data(), n);
                    std::string sender = endpointText(self->from);
                    self->net.postToMain([self, sender = std::move(sender), bytes = std::move(bytes)] {
                        // Lowered before the closed check, so a datagram that is then ignored
                        // still gives its place back.
                        --self->queued;
                        // The path may have been closed between the hand-over and this pump, hence
                        // the second look.
                        if (!self->closed && self->receiver) self->receiver(bytes, sender);
                    });
                } else {
                    ++self->overflow;
                }
            }
            self->receiveNext();
        });
    }

    void sendTo(std::string_view datagram, const asio::ip::udp::endpoint& to) {
        auto self = shared_from_this();
        // The caller's view may end with the call, so the bytes are copied; the completion handler
        // holds the copy until the send has finished.
        auto bytes = std::make_shared<std::string>(datagram);
        asio::post(net.io, [self, bytes, to] {
            if (self->closed) return;
            self->socket.async_send_to(asio::buffer(*bytes), to, [bytes](const asio::error_code&, size_t) {});
        });
    }

    void close() {
        // The exchange lets only the first call through, so an explicit close followed by the
        // destructor closes once.
        if (closed.exchange(true)) return;
        // Dropped at once on the calling thread, which also frees whatever the callback had
        // captured.
        receiver = nullptr;
        auto self = shared_from_this();
        asio::post(net.io, [self] {
            asio::error_code ignored;
            // Closing cancels the pending receive, whose handler then returns without starting
            // another and gives up its reference.
            self->socket.close(ignored);
        });
    }
};

class UdpPath : public DatagramPath {
public:
    explicit UdpPath(Network::Impl& net) : s_(std::make_shared<UdpSocket>(net)) {}
    ~UdpPath() override { close(); }

    // The socket is used directly here because no handler touches it yet; once the first receive
    // is posted below, it belongs to the worker.
    bool open(const asio::ip::udp::endpoint& bindTo, std::string& error) {
        asio::error_code ec;
        s_->socket.open(asio::ip::udp::v4(), ec);
        if (!ec) s_->socket.bind(bindTo, ec);
        if (ec) {
            error = "cannot open UDP " + endpointText(bindTo) + ": " + ec.message();
            return false;
        }
        // Read back after the bind, since a requested port of 0 has become a real one by now.
        s_->local = s_->socket.local_endpoint(ec);
        localText_ = ec ? "?" : endpointText(s_->local);
        s_->net.ensureWorker();
        auto s = s_;
        asio::post(s->net.io, [s] { s->receiveNext(); });
        return true;
    }

    bool send(std::string_view datagram) override {
        // True means the datagram was passed to the worker, not that it left: later send errors
        // are not reported.
        if (s_->closed || !hasPeer_ || datagram.size() > kMaxDatagram) return false;
        s_->sendTo(datagram, peer_);
        return true;
    }

    void setReceiver(Receiver r) override { s_->receiver = std::move(r); }

    void setPeer(const std::string& address) override {
        if (hasPeer_) return;
        asio::ip::udp::endpoint ep;
        // An address that does not parse leaves the path without a peer, so a later call can still
        // set one.
        if (parseEndpoint(address, ep)) setFixedPeer(ep);
    }
    void setFixedPeer(const asio::ip::udp::endpoint& ep) {
        peer_ = ep;
        peerText_ = endpointText(ep);
        hasPeer_ = true;
    }
    bool hasPeer() const override { return hasPeer_; }

    PathKind kind() const override { return PathKind::Direct; }
    std::string peerText() const override { return peerText_; }
    std::string localText() const override { return localText_; }
    size_t maxDatagram() const override { return kMaxDatagram; }
    uint64_t overflowDrops() const override { return s_->overflow.load(); }
    uint16_t port() const { return s_->local.port(); }

    void close() override { s_->close(); }

private:
    std::shared_ptr<UdpSocket> s_;
    std::string localText_;
    asio::ip::udp::endpoint peer_;
    std::string peerText_;
    bool hasPeer_ = false;
};

}  // namespace

const char* pathKindText(PathKind kind) { return kind == PathKind::Relayed ? "relayed" : "direct"; }

std::shared_ptr<DatagramPath> listenUdpPath(Network& network, const std::string& address, uint16_t port,
                                            std::string& error) {
    asio::error_code ec;
    auto addr = asio::ip::make_address_v4(address, ec);
    if (ec) {
        error = "\"" + address + "\" is not an IPv4 address";
        return nullptr;
    }
    // The path starts without a peer, and send refuses until setPeer names one.
    auto p = std::make_shared<UdpPath>(network.impl());
    if (!p->open(asio::ip::udp::endpoint(addr, port), error)) return nullptr;
    return p;
}

std::shared_ptr<DatagramPath> connectUdpPath(Network& network, const std::string& host, uint16_t port,
                                             std::string& error) {
    asio::ip::udp::endpoint peer;
    // Parsed before any socket is made, so a bad address opens nothing.
    if (!parseEndpoint(host + ":" + std::to_string(port), peer)) {
        error = "\"" + host + ":" + std::to_string(port) + "\" is not an IPv4 address and port";
        return nullptr;
    }
    auto p = std::make_shared<UdpPath>(network.impl());
    // A socket of its own on any free port, reaching the host the way the
    // system routes it.
    if (!p->open(asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0), error)) return nullptr;
    p->setFixedPeer(peer);
    return p;
}

uint16_t udpLocalPort(const DatagramPath& path) {
    // Any other kind of path gives 0, which is no usable port.
    auto* p = dynamic_cast<const UdpPath*>(&path);
    return p ? p->port() : 0;
}

}  // namespace vk
