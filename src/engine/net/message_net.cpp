// The message layer on ENet: one ENet host per end, serviced without
// waiting from the network pump on the main thread, one reliable channel.
#include "platform/message_net.h"

#include <enet/enet.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/net/network_impl.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace vk {

namespace {

// enet_initialize is process-wide: count the ends that need it.
std::mutex gEnetMutex;
int gEnetUsers = 0;
// The first user starts ENet and the last one stops it. A failed start leaves the count at 0, so
// the next call tries again.
bool enetAcquire() {
    std::lock_guard lock(gEnetMutex);
    if (gEnetUsers == 0 && enet_initialize() != 0) return false;
    ++gEnetUsers;
    return true;
}
void enetRelease() {
    std::lock_guard lock(gEnetMutex);
    if (gEnetUsers > 0 && --gEnetUsers == 0) enet_deinitialize();
}

// Events taken from one host in one pump at most: a flood waits for the
// next frame instead of stalling this one.
constexpr int kMaxEventsPerPump = 256;
constexpr size_t kTypeBytes = 2;

// Puts the type in front of the payload, low byte first: type 258 becomes the bytes 2 and 1. Only
// its low 16 bits travel; received() takes the frame apart again.
std::string frame(int type, std::string_view payload) {
    std::string out;
    out.reserve(kTypeBytes + payload.size());
    out.push_back(static_cast<char>(type & 0xff));
    out.push_back(static_cast<char>((type >> 8) & 0xff));
    out.append(payload);
    return out;
}

// Accepts numeric addresses only. No host name is looked up, which could hold up the main thread.
bool parseAddress(const std::string& host, uint16_t port, ENetAddress& out) {
    out.port = port;
    return enet_address_set_host_ip(&out, host.c_str()) == 0;
}

// Shared by both ends: the host, the handlers and deferred teardown (a
// handler may stop its own end while the host is being serviced).
struct EnetEnd : ServicedHost {
    explicit EnetEnd(Network& n) : network(n) {}
    ~EnetEnd() override { destroyHost(); }

    Network& network;
    ENetHost* host = nullptr;
    // True while this end holds one count in gEnetUsers, so that repeated teardown releases it
    // just once.
    bool haveEnet = false;
    // While this is set, stopHost() only notes the wish in stopAfterService: the loop in service()
    // still needs the host and the current packet.
    bool servicing = false;
    bool stopAfterService = false;
    std::map<int, MessageHandler> handlers;
    LogLimiter badLog;

    void dispatch(int type, int connectionId, std::string_view payload) {
        auto it = handlers.find(type);
        // A message without a handler, or with an empty one, is dropped silently.
        if (it == handlers.end() || !it->second) return;
        NetMessage m{type, connectionId, payload};
        // Copy: the handler may register another one for the same type.
        MessageHandler h = it->second;
        h(m);
    }

    void received(ENetPacket* p, int connectionId) {
        // Two bytes are enough: such a message has a type and an empty payload.
        if (p->dataLength < kTypeBytes || p->dataLength > kTypeBytes + kMaxMessageBytes) {
            int quiet = 0;
            if (badLog.allow(network.engine().time().unscaledTime(), quiet))
                network.engine().log().line("Message layer: dropped a message of " + std::to_string(p->dataLength) +
                                            " bytes (too short or too long)");
            return;
        }
        const char* d = reinterpret_cast<const char*>(p->data);
        // Low byte first, as frame() wrote it: 0x2C and 0x01 give 300.
        int type = static_cast<unsigned char>(d[0]) | (static_cast<unsigned char>(d[1]) << 8);
        // The layer's own notices come from the layer, never from a peer.
        if (type == MsgType::Connect || type == MsgType::Disconnect) return;
        dispatch(type, connectionId, std::string_view(d + kTypeBytes, p->dataLength - kTypeBytes));
    }

    virtual void onEvent(ENetEvent& ev) = 0;

