#include "link/menu_scene_server_broadcaster.h"

#include "link/link_wide_state.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk {

const OpTable& MenuSceneServerBroadcaster::opTable() {
    static const OpTable t = OpTable()
                                 .add("stopServer", &MenuSceneServerBroadcaster::stopServer)
                                 .add("connectedDevice", &MenuSceneServerBroadcaster::connectedDevice);
    return t;
}

namespace {
// Hiding and showing again restarts the object's appearance.
void restart(const ObjRef& o) {
    if (GameObject* g = o.get()) {
        g->setActive(false);
        g->setActive(true);
    }
}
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
            restart(serverBroadcasting);
            hide(serverNotBroadcasting);
            setOn(true);
            engine().log().line("Broadcasting");
            return;
        }
        stopBroadcast();
    }
    restart(serverNotBroadcasting);
    hide(serverBroadcasting);
    setOn(false);
    engine().log().line("Not Broadcasting");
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
