#pragma once
// The host's end of the remote pads, apart from any scene object: the
// message-layer server that takes the pads' presses (message 888), the
// fighter-2 axes it feeds, and what each pad holds. NetworkServerUI shows it
// in the scene; LinkWideState keeps it while the link is in use, so that a
// reload of the game scene (restart, quit to menu) does not cut the pads off.
//
// Main thread only: the message layer calls its handlers from the pump.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net.h"

namespace vk {

class Engine;
class MessageServer;
class NetworkServerUI;
struct NetMessage;

class RemotePadReceiver : public std::enable_shared_from_this<RemotePadReceiver> {
public:
    explicit RemotePadReceiver(Engine& engine);
    ~RemotePadReceiver();
    RemotePadReceiver(const RemotePadReceiver&) = delete;
    RemotePadReceiver& operator=(const RemotePadReceiver&) = delete;

    // Listens on the message layer and registers fighter 2's axes; false
    // (with the reason) when the port cannot be had.
    bool listen(const std::string& address, uint16_t port, int maxPads, std::string& error);
    // One press message: checked, then put on its axis.
    void take(const NetMessage& message);
    // Stops listening: every pad is cut off and lets go of what it held, and
    // the axes made here are removed. Safe to call twice.
    void close();

    bool listening() const;
    uint16_t localPort() const;
    int padCount() const;
    const std::string& lastAxis() const { return lastAxis_; }

    // The component that shows this receiver now (null while none does:
    // between the scenes of a reload). Its OnRecievingData takes the presses
    // while it is there.
    NetworkServerUI* owner = nullptr;

private:
    void padLeft(int connectionId);
    void releaseAll();
    void dropped(const std::string& why);
    void taken(const std::string& axis, float value);

    Engine& engine_;
    std::unique_ptr<MessageServer> server_;
    // The axes each pad holds away from 0, by connection.
    std::map<int, std::map<std::string, float>> held_;
    std::vector<std::string> madeAxes_;
    std::string lastAxis_;
    LogLimiter dropLog_;
    // One line now and then per axis: the first press of each is always said.
    std::map<std::string, LogLimiter> takenLog_;
};

}  // namespace vk