    void service() override {
        if (!host) return;
        servicing = true;
        ENetEvent ev;
        // Both conditions are looked at again after each event, since a handler may just have
        // stopped this end; events still waiting are then left unhandled.
        for (int n = 0; n < kMaxEventsPerPump && host && !stopAfterService; ++n) {
            int r = enet_host_service(host, &ev, 0);
            // Zero means nothing is waiting and a negative value an error; either ends this pump.
            if (r <= 0) break;
            onEvent(ev);
            // Destroyed only after onEvent() returns, because the payload handed to dispatch() is
            // a view into the packet's data.
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        servicing = false;
        // Carries out a stop that a handler asked for, now that the loop no longer uses the host.
        if (stopAfterService) {
            stopAfterService = false;
            destroyHost();
        }
    }

    void stopHost() {
        if (servicing)
            stopAfterService = true;
        else
            destroyHost();
    }

    void destroyHost() {
        if (host) {
            // Say goodbye so the other end frees our slot (and releases what
            // we held) at once instead of after its timeout.
            for (size_t i = 0; i < host->peerCount; ++i) {
                ENetPeer* peer = &host->peers[i];
                // This sends the notice without waiting for an answer and raises no event on our
                // side, so stopping an end does not call its own Disconnect handler.
                if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
            }
            enet_host_flush(host);
            enet_host_destroy(host);
            host = nullptr;
        }
        // Kept outside the host check: an attempt that failed between enetAcquire() and creating
        // the host still has its count to give back.
        if (haveEnet) {
            enetRelease();
            haveEnet = false;
        }
    }
};

}  // namespace

// --- payload helpers -------------------------------------------------------------------

bool MessageReader::readFloat(float& out) {
    // A failed read clears ok_ and makes later reads here fail too, so a caller can read several
    // fields and check once. pos_ does not move on failure.
    if (!ok_ || data_.size() - pos_ < 4) return ok_ = false;
    uint32_t bits = 0;
    // Put together low byte first whatever the machine's own order: 1.0 has the bits 0x3F800000
    // and arrives as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    std::memcpy(&out, &bits, 4);
    return true;
}

bool MessageReader::readText(std::string& out, size_t maxBytes) {
    if (!ok_ || data_.size() - pos_ < 2) return ok_ = false;
    size_t len = static_cast<unsigned char>(data_[pos_]) | (static_cast<unsigned char>(data_[pos_ + 1]) << 8);
    // At least two bytes are known to remain, so the subtraction cannot wrap around. A length
    // beyond the caller's limit fails even when all its bytes are there.
    if (len > maxBytes || data_.size() - pos_ - 2 < len) return ok_ = false;
    out.assign(data_.data() + pos_ + 2, len);
    pos_ += 2 + len;
    return true;
}

void MessageWriter::writeFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

bool MessageWriter::writeText(std::string_view text) {
    // The length field has 16 bits. Longer text is refused before anything is appended, so the
    // message so far stays intact.
    if (text.size() > 0xffff) return false;
    bytes_.push_back(static_cast<char>(text.size() & 0xff));
    bytes_.push_back(static_cast<char>((text.size() >> 8) & 0xff));
    bytes_.append(text);
    return true;
}

// --- server end ------------------------------------------------------------------------

struct MessageServer::State : EnetEnd {
    using EnetEnd::EnetEnd;
    uint16_t port = 0;
    // Starts at 1 because an id of 0 stands for a peer without a connection.
    int nextId = 1;
    int connections = 0;

    // The id sits in the pointer value itself, so nothing is allocated or freed; a null pointer
    // reads as 0.
    static int idOf(ENetPeer* p) { return static_cast<int>(reinterpret_cast<intptr_t>(p->data)); }

    void onEvent(ENetEvent& ev) override {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                int id = nextId++;
                ev.peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
                // A pad that vanishes (battery, Wi-Fi) is noticed within a few
                // seconds, not ENet's default half minute.
                enet_peer_timeout(ev.peer, ENET_PEER_TIMEOUT_LIMIT, 1000, 3000);
                // Counted before the dispatch, so the Connect handler already finds the new
                // connection in connectionCount().
                ++connections;
                dispatch(MsgType::Connect, id, {});
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                if (int id = idOf(ev.peer)) received(ev.packet, id);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                int id = idOf(ev.peer);
                // ENet reuses its peer slots, so the old id is wiped here; the copy in id still
                // serves the notice below.
                ev.peer->data = nullptr;
                if (id) {
                    --connections;
                    dispatch(MsgType::Disconnect, id, {});
                }
                break;
            }
            default: break;
        }
    }
};

MessageServer::MessageServer(Network& network) : network_(network) {}
MessageServer::~MessageServer() { stop(); }

// Handlers move into a fresh State, so they survive a restart and also a failed attempt. The old
// end is stopped first, which frees its port unless the call comes from one of its own handlers.
bool MessageServer::listen(const std::string& address, uint16_t port, int maxConnections, std::string& error) {
    std::map<int, MessageHandler> handlers;
    if (state_) handlers = state_->handlers;
    stop();
    auto st = std::make_shared<State>(network_);
    st->handlers = std::move(handlers);
    state_ = st;  // handlers registered from now on belong to this attempt
    if (!enetAcquire()) {
        error = "the message layer cannot start (enet_initialize failed)";
        return false;
    }
    // From here on an early return needs no clean-up: destroyHost() gives the count back when this
    // state is stopped or destroyed.
    st->haveEnet = true;
    ENetAddress addr{};
    if (!parseAddress(address, port, addr)) {
        error = "\"" + address + "\" is not an address";
        return false;
    }
    // At least one peer slot, one channel, and no bandwidth limit either way.
    st->host = enet_host_create(&addr, static_cast<size_t>(maxConnections > 0 ? maxConnections : 1), 1, 0, 0);
    if (!st->host) {
        error = "cannot bind UDP " + address + ":" + std::to_string(port);
        return false;
    }
    // Lets ENet itself refuse larger packets; received() checks the same limit.
    st->host->maximumPacketSize = kTypeBytes + kMaxMessageBytes;
    ENetAddress bound{};
    // With port 0 the system chooses, so the real port is read back from the socket. If that
    // fails, the requested one is reported.
    st->port = enet_socket_get_address(st->host->socket, &bound) == 0 ? bound.port : port;
    network_.impl().addHost(st);
    return true;
}

