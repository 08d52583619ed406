/*
 * Joins the link's choice, host and pad screens to one LinkMenu, whose operations their buttons
 * call by name. addLinkScreens hooks the builder into the game scene, the builder creates the
 * "LocalLink" object first because the screens' buttons bind to it, and findLinkMenu later finds
 * the menu there. openLinkScreenNow goes through that menu to reach a screen directly. State that
 * must outlive a scene load sits in engine-shared objects.
 */
#include "link/link_screens.h"

#include "link/link_device_screen.h"
#include "link/link_host_screen.h"
#include "link/link_menu.h"
#include "link/link_wide_state.h"
#include "link/menu_scene_server.h"
#include "link/network_server_ui.h"
#include "link/remote_pad_receiver.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

namespace {

// Host or pad: which role this machine takes, each with a line on what it means.
GameObject* buildChoiceScreen(GameScene& g, GameObject* menuObj) {
    kit::Kit& k = g.kit;
    GameObject* screen = k.screen("LinkChoiceScreen", kit::kScrim);
    k.title(screen, "LOCAL LINK");
    k.panel("LinkChoiceBacking", screen, kit::at({0.5f, 0.f}, {900.f, 330.f}, {0.f, 300.f}),
            {0.02f, 0.03f, 0.06f, 0.75f});
    k.text("LinkChoiceAbout", screen, kit::at({0.5f, 0.f}, {1000.f, 30.f}, {0.f, 118.f}),
           "A second machine on this network (a laptop, a tablet) becomes player 2's pad.", 22.f, kit::kMuted);
    // `op` has to match a name in LinkMenu::opTable, since the button finds its operation by that
    // string.
    struct Role {
        const char* name;
        const char* label;
        const char* about;
        const char* op;
        float y;
    };
    // With rectangles centred on their offsets, the backing spans 135 to 465 (330 high around
    // 300). The first button spans 164 to 236 and the hint ends at 443, so a third role would need
    // a taller backing and a lower hint.
    const Role roles[] = {
        {"LinkHostButton", "Host (this machine runs the fight)", "Shows the fight; the pads connect to it", "openLinkHost",
         200.f},
        {"LinkPadButton", "Pad (this machine is player 2's pad)", "Big buttons that drive the host's fighter 2",
         "openLinkDevice", 330.f},
    };
    for (const Role& r : roles) {
        k.button(r.name, screen, kit::at({0.5f, 0.f}, {620.f, 72.f}, {0.f, r.y}), r.label, menuObj, r.op);
        // The caption's centre is 56 past the button's: 36 is half the button and 14 half the
        // caption, which leaves a gap of 6.
        k.text(std::string(r.name) + "About", screen, kit::at({0.5f, 0.f}, {800.f, 28.f}, {0.f, r.y + 56.f}), r.about,
               20.f, kit::kMuted);
    }
    k.text("LinkChoiceHint", screen, kit::at({0.5f, 0.f}, {1000.f, 26.f}, {0.f, 430.f}),
           "Start the host first, then the pad. Both machines need the same network.", 18.f, kit::kMuted);
    k.button("LinkChoiceBack", screen, kit::at({0.f, 1.f}, {180.f, 50.f}, {120.f, -50.f}), "Back", menuObj,
             "closeLinkChoice");
    return screen;
}

}  // namespace

void buildLinkScreens(GameScene& g) {
    Engine& e = g.scene.engine();
    GameObject* holder = g.scene.createObject("LocalLink");
    auto* menu = holder->addComponent<LinkMenu>();
    menu->gc = g.gc;
    menu->choiceScreen = buildChoiceScreen(g, holder);

    LinkHostScreenConfig hc;
    // Built closed, because showing the host screen is what starts broadcasting and listening;
    // LinkMenu::openLinkHost does that when the player asks.
    hc.open = false;
    hc.keepPadsAcrossLoads = true;
    // activityStartedOp keeps its default, "startLinkActivity", which LinkMenu registers under the
    // same name.
    hc.activityStartedTarget = holder;
    hc.backTarget = holder;
    hc.backOp = "leaveLinkHost";
    LinkHostScreen host = buildLinkHostScreen(g.scene, hc);
    menu->hostScreen = host.root;
    menu->server = host.server;
    menu->pads = host.pads;
    menu->noDeviceNotify = host.noDeviceNotify;
    // After its send, the activity button also lets pads that are already
    // connected (a link kept across a reload) play on.
    if (GameObject* a = host.root->findDescendant("Activity1"))
        if (auto* b = a->getComponent<Button>()) b->bind(holder, "activityPressed", 1);

    LinkDeviceScreenConfig dc;
    dc.open = false;
    // The player chose to be a pad: it connects to the first host it hears.
    dc.connectOnDiscovery = true;
    dc.backTarget = holder;
    dc.backOp = "leaveLinkDevice";
    menu->deviceScreen = buildLinkDeviceScreen(g.scene, dc).root;

    // The entry is optional: without a "LocalLinkButton" in the main menu nothing is bound, and
    // openLinkScreenNow still reaches the screens.
    if (GameObject* mm = g.gc->mainMenuScreen.get())
        if (GameObject* entry = mm->findDescendant("LocalLinkButton"))
            if (auto* b = entry->getComponent<Button>()) b->bind(holder, "openLinkChoice");

    // A link that outlived a reload of the scene: its receiver shows here
    // again at once, so the pads keep driving fighter 2.
    const LinkWideState& wide = e.shared<LinkWideState>();
    // Only the receiver's object is activated. The host screen stays closed, so a reload does not
    // start broadcasting again.
    if (wide.pads && wide.pads->listening()) host.remoteControls->setActive(true);
}

namespace {
// Kept per engine rather than as a static, so a fresh engine registers the screens for itself.
struct LinkScreensJoined {
    bool joined = false;
};
}  // namespace

void addLinkScreens(Engine& engine) {
    bool& joined = engine.shared<LinkScreensJoined>().joined;
    if (joined) return;
    joined = true;
    engine.shared<GameSceneExtensions>().add(GameSceneExtensions::Place::AfterSelections, &buildLinkScreens);
}

// Looks at the root objects only, not their children, so the object carrying LinkMenu has to stay
// a root.
LinkMenu* findLinkMenu(Engine& engine) {
    for (GameObject* root : engine.scene().roots())
        if (auto* m = root->getComponent<LinkMenu>()) return m;
    return nullptr;
}

// Returns before changing anything when the menu or its game controller is absent. The fighters
// are only stored here; LinkMenu::startLinkActivity applies each one that is 0 or more when the
// fight is set up.
bool openLinkScreenNow(Engine& engine, bool host, int p1, int p2) {
    LinkMenu* menu = findLinkMenu(engine);
    GameController* gc = menu ? menu->gc.get() : nullptr;
    if (!gc) return false;
    menu->preselectP1 = p1;
    menu->preselectP2 = p2;
    // The menu's open operations hide the main menu but not the intro or the title, so both are
    // put away here first.
    gc->skipIntroVideo();
    if (GameObject* title = gc->startScreen.get()) title->setActive(false);
    if (host)
        menu->openLinkHost();
    else
        menu->openLinkDevice();
    return true;
}

}  // namespace vk
