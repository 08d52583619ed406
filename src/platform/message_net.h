#pragma once
// The message layer: typed messages over UDP, reliable and in order, with a
// server end that many clients connect to. Handlers are registered by
// message type and are called on the main thread from Network::pump.
//
// A message on the wire is a 16-bit little-endian type and its payload;
// inside a payload a 32-bit float is its IEEE bits little-endian and a text
// is a 16-bit little-endian byte count and that many bytes of UTF-8.
// Messages longer than kMaxMessageBytes are neither sent nor taken.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net.h"

namespace vk {

// Message types the layer itself delivers.
namespace MsgType {
inline constexpr int Connect = 32;     // a connection is up (client: to the server; server: a new client)
inline constexpr int Disconnect = 33;  // a connection went away or could not be made
}  // namespace MsgType

inline constexpr size_t kMaxMessageBytes = 1024;

// Reads the payload of one message; each read fails (false) once the
// payload runs out or a text is malformed, and leaves the reader failed.
class MessageReader {
public:
    explicit MessageReader(std::string_view payload) : data_(payload) {}
    bool readFloat(float& out);
    bool readText(std::string& out, size_t maxBytes);
    bool atEnd() const { return pos_ == data_.size(); }
    bool ok() const { return ok_; }

private:
    std::string_view data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class MessageWriter {
public:
    void writeFloat(float v);
    // False (and nothing written) for a text over 65535 bytes.
    bool writeText(std::string_view text);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

struct NetMessage {
    int type = 0;
    int connectionId = 0;  // the sender on a server end; 0 on a client end
    std::string_view payload;
    MessageReader reader() const { return MessageReader(payload); }
};

using MessageHandler = std::function<void(const NetMessage&)>;

class MessageServer {
public:
    explicit MessageServer(Network& network);
    ~MessageServer();
    MessageServer(const MessageServer&) = delete;
    MessageServer& operator=(const MessageServer&) = delete;

    // Binds `address` at `port` (0: any free port) for up to maxConnections
    // clients; further clients are turned away. False and `error` on failure.
    bool listen(const std::string& address, uint16_t port, int maxConnections, std::string& error);
    void registerHandler(int type, MessageHandler handler);
    bool listening() const;
    uint16_t localPort() const;
    int connectionCount() const;
    void stop();

    struct State;

private:
    Network& network_;
    std::shared_ptr<State> state_;
};

class MessageClient {
public:
    explicit MessageClient(Network& network);
    ~MessageClient();
    MessageClient(const MessageClient&) = delete;
    MessageClient& operator=(const MessageClient&) = delete;

    void registerHandler(int type, MessageHandler handler);
    // Starts connecting; MsgType::Connect follows once the server answers,
    // MsgType::Disconnect if it never does. False and `error` when the
    // address is not one (the attempt then never starts).
    bool connect(const std::string& host, uint16_t port, std::string& error);
    bool isConnected() const;
    // Sends one message reliably. False and `error` while not connected or
    // when the message is too long.
    bool send(int type, std::string_view payload, std::string& error);
    void disconnect();

    struct State;

private:
    Network& network_;
    std::shared_ptr<State> state_;
};

}  // namespace vk