// May come before listen(): a state without a host then holds the handlers until listen() takes
// them over. A second handler for a type replaces the first.
void MessageServer::registerHandler(int type, MessageHandler handler) {
    if (!state_) state_ = std::make_shared<State>(network_);
    state_->handlers[type] = std::move(handler);
}

// A stop asked for inside a handler counts at once, although the host lives until service() has
// finished.
bool MessageServer::listening() const { return state_ && state_->host && !state_->stopAfterService; }
uint16_t MessageServer::localPort() const { return state_ ? state_->port : 0; }
int MessageServer::connectionCount() const { return state_ ? state_->connections : 0; }

void MessageServer::stop() {
    if (!state_) return;
    state_->stopHost();
    // Reset by hand, because closing the host raises no disconnect events that would count down.
    state_->connections = 0;
    state_->port = 0;
}

// --- client end ------------------------------------------------------------------------

struct MessageClient::State : EnetEnd {
    using EnetEnd::EnetEnd;
    // Belongs to the host and goes away with it, so it is cleared whenever the connection ends.
    ENetPeer* peer = nullptr;
    bool connected = false;

    void onEvent(ENetEvent& ev) override {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected = true;
                dispatch(MsgType::Connect, 0, {});
                break;
            case ENET_EVENT_TYPE_RECEIVE: received(ev.packet, 0); break;
            // ENet also reports a connection attempt that got no answer this way, so a Disconnect
            // notice can come without a Connect before it.
            case ENET_EVENT_TYPE_DISCONNECT:
                connected = false;
                peer = nullptr;
                dispatch(MsgType::Disconnect, 0, {});
                break;
            default: break;
        }
    }
};

// The state exists from construction on and connect() only replaces it, so the client's methods
// use it without a null check.
MessageClient::MessageClient(Network& network) : network_(network), state_(std::make_shared<State>(network)) {}
MessageClient::~MessageClient() { disconnect(); }

void MessageClient::registerHandler(int type, MessageHandler handler) { state_->handlers[type] = std::move(handler); }

bool MessageClient::connect(const std::string& host, uint16_t port, std::string& error) {
    disconnect();
    // A fresh state: what a handler of the old connection still holds
    // cannot reach the new one.
    auto handlers = state_->handlers;
    state_ = std::make_shared<State>(network_);
    state_->handlers = std::move(handlers);
    ENetAddress addr{};
    if (!parseAddress(host, port, addr)) {
        error = "\"" + host + "\" is not an address";
        return false;
    }
    if (!enetAcquire()) {
        error = "the message layer cannot start (enet_initialize failed)";
        return false;
    }
    state_->haveEnet = true;
    state_->host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!state_->host) {
        error = "cannot open a UDP socket";
        return false;
    }
    state_->host->maximumPacketSize = kTypeBytes + kMaxMessageBytes;
    state_->peer = enet_host_connect(state_->host, &addr, 1, 0);
    if (!state_->peer) {
        error = "no free connection slot";
        return false;
    }
    // Send the connect request now rather than at the next pump.
    enet_host_flush(state_->host);
    network_.impl().addHost(state_);
    // True means the request is under way, not that the server answered; the Connect notice and
    // isConnected() tell that.
    return true;
}

bool MessageClient::isConnected() const { return state_->connected && state_->host; }

bool MessageClient::send(int type, std::string_view payload, std::string& error) {
    if (!isConnected() || !state_->peer) {
        error = "not connected";
        return false;
    }
    if (payload.size() > kMaxMessageBytes) {
        error = "message of " + std::to_string(payload.size()) + " bytes is too long";
        return false;
    }
    std::string bytes = frame(type, payload);
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes over the packet only when the send succeeds; after a refusal it is still ours to
    // destroy.
    if (!p || enet_peer_send(state_->peer, 0, p) != 0) {
        if (p) enet_packet_destroy(p);
        error = "the message layer refused the message";
        return false;
    }
    // Out now: a press should not wait for the next frame's pump.
    enet_host_flush(state_->host);
    return true;
}

void MessageClient::disconnect() {
    // Both are cleared before the stop, so isConnected() is false at once even if a handler called
    // this and the host has to last until service() ends.
    state_->connected = false;
    state_->peer = nullptr;
    state_->stopHost();
}

}  // namespace vk
