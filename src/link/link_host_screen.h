#pragma once
// The host's link screen: broadcast status, the remote pads' status, the
// list of connected devices, the new-device notice and the activity
// buttons; and, as a root of its own that outlives the screen, the receiver
// of the remote pads' presses.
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
    // The pads' receiver stays with the link across reloads of the scene
    // (the game's host screen; see NetworkServerUI::keepAcrossLoads).
    bool keepPadsAcrossLoads = false;
    // A back button ("LinkHostBack") calling this operation, when given.
    GameObject* backTarget = nullptr;
    std::string backOp{};
};

struct LinkHostScreen {
    GameObject* root = nullptr;            // "LinkHostScreen", a panel (tag "Canvas")
    GameObject* remoteControls = nullptr;  // "LinkRemoteControls", activated when the screen starts
    MenuSceneServer* server = nullptr;
    MenuSceneServerBroadcaster* broadcaster = nullptr;
    NetworkServerUI* pads = nullptr;       // host end
    GameObject* noDeviceNotify = nullptr;  // flashes up when an activity finds no device to send on
};

// Ports and addresses come from the engine's NetworkSettings.
LinkHostScreen buildLinkHostScreen(Scene& scene, const LinkHostScreenConfig& config = {});

}  // namespace vk
