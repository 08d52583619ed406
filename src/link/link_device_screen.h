#pragma once
// The device's link screen: a waiting screen until a host is found, then
// the connect view, and once the host has sent its activity line the remote
// pad: big touch (and mouse) buttons that drive the host's fighter 2.
#include <string>
#include <vector>

namespace vk {

class Scene;
class GameObject;
class MenuSceneClientBroadcastReceiver;
class NetworkServerUI;
class AxisTouchButton;

struct LinkDeviceScreenConfig {
    // Connect as soon as a host is found (a machine used only as a pad).
    bool connectOnDiscovery = false;
    bool open = true;  // otherwise inactive until the menus open it
    // A back button ("LinkDeviceBack") calling this operation, when given.
    GameObject* backTarget = nullptr;
    std::string backOp{};
};

struct LinkDeviceScreen {
    GameObject* root = nullptr;  // "LinkDeviceScreen" (tag "Canvas")
    MenuSceneClientBroadcastReceiver* receiver = nullptr;
    GameObject* controls = nullptr;  // player2Controls
    GameObject* waiting = nullptr;   // waitingScreen
    GameObject* connectView = nullptr;
    GameObject* remotePad = nullptr;  // carries the device end of NetworkServerUI
    NetworkServerUI* padLink = nullptr;
    GameObject* lostHostBox = nullptr;  // on the pad: the host is gone, look again
    std::vector<AxisTouchButton*> buttons;
    // The pad button that drives `axisName` (null if there is none).
    AxisTouchButton* button(const std::string& axisName) const;
};

LinkDeviceScreen buildLinkDeviceScreen(Scene& scene, const LinkDeviceScreenConfig& config = {});

}  // namespace vk
