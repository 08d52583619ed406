#pragma once
// LAN broadcast discovery: a behaviour base that sends a text payload by UDP
// broadcast at an interval (host role) or listens and reports each
// announcement with its sender's address (device role). Announcements are
// delivered on the main thread during the network facility's per-frame
// processing (Network::pump).
//
// A datagram is a 12-byte header and the payload:
//   "VKLD"                 magic
//   u16 key, u16 version, u16 subVersion, u16 payload byte count
//   payload                UTF-16 little-endian, fewer than kMaxPayloadChars units
// all integers little-endian. A listener takes only datagrams whose key,
// version and sub-version equal its own; anything else (another magic, a
// size that does not add up, an odd payload length) is dropped with one
// log line now and then.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/net.h"

namespace vk {

class NetworkDiscovery : public Behaviour {
public:
    NetworkDiscovery();
    NetworkDiscovery(const NetworkDiscovery& o);
    ~NetworkDiscovery() override;

    // Discovery settings; both roles must agree on all of them.
    uint16_t broadcastPort = 47777;
    int broadcastKey = 2222;
    int broadcastVersion = 1;
    int broadcastSubVersion = 1;
    int broadcastInterval = 1000;  // milliseconds between announcements
    std::string broadcastData;     // the payload (UTF-8 here, UTF-16 on the wire)

    // Opens the transport: false (and a log line saying why) when it cannot.
    // The host role sends to the engine's NetworkSettings::broadcastAddress;
    // the device role binds every local address at broadcastPort.
    bool initialize();
    // Starts sending broadcastData now and every broadcastInterval ms.
    bool startAsServer();
    // Starts listening; announcements reach onReceivedBroadcast.
    bool startAsClient();
    // Stops either role and closes the transport.
    void stopBroadcast();
    bool running() const;
    // The bound port of the device role (the real one when broadcastPort is 0).
    uint16_t localPort() const;
    // Why the last initialize() or startAsServer() failed (empty after a success),
    // for a status line that tells the player.
    const std::string& lastError() const { return lastError_; }

    // One announcement (main thread): the sender's address as the transport
    // reports it ("192.168.1.20", or "::ffff:192.168.1.20" on a dual-stack
    // socket) and the payload text.
    virtual void onReceivedBroadcast(const std::string& fromAddress, const std::string& data);

    void onDestroy() override;

    static constexpr size_t kMaxPayloadChars = 1024;  // payloads are shorter than this
    static constexpr size_t kHeaderBytes = 12;

    // The framing, for the facility and its tests.
    static bool encodeDatagram(int key, int version, int subVersion, std::string_view utf8Payload,
                               std::string& out, std::string& error);
    enum class Verdict { Ok, TooShort, TooLong, BadMagic, Foreign, BadLength, OddLength };
    static Verdict decodeDatagram(std::string_view bytes, int key, int version, int subVersion,
                                  std::string& utf8Payload);
    static const char* verdictText(Verdict v);

    struct Channel;  // the open transport (engine/net)

private:
    friend struct Channel;
    void deliver(const std::string& from, std::string_view bytes);
    std::shared_ptr<Channel> channel_;
    bool server_ = false;
    std::string lastError_;
    LogLimiter dropLog_;
};

}  // namespace vk
