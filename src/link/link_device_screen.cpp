#include "link/link_device_screen.h"

#include "flow/axis_touch_button.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/network_server_ui.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui_builder.h"

namespace vk {

namespace {
const Color kBack{0.05f, 0.06f, 0.1f, 1.f};
const Color kDim{0.8f, 0.82f, 0.9f, 1.f};
const Color kTitle{1.f, 0.82f, 0.3f, 1.f};

// Three groups, each in a colour of its own so a thumb finds it without
// looking: walking and jumping, the four strikes, and the rest.
enum class PadGroup { Move, Strike, Extra };

struct PadKey {
    const char* name;
    const char* label;
    const char* axis;
    float value;
    Vec2 anchor;
    Vec2 size;
    PadGroup group;
};

Color groupColor(PadGroup g) {
    switch (g) {
        case PadGroup::Strike:
            return {0.42f, 0.17f, 0.15f, 1.f};
        case PadGroup::Extra:
            return {0.27f, 0.2f, 0.4f, 1.f};
        case PadGroup::Move:
            break;
    }
    return {0.2f, 0.25f, 0.35f, 1.f};
}

// Movement under the left thumb, the strikes in a 2x2 block on the right,
// power, block, taunt and super charge along the right edge: all in reach of
// two thumbs on a phone held sideways, each big enough to hit without looking.
const PadKey kKeys[] = {
    {"Left", "\xE2\x97\x80 Left", "Horizontal2", -1.f, {0.09f, 0.62f}, {170.f, 150.f}, PadGroup::Move},
    {"Right", "Right \xE2\x96\xB6", "Horizontal2", 1.f, {0.31f, 0.62f}, {170.f, 150.f}, PadGroup::Move},
    {"Up", "Jump", "Vertical2", 1.f, {0.2f, 0.4f}, {170.f, 130.f}, PadGroup::Move},
    {"Down", "Crouch", "Vertical2", -1.f, {0.2f, 0.84f}, {170.f, 130.f}, PadGroup::Move},
    {"HighPunch", "High punch", "HighPunch2", 1.f, {0.56f, 0.45f}, {190.f, 140.f}, PadGroup::Strike},
    {"HighKick", "High kick", "HighKick2", 1.f, {0.72f, 0.45f}, {190.f, 140.f}, PadGroup::Strike},
    {"LowPunch", "Low punch", "LowPunch2", 1.f, {0.56f, 0.70f}, {190.f, 140.f}, PadGroup::Strike},
    {"LowKick", "Low kick", "LowKick2", 1.f, {0.72f, 0.70f}, {190.f, 140.f}, PadGroup::Strike},
    {"Power", "Power", "Power2", 1.f, {0.9f, 0.3f}, {190.f, 100.f}, PadGroup::Extra},
    {"Block", "Block", "Block2", 1.f, {0.9f, 0.48f}, {190.f, 100.f}, PadGroup::Extra},
    {"Taunt", "Taunt", "Taunt2", 1.f, {0.9f, 0.66f}, {190.f, 100.f}, PadGroup::Extra},
    {"SuperCharge", "Super charge", "SuperCharge2", 1.f, {0.9f, 0.84f}, {190.f, 100.f}, PadGroup::Extra},
};
}  // namespace

AxisTouchButton* LinkDeviceScreen::button(const std::string& axisName) const {
    for (AxisTouchButton* b : buttons)
        if (b->axisName == axisName) return b;
    return nullptr;
}

LinkDeviceScreen buildLinkDeviceScreen(Scene& scene, const LinkDeviceScreenConfig& config) {
    Engine& engine = scene.engine();
    const NetworkSettings& net = engine.network().settings();
    LinkDeviceScreen out;
    UiBuilder ui(scene);

    GameObject* root = ui.panel("LinkDeviceScreen", nullptr, fillRect(), kBack);
    root->setTag(Ui::kPanelTag);
    root->setActive(false);
    out.root = root;

    // The receiver's parent holds the controls first and the waiting screen
    // second: that is where the receiver looks for them.
    GameObject* area = scene.createObject("LinkDevice", root);
    GameObject* controls = scene.createObject("Player2Controls", area);
    controls->setActive(false);
    GameObject* waiting = scene.createObject("WaitingScreen", area);
    ui.text("WaitingTitle", waiting, rectAt({0.5f, 0.2f}, {1000.f, 56.f}), "LOCAL LINK: PLAYER 2'S PAD", 40.f, kTitle);
    Text* waitingText = ui.text("WaitingText", waiting, rectAt({0.5f, 0.45f}, {1100.f, 60.f}),
                                MenuSceneClientBroadcastReceiver::kWaitingText, 36.f);
    ui.text("WaitingHint", waiting, rectAt({0.5f, 0.56f}, {1100.f, 40.f}),
            "On the machine that runs the fight choose Local link, then Host.", 24.f, kDim);
    GameObject* holder = scene.createObject("LinkClient", area);
    auto* receiver = holder->addComponent<MenuSceneClientBroadcastReceiver>();
    receiver->broadcastPort = net.discoveryPort;
    receiver->port = net.sessionPort;
    receiver->connectOnDiscovery = config.connectOnDiscovery;
    receiver->waitingText = waitingText;
    out.receiver = receiver;
    out.controls = controls;
    out.waiting = waiting;

    // Connect view: what the device shows between finding a host and the
    // host's start.
    GameObject* view = scene.createObject("ConnectView", controls);
    ui.text("Title", view, rectAt({0.5f, 0.2f}, {1000.f, 56.f}), "LOCAL LINK: PLAYER 2'S PAD", 40.f, kTitle);
    Text* status = ui.text("Status", view, rectAt({0.5f, 0.38f}, {1180.f, 44.f}), "", 30.f);
    ui.text("ConnectHint", view, rectAt({0.5f, 0.47f}, {1100.f, 34.f}),
            "The pad comes up here as soon as the host presses Two players.", 22.f, kDim);
    ui.button("Connect", view, rectAt({0.5f, 0.64f}, {420.f, 72.f}), "Connect to the host", holder,
              "connectToMainServer");
    ui.button("LookAgain", view, rectAt({0.5f, 0.77f}, {420.f, 56.f}), "Look for a host again", holder,
              "lookForHostAgain");
    receiver->statusText = status;
    receiver->connectView = view;
    out.connectView = view;

    // The pad. Its link object is the pad itself: showing the pad enables
    // the device end, which connects to "ServerIP".
    GameObject* pad = scene.createObject("RemotePad", controls);
    auto* link = pad->addComponent<NetworkServerUI>();
    link->isServer = false;
    link->port = net.messagePort;
    Text* padStatus = ui.text("PadStatus", pad, rectAt({0.5f, 0.f}, {820.f, 36.f}, {0.f, 40.f}), "", 26.f);
    link->statusText = padStatus;
    ui.text("PadHint", pad, rectAt({0.5f, 1.f}, {900.f, 28.f}, {0.f, -22.f}),
            "You are player 2: hold a button for as long as your fighter should keep at it.", 18.f, kDim);
    for (const PadKey& k : kKeys) {
        // A button for its look (it darkens while held), bound to nothing:
        // the press itself is the AxisTouchButton's.
        Button* look = ui.button(std::string("Pad") + k.name, pad, rectAt(k.anchor, k.size), k.label);
        GameObject* o = look->gameObject();
        look->normalColor = groupColor(k.group);
        look->pressedColor = {look->normalColor.r * 0.5f, look->normalColor.g * 0.5f, look->normalColor.b * 0.5f, 1.f};
        auto* b = o->addComponent<AxisTouchButton>();
        b->axisName = k.axis;
        b->axisValue = k.value;
        b->isClient = true;
        b->clientNetworkComponent = pad;
        out.buttons.push_back(b);
    }
    // The host gone: said on the pad, with the way to find one again.
    GameObject* lost =
        ui.panel("LostHostBox", pad, rectAt({0.5f, 0.f}, {560.f, 130.f}, {0.f, 150.f}), {0.4f, 0.1f, 0.08f, 0.97f});
    ui.text("LostHostText", lost, rectAt({0.5f, 0.f}, {540.f, 34.f}, {0.f, 30.f}), "The host is gone", 28.f);
    ui.button("LookAgainFromPad", lost, rectAt({0.5f, 1.f}, {380.f, 54.f}, {0.f, -38.f}), "Look for a host again",
              holder, "lookForHostAgain");
    lost->setActive(false);
    link->lostHostBox = lost;
    out.lostHostBox = lost;
    pad->setActive(false);
    receiver->remotePad = pad;
    out.remotePad = pad;
    out.padLink = link;

    if (config.backTarget && !config.backOp.empty())
        ui.button("LinkDeviceBack", root, rectAt({0.f, 0.f}, {150.f, 50.f}, {95.f, 40.f}), "Back", config.backTarget,
                  config.backOp);

    if (config.open) root->setActive(true);
    return out;
}

}  // namespace vk
