#include "link/menu_scene_server_broadcaster.h"

#include "link/link_wide_state.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {

const OpTable& MenuSceneServerBroadcaster::opTable() {
    static const OpTable t = OpTable()
                                 .add("stopServer", &MenuSceneServerBroadcaster::stopServer)
                                 .add("connectedDevice", &MenuSceneServerBroadcaster::connectedDevice);
    return t;
}

namespace {
void hide(const ObjRef& o) {
    if (GameObject* g = o.get()) g->setActive(false);
}
}  // namespace

bool MenuSceneServerBroadcaster::isOn() const { return engine().shared<LinkWideState>().isOn; }
void MenuSceneServerBroadcaster::setOn(bool on) { engine().shared<LinkWideState>().isOn = on; }

void MenuSceneServerBroadcaster::onEnable() {
    if (!serverBroadcasting) serverBroadcasting = scene().findByName("serverBroadcasting");
    if (!serverNotBroadcasting) serverNotBroadcasting = scene().findByName("serverNotBroadcasting");
    networkEstablished = false;
    if (initialize()) {
        broadcastData = kHostPayload;
        if (startAsServer()) {
            showAgain(serverBroadcasting);
            hide(serverNotBroadcasting);
            setOn(true);
            engine().log().line("Broadcasting");
            return;
        }
        stopBroadcast();
    }
    // The status says why, so the player can do something about it.
    if (GameObject* off = serverNotBroadcasting.get())
        if (Text* t = off->getComponent<Text>()) t->text = notBroadcastingText(lastError());
    showAgain(serverNotBroadcasting);
    hide(serverBroadcasting);
    setOn(false);
    engine().log().line("Not Broadcasting");
}

std::string MenuSceneServerBroadcaster::notBroadcastingText(const std::string& why) {
    return "Not broadcasting (" + (why.empty() ? std::string("the network refused") : why) +
           "): pads on this network cannot find this host";
}

// Leaving the host screen ends the announcements too: nobody should find a
// host that no longer takes devices.
void MenuSceneServerBroadcaster::onDisable() { stopServer(); }

void MenuSceneServerBroadcaster::stopServer() {
    // Stopping never fails the caller: the session goes on either way.
    stopBroadcast();
    setOn(false);
}

void MenuSceneServerBroadcaster::connectedDevice(const std::string& text) { engine().log().line("Found Client " + text); }

}  // namespace vk
