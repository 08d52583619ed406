#pragma once
// The link's game-wide flags (the design keeps them as class-wide values):
// one shared engine object, so a test's fresh engine starts them cleared.
namespace vk {

struct LinkWideState {
    bool isOn = false;               // MenuSceneServerBroadcaster: the host is broadcasting
    bool isClientConnected = false;  // MenuSceneClientBroadcastReceiver: cleared when it is enabled
};

}  // namespace vk
