#pragma once
// The host's discovery half: announces "VornakeltrixServer" on the local
// network from the moment it is enabled until the link session sends the
// devices on (stopServer) or the host screen goes away, and shows which of
// its two status objects applies.
#include <string>

#include "platform/discovery.h"

namespace vk {

class MenuSceneServerBroadcaster : public ComponentOf<MenuSceneServerBroadcaster, NetworkDiscovery> {
public:
    static constexpr const char* kTypeName = "MenuSceneServerBroadcaster";
    VK_DECLARE_OPS

    static constexpr const char* kHostPayload = "VornakeltrixServer";

    bool isConnected = false;  // not used
    ObjRef serverBroadcasting;
    ObjRef serverNotBroadcasting;

    void onEnable() override;
    void onDisable() override;
    void stopServer();
    void connectedDevice(const std::string& text);

    // Whether the host broadcasts now (the game-wide flag).
    bool isOn() const;
    // What serverNotBroadcasting says when it has a text label.
    static std::string notBroadcastingText(const std::string& why);

    void visitRefs(RefVisitor& v) override {
        v(serverBroadcasting);
        v(serverNotBroadcasting);
    }

private:
    void setOn(bool on);
    bool networkEstablished = false;  // cleared when enabled, otherwise not used
};

}  // namespace vk
