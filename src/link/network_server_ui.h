#pragma once
// Remote controls over the message layer. As the host end it takes the
// presses that remote pads send (message 888: the value, then the axis
// name) and sets the host's virtual axes; as the device end it connects to
// the host found by discovery and sends the presses of its on-screen
// buttons (AxisTouchButton with isClient calls SendMyDataMessage here).
//
// The host takes presses only for fighter 2's axes and only values in
// [-1, 1]; a pad that goes away releases every axis it still held. The
// host end's sockets and held axes live in a RemotePadReceiver, which the
// game's host screen keeps across reloads of the scene.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/net.h"

namespace vk {

class MessageClient;
class RemotePadReceiver;
struct NetMessage;
class Text;

namespace MyMsgType {
inline constexpr int ID = 888;
}

// The press message.
struct MyAxisData {
    float value = 0.f;
    std::string axis;
    std::string encode() const;
    // False for a payload that is not exactly one press (with an axis name
    // of 1 to kMaxAxisBytes bytes).
    bool decode(std::string_view payload);
    static constexpr size_t kMaxAxisBytes = 64;
};

class NetworkServerUI : public ComponentOf<NetworkServerUI, Behaviour> {
public:
    static constexpr const char* kTypeName = "NetworkServerUI";
    VK_DECLARE_OPS

    bool isServer = false;
    bool isClient = false;
    LiveHandle<MessageClient> myClient;
    std::string m_Axis_V2;  // the axis last driven by a received press

    // The message layer's port (the builder sets the engine's setting).
    uint16_t port = 6321;
    int maxPads = 8;
    // Host end: says how many pads are connected. Device end: whether the
    // pad reaches the host.
    Ref<Text> statusText;
    // Host end: the receiver is kept in LinkWideState for as long as the
    // link is in use, so it outlives a reload of the scene (the game's host
    // screen); otherwise it closes with this component.
    bool keepAcrossLoads = false;
    // Device end: shown when the host is lost (or cannot be reached), with
    // the way to look for a host again.
    ObjRef lostHostBox;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // data: "axis\tvalue" (AxisTouchButton::remotePressText): one text,
    // since an operation takes one argument.
    void SendMyDataMessage(const std::string& data);
    void OnConnected(const NetMessage& message);
    void OnRecievingData(const NetMessage& message);
    void SetupLocalClient();
    // Host end: the player leaves the link. The pads are cut off (each lets
    // go of what it held) and the receiver closes, kept or not.
    void leaveLink();

    // The axes a remote pad may drive: fighter 2's.
    static const std::vector<std::string>& remoteAxes();
    static bool isRemoteAxis(std::string_view name);

    uint16_t listeningPort() const;
    int padCount() const;
    RemotePadReceiver* receiver() const { return receiver_.get(); }
    // Host end: a pad came or went (the receiver tells).
    void padsChanged();

    void visitRefs(RefVisitor& v) override {
        v(statusText);
        v(lostHostBox);
    }

private:
    void startServer();
    void startClient();
    void say(const std::string& s);
    void lostHost(const std::string& why);

    LiveHandle<RemotePadReceiver> receiver_;
    std::string host_;  // device end: the address it connects to
    LogLimiter dropLog_;
};

}  // namespace vk
