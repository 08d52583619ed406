#pragma once
// The link's game-wide state (the design keeps its flags as class-wide
// values): one shared engine object, so a test's fresh engine starts it
// cleared, and it outlives reloads of the game scene.
#include <memory>

namespace vk {

class RemotePadReceiver;

struct LinkWideState {
    bool isOn = false;               // MenuSceneServerBroadcaster: the host is broadcasting
    bool isClientConnected = false;  // MenuSceneClientBroadcastReceiver: cleared when it is enabled
    // The host's remote pads, from the host screen until the player leaves
    // the link: a restart or a quit to menu reloads the scene, and the pads
    // stay player 2's pads across it.
    std::shared_ptr<RemotePadReceiver> pads;
};

}  // namespace vk
