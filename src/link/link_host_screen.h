#pragma once
// The host's link screen: broadcast status, the list of connected devices,
// the new-device notice and the activity buttons; and, as a root of its
// own that outlives the screen, the receiver of the remote pads' presses.
#include <string>
#include <vector>

namespace vk {

class Scene;
class GameObject;
class MenuSceneServer;
class MenuSceneServerBroadcaster;
class NetworkServerUI;

struct LinkActivity {
    int number = 1;
    std::string label;
};

struct LinkHostScreenConfig {
    // Activity 1 is the two-player fight with fighter 2 on the remote pad.
    std::vector<LinkActivity> activities = {{1, "Two players"}};
    // Called with the activity number once the devices have been sent on
    // (MenuSceneServer::activityStartedTarget / activityStartedOp).
    GameObject* activityStartedTarget = nullptr;
    std::string activityStartedOp = "startLinkActivity";
    // Shown at once (the host starts listening and broadcasting); otherwise
    // the screen waits inactive until the menus open it.
    bool open = true;
};

struct LinkHostScreen {
    GameObject* root = nullptr;            // "LinkHostScreen", a panel (tag "Canvas")
    GameObject* remoteControls = nullptr;  // "LinkRemoteControls", activated when the screen starts
    MenuSceneServer* server = nullptr;
    MenuSceneServerBroadcaster* broadcaster = nullptr;
    NetworkServerUI* pads = nullptr;       // host end
};

// Ports and addresses come from the engine's NetworkSettings.
LinkHostScreen buildLinkHostScreen(Scene& scene, const LinkHostScreenConfig& config = {});

}  // namespace vk
