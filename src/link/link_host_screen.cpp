/*
 * Builds the host's side of the local link as a tree of UI objects and wires the behaviours that
 * run it. The pads' receiver sits on a root object of its own, while the broadcaster and the
 * session server share one object under the screen. The server is handed the receiver, the
 * broadcaster, the device list and a notice, and the buttons call operations on that shared object
 * by name. Everything is built under an inactive root, which is switched on last if the config
 * asks for it. The returned struct gives the caller the parts it may need later.
 */
#include "link/link_host_screen.h"

#include "common/deactive_after_time.h"
#include "link/menu_scene_server.h"
#include "link/menu_scene_server_broadcaster.h"
#include "link/network_server_ui.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui_builder.h"

namespace vk {

namespace {
const Color kBack{0.05f, 0.06f, 0.1f, 0.96f};
const Color kPanel{0.12f, 0.14f, 0.22f, 0.98f};
const Color kRow{0.2f, 0.3f, 0.45f, 1.f};
const Color kGood{0.45f, 0.95f, 0.5f, 1.f};
const Color kBad{1.f, 0.45f, 0.4f, 1.f};
const Color kDim{0.8f, 0.82f, 0.9f, 1.f};
const Color kTitle{1.f, 0.82f, 0.3f, 1.f};
}  // namespace

LinkHostScreen buildLinkHostScreen(Scene& scene, const LinkHostScreenConfig& config) {
    Engine& engine = scene.engine();
    // The discovery, session and message ports all come from these settings. The pad's screen
    // takes its ports from the same three fields, so both ends have to agree on them.
    const NetworkSettings& net = engine.network().settings();
    LinkHostScreen out;
    UiBuilder ui(scene);

    // The pads' receiver: a root of its own, so hiding the screen for the
    // fight keeps it listening. MenuSceneServer switches it on at start.
    GameObject* rc = scene.createObject("LinkRemoteControls");
    // Inactive before the component is added, so the receiver does not wake until something
    // switches this object on.
    rc->setActive(false);
    out.pads = rc->addComponent<NetworkServerUI>();
    out.pads->isServer = true;
    out.pads->port = net.messagePort;
    out.pads->keepAcrossLoads = config.keepPadsAcrossLoads;
    out.remoteControls = rc;

    GameObject* root = ui.panel("LinkHostScreen", nullptr, fillRect(), kBack);
    root->setTag(Ui::kPanelTag);
    root->setActive(false);  // behaviours wake when the screen opens
    out.root = root;

    ui.text("Title", root, rectAt({0.5f, 0.f}, {1100.f, 56.f}, {0.f, 52.f}), "LOCAL LINK: THIS MACHINE RUNS THE FIGHT",
            40.f, kTitle);
    // This text and the next share one place, so only one of them should be active at a time. Both
    // start hidden and are handed to the broadcaster below.
    GameObject* on = ui.text("serverBroadcasting", root, rectAt({0.5f, 0.f}, {1180.f, 34.f}, {0.f, 104.f}),
                             "Broadcasting: pads on this network can find this host", 24.f, kGood)
                         ->gameObject();
    GameObject* off = ui.text("serverNotBroadcasting", root, rectAt({0.5f, 0.f}, {1180.f, 34.f}, {0.f, 104.f}),
                              MenuSceneServerBroadcaster::notBroadcastingText(""), 24.f, kBad)
                          ->gameObject();
    on->setActive(false);
    off->setActive(false);
    out.pads->statusText = ui.text("PadsStatus", root, rectAt({0.5f, 0.f}, {1180.f, 30.f}, {0.f, 138.f}),
                                   "No remote pad connected yet", 22.f, kDim);
    ui.text("Hint", root, rectAt({0.5f, 0.f}, {1180.f, 28.f}, {0.f, 172.f}),
            "On the other machine choose Local link, then Pad. When it is listed below, press Two players.", 20.f,
            kDim);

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
    // Target and operation are passed on as the config gives them; nothing here checks or calls
    // them.
    server->activityStartedTarget = config.activityStartedTarget;
    server->activityStartedOp = config.activityStartedOp;
    out.broadcaster = broadcaster;
    out.server = server;

    // The device list: room for the most devices the host takes.
    GameObject* list = ui.panel("DevicesListPanel", root, rectAt({0.f, 0.f}, {600.f, 480.f}, {360.f, 436.f}), kPanel);
    ui.text("Header", list, rectAt({0.5f, 0.f}, {560.f, 36.f}, {0.f, 28.f}), "Connected devices", 28.f);
    ui.text("EmptyHint", list, rectAt({0.5f, 0.f}, {560.f, 26.f}, {0.f, 60.f}), "each pad appears here as it connects",
            18.f, kDim);
    // Fully transparent and as large as the list panel: it only groups the rows, and the header
    // and hint drawn before it still show through.
    GameObject* rows = ui.panel("ConnectedDevicesList", list, fillRect(), {0.f, 0.f, 0.f, 0.f});
    GameObject* row = ui.panel("DeviceRowTemplate", rows, rectAt({0.5f, 0.f}, {540.f, 38.f}, {0.f, 100.f}), kRow);
    ui.text("Label", row, fillRect(), "Connected Device-", 24.f);
    // The template stays hidden. The server gets it together with its parent and a spacing of 44
    // against the row's height of 38, so change those two sizes together.
    row->setActive(false);
    ui.button("CloseList", list, rectAt({0.5f, 1.f}, {200.f, 40.f}, {0.f, -30.f}), "Hide list", host,
              "closeDeviceListPanel");
    server->newUITextBox = row;
    server->connectedDevicesList = rows;
    server->devicesListPanel = list;
    server->rowSpacing = 44.f;

    // Activities, the list button and the way back, in a column on the right.
    const float colX = 1000.f;
    // y is the running position down the column. Each activity moves it by 44 + 56 = 100, with or
    // without the hint, so two activities stand at 250 and 350 and the list button at 450.
    float y = 250.f;
    for (const LinkActivity& a : config.activities) {
        // The number is used twice: in the object's name ("Activity1") and as the argument sent
        // with the operation, so two activities with the same number would share a name.
        ui.button("Activity" + std::to_string(a.number), root, rectAt({0.f, 0.f}, {440.f, 70.f}, {colX, y}), a.label,
                  host, "sendActivityNumber", OpArg(a.number));
        y += 44.f;
        // Only activity 1 gets a hint, placed 44 below its button, inside the 100 step.
        if (a.number == 1)
            ui.text("Activity1Hint", root, rectAt({0.f, 0.f}, {440.f, 24.f}, {colX, y}),
                    "sends the pads on; then pick both fighters here", 18.f, kDim);
        y += 56.f;
    }
    ui.button("ShowDevices", root, rectAt({0.f, 0.f}, {440.f, 56.f}, {colX, y}), "Show connected devices", host,
              "showConnectedDevices");

    // The notices flash up for a few seconds each time, under the buttons.
    GameObject* notify =
        ui.panel("NewDeviceNotify", root, rectAt({0.f, 0.f}, {440.f, 52.f}, {colX, 500.f}), {0.1f, 0.45f, 0.2f, 0.95f});
    Text* notifyText = ui.text("NewDeviceText", notify, fillRect(), "Device Connected", 26.f);
    notify->addComponent<DeactiveAfterTime>()->time = 3.f;
    notify->setActive(false);
    server->newDeviceNotify = notify;
    server->newDeviceText = notifyText;
    GameObject* none =
        ui.panel("NoDeviceNotify", root, rectAt({0.f, 0.f}, {440.f, 64.f}, {colX, 500.f}), {0.45f, 0.12f, 0.1f, 0.95f});
    ui.text("NoDeviceText", none, rectAt({0.5f, 0.5f}, {430.f, 26.f}, {0.f, -13.f}), "No pad is listed yet:", 22.f);
    ui.text("NoDeviceText2", none, rectAt({0.5f, 0.5f}, {430.f, 26.f}, {0.f, 13.f}),
            "start the pad on the other machine first", 20.f);
    none->addComponent<DeactiveAfterTime>()->time = 3.f;
    none->setActive(false);
    // Unlike the new-device notice, this one is not given to the server here; it goes out in the
    // result for the caller to use.
    out.noDeviceNotify = none;

    // The button needs both a target and an operation. With either missing, neither it nor its
    // hint is built.
    if (config.backTarget && !config.backOp.empty()) {
        ui.button("LinkHostBack", root, rectAt({0.f, 1.f}, {440.f, 56.f}, {colX, -70.f}), "Back: leave the link",
                  config.backTarget, config.backOp);
        ui.text("LinkHostBackHint", root, rectAt({0.f, 1.f}, {440.f, 24.f}, {colX, -30.f}),
                "the pads let go and can look for a host again", 18.f, kDim);
    }

    // Last on purpose: the broadcaster and server wake with the screen, and by now their ports,
    // texts and lists are all set. Opening it earlier would wake them half wired.
    if (config.open) root->setActive(true);
    return out;
}

}  // namespace vk
