#pragma once
// Remote controls over the message layer. As the host end it takes the
// presses that remote pads send (message 888: the value, then the axis
// name) and sets the host's virtual axes; as the device end it connects to
// the host found by discovery and sends the presses of its on-screen
// buttons (AxisTouchButton with isClient calls SendMyDataMessage here).
//
// The host takes presses only for fighter 2's axes and only values in
// [-1, 1]; a pad that goes away releases every axis it still held.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/net.h"

namespace vk {

class MessageClient;
class MessageServer;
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
    Ref<Text> statusText;  // device end: says whether the pad reaches the host

    void onEnable() override;
    void onDestroy() override;

    // data: "axis\tvalue" (AxisTouchButton::remotePressText): one text,
    // since an operation takes one argument.
    void SendMyDataMessage(const std::string& data);
    void OnConnected(const NetMessage& message);
    void OnRecievingData(const NetMessage& message);
    void SetupLocalClient();

    // The axes a remote pad may drive: fighter 2's.
    static const std::vector<std::string>& remoteAxes();
    static bool isRemoteAxis(std::string_view name);

    uint16_t listeningPort() const;
    int padCount() const;

    void visitRefs(RefVisitor& v) override { v(statusText); }

private:
    void startServer();
    void startClient();
    void padLeft(int connectionId);
    void releaseAll();
    void say(const std::string& s);
    void dropped(const std::string& why);

    LiveHandle<MessageServer> server_;
    // Host end: the axes each pad holds away from 0, by connection.
    std::map<int, std::map<std::string, float>> held_;
    std::vector<std::string> madeAxes_;
    LogLimiter dropLog_;
};

}  // namespace vk
