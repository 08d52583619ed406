#pragma once
// A datagram path to one netplay peer: what the netplay session sends its
// packets over. The session neither knows nor cares how a datagram gets
// there: a UDP socket on this machine's port (LAN, a forwarded port), or
// later an ICE pair found by the matchmaking (hole-punched, or relayed
// through TURN). Each of those is one implementation of this interface.
//
// Datagrams reach the receiver on the main thread: a socket path's arrive
// through Network::pump (step 0 of the frame); the simulated path of the
// tests hands them over when its owner steps it. No call here waits.
//
// A path is unreliable: datagrams may be lost, duplicated, reordered or
// come from someone else entirely. The session sorts that out; a path only
// says who a datagram came from.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vk {

class Network;

// How the datagrams travel, for the player ("direct" / "relayed").
enum class PathKind { Direct, Relayed };
const char* pathKindText(PathKind kind);

class DatagramPath {
public:
    // One datagram and its sender ("a.b.c.d:port" for IPv4). A path that
    // only ever carries one peer's datagrams (an ICE pair, whose addresses
    // change as it switches candidates) names that peer the same way each
    // time: the session drops whatever comes from a name not its peer's.
    using Receiver = std::function<void(std::string_view datagram, const std::string& from)>;

    virtual ~DatagramPath() = default;

    // Sends one datagram to the peer, without waiting. False (nothing sent)
    // while the peer is not known yet, after close, or when the datagram is
    // longer than maxDatagram().
    virtual bool send(std::string_view datagram) = 0;
    // Who hears the datagrams; set before the first pump.
    virtual void setReceiver(Receiver receiver) = 0;
    // A listening path (the host's port) learns its peer from the first
    // datagram the session accepts, and sends there from then on. A path
    // made with its peer ignores this.
    virtual void setPeer(const std::string& address) = 0;
    virtual bool hasPeer() const = 0;

    virtual PathKind kind() const = 0;
    // For display and log lines: the peer ("" until known) and this end.
    virtual std::string peerText() const = 0;
    virtual std::string localText() const = 0;
    // The longest datagram the path carries whole.
    virtual size_t maxDatagram() const = 0;
    // Datagrams this end threw away before anyone could look at them (a
    // flood that outran the main thread), for the drop counters.
    virtual uint64_t overflowDrops() const = 0;

    // Stops sending and receiving; the receiver is not called after this.
    virtual void close() = 0;
};

// UDP on this machine's sockets (the network facility's worker thread).
// Such a path goes before its Network does.
// The host's end: binds `address` ("0.0.0.0": every local address) at
// `port` (0: any free port, read it back from localText or udpLocalPort).
// Null and `error` when the port cannot be had.
std::shared_ptr<DatagramPath> listenUdpPath(Network& network, const std::string& address, uint16_t port,
                                            std::string& error);
// The joining end: a socket of its own, sending to host:port (a dotted
// IPv4 address).
std::shared_ptr<DatagramPath> connectUdpPath(Network& network, const std::string& host, uint16_t port,
                                             std::string& error);
// The bound port of a path made by the two above (0 for any other path).
uint16_t udpLocalPort(const DatagramPath& path);

}  // namespace vk
