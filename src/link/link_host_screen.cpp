#include "link/link_host_screen.h"

#include "flow/deactive_after_time.h"
#include "link/link_ui.h"
#include "link/menu_scene_server.h"
#include "link/menu_scene_server_broadcaster.h"
#include "link/network_server_ui.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

using namespace linkui;

namespace {
const Color kBack{0.05f, 0.06f, 0.1f, 0.96f};
const Color kPanel{0.12f, 0.14f, 0.22f, 0.98f};
const Color kRow{0.2f, 0.3f, 0.45f, 1.f};
const Color kGood{0.45f, 0.95f, 0.5f, 1.f};
const Color kBad{1.f, 0.45f, 0.4f, 1.f};
const Color kDim{0.8f, 0.82f, 0.9f, 1.f};
}  // namespace

LinkHostScreen buildLinkHostScreen(Scene& scene, const LinkHostScreenConfig& config) {
    Engine& engine = scene.engine();
    const NetworkSettings& net = engine.network().settings();
    LinkHostScreen out;

    // The pads' receiver: a root of its own, so hiding the screen for the
    // fight keeps it listening. MenuSceneServer switches it on at start.
    GameObject* rc = scene.createObject("LinkRemoteControls");
    rc->setActive(false);
    out.pads = rc->addComponent<NetworkServerUI>();
    out.pads->isServer = true;
    out.pads->port = net.messagePort;
    out.remoteControls = rc;

    GameObject* root = panel(scene, "LinkHostScreen", nullptr, fill(), kBack);
    root->setTag(Ui::kPanelTag);
    root->setActive(false);  // behaviours wake when the screen opens
    out.root = root;

    text(scene, "Title", root, at({0.5f, 0.08f}, {900.f, 60.f}), "Local link: host", 44.f);
    GameObject* on = text(scene, "serverBroadcasting", root, at({0.5f, 0.17f}, {1100.f, 40.f}),
                          "Broadcasting: devices on this network can find this host", 26.f, kGood)
                         ->gameObject();
    GameObject* off = text(scene, "serverNotBroadcasting", root, at({0.5f, 0.17f}, {1100.f, 40.f}),
                           "Not broadcasting: devices cannot find this host (see the log)", 26.f, kBad)
                          ->gameObject();
    on->setActive(false);
    off->setActive(false);
    text(scene, "Hint", root, at({0.5f, 0.25f}, {1100.f, 36.f}),
         "Start the game on another device with its local-link pad; it appears in the list below.", 22.f, kDim);

    // Behaviours: the broadcaster first, so the session finds it.
    GameObject* host = scene.createObject("LinkHost", root);
    auto* broadcaster = host->addComponent<MenuSceneServerBroadcaster>();
    broadcaster->broadcastPort = net.discoveryPort;
    broadcaster->serverBroadcasting = on;
    broadcaster->serverNotBroadcasting = off;
    auto* server = host->addComponent<MenuSceneServer>();
    server->port = net.sessionPort;
    server->menusceneBroadcaster = broadcaster;
    server->remoteControls = rc;
    server->activityStartedTarget = config.activityStartedTarget;
    server->activityStartedOp = config.activityStartedOp;
    out.broadcaster = broadcaster;
    out.server = server;

    // The device list.
    GameObject* list = panel(scene, "DevicesListPanel", root, at({0.3f, 0.6f}, {600.f, 460.f}), kPanel);
    text(scene, "Header", list, at({0.5f, 0.0f}, {560.f, 40.f}, {0.f, 30.f}), "Connected devices", 28.f);
    GameObject* rows = scene.createObject("ConnectedDevicesList", list);
    {
        auto* w = rows->addComponent<Image>();
        w->rect = fill();
        w->color = {0.f, 0.f, 0.f, 0.f};
        w->raycastTarget = false;
    }
    GameObject* row = panel(scene, "DeviceRowTemplate", rows, at({0.5f, 0.f}, {540.f, 44.f}, {0.f, 84.f}), kRow);
    text(scene, "Label", row, fill(), "Connected Device-", 24.f);
    row->setActive(false);
    button(scene, "CloseList", list, at({0.5f, 1.f}, {200.f, 44.f}, {0.f, -34.f}), "Hide list", host,
           "closeDeviceListPanel");
    server->newUITextBox = row;
    server->connectedDevicesList = rows;
    server->devicesListPanel = list;

    // The notice of a new device: it flashes up for a few seconds each time.
    GameObject* notify = panel(scene, "NewDeviceNotify", root, at({0.5f, 0.92f}, {520.f, 52.f}), {0.1f, 0.45f, 0.2f, 0.95f});
    Text* notifyText = text(scene, "NewDeviceText", notify, fill(), "Device Connected", 26.f);
    notify->addComponent<DeactiveAfterTime>()->time = 3.f;
    notify->setActive(false);
    server->newDeviceNotify = notify;
    server->newDeviceText = notifyText;

    // Activities and the list button.
    float y = 0.4f;
    for (const LinkActivity& a : config.activities) {
        button(scene, "Activity" + std::to_string(a.number), root, at({0.78f, y}, {440.f, 64.f}), a.label, host,
               "sendActivityNumber", OpArg(a.number));
        y += 0.12f;
    }
    button(scene, "ShowDevices", root, at({0.78f, y}, {440.f, 56.f}), "Show connected devices", host,
           "showConnectedDevices");

    if (config.open) root->setActive(true);
    return out;
}

}  // namespace vk
