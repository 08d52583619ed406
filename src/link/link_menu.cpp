#include "link/link_menu.h"

#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "flow/menu_sounds.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/menu_scene_server.h"
#include "link/network_server_ui.h"
#include "link/remote_pad_receiver.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk {

const OpTable& LinkMenu::opTable() {
    static const OpTable t = OpTable()
                                 .add("openLinkChoice", &LinkMenu::openLinkChoice)
                                 .add("closeLinkChoice", &LinkMenu::closeLinkChoice)
                                 .add("openLinkHost", &LinkMenu::openLinkHost)
                                 .add("leaveLinkHost", &LinkMenu::leaveLinkHost)
                                 .add("openLinkDevice", &LinkMenu::openLinkDevice)
                                 .add("leaveLinkDevice", &LinkMenu::leaveLinkDevice)
                                 .add("activityPressed", &LinkMenu::activityPressed)
                                 .add("startLinkActivity", &LinkMenu::startLinkActivity);
    return t;
}

void LinkMenu::visitRefs(RefVisitor& v) {
    v(gc);
    v(choiceScreen);
    v(hostScreen);
    v(deviceScreen);
    v(server);
    v(pads);
    v(noDeviceNotify);
    v(lastFighter2_);
}

bool LinkMenu::linkScreenShown() const { return shown(choiceScreen) || shown(hostScreen) || shown(deviceScreen); }

void LinkMenu::hideLinkScreens() {
    show(choiceScreen, false);
    show(hostScreen, false);
    show(deviceScreen, false);
}

void LinkMenu::openLinkChoice() {
    GameController* c = gc.get();
    hideLinkScreens();
    if (c) {
        show(c->mainMenuScreen, false);
        show(c->backgroundImage, true);
    }
    show(choiceScreen, true);
}

void LinkMenu::closeLinkChoice() {
    hideLinkScreens();
    if (GameController* c = gc.get()) c->goToMainMenu();
}

void LinkMenu::openLinkHost() {
    hideLinkScreens();
    if (GameController* c = gc.get()) show(c->mainMenuScreen, false);
    // Opening the screen starts the session: broadcasting, listening, and
    // the pads' receiver.
    show(hostScreen, true);
}

void LinkMenu::leaveLinkHost() {
    // Hiding the screen stops broadcasting and listening and lets the listed
    // devices go; the pads already sent on are cut off with the receiver.
    show(hostScreen, false);
    if (NetworkServerUI* p = pads.get()) p->leaveLink();
    openLinkChoice();
}

void LinkMenu::openLinkDevice() {
    hideLinkScreens();
    if (GameController* c = gc.get()) {
        show(c->mainMenuScreen, false);
        // The pad is all this machine shows: no fight stage behind it.
        show(c->backgroundImage, false);
    }
    show(deviceScreen, true);
}

void LinkMenu::leaveLinkDevice() {
    // Hiding the screen stops listening and closes the session and the pad's
    // connection (the host lets go of what the pad held).
    show(deviceScreen, false);
    openLinkChoice();
}

void LinkMenu::activityPressed(int activity) {
    MenuSceneServer* s = server.get();
    if (s && s->switchedDone()) return;  // sent: the hook has taken it on
    NetworkServerUI* p = pads.get();
    if (activity == 1 && p && p->padCount() > 0) {
        engine().log().line("No new device to send on: the connected pads play on");
        startLinkActivity(activity);
        return;
    }
    showAgain(noDeviceNotify);
}

void LinkMenu::startLinkActivity(int activity) {
    Engine& e = engine();
    GameController* c = gc.get();
    if (activity != 1 || !c) {
        e.log().line("Activity " + std::to_string(activity) + " has nothing to start on this host");
        return;
    }
    e.log().line("Link activity 1: two players, fighter 2 also on the remote pad; both fighters are picked here");
    show(hostScreen, false);
    // The flow's own two-player choice: the host player picks both fighters
    // (player 2 may use this machine's player-2 keys), then FIGHT.
    c->gamePlaySelection(play_style::kTwoPlayers);
    if (preselectP1 >= 0) c->player1Selected(preselectP1);
    if (preselectP2 >= 0) c->player2Selected(preselectP2);
}

void LinkMenu::update() {
    Input& in = engine().input();
    if (linkScreenShown() && (in.getButtonDown("Cancel") || in.getButtonDown("Cancel2"))) {
        // One screen back, as the other menus do.
        if (shown(deviceScreen))
            leaveLinkDevice();
        else if (shown(hostScreen))
            leaveLinkHost();
        else
            closeLinkChoice();
        MenuSounds::wentBack(scene());
    }
    followFight();
}

// Says in the log what the link's fights do: who fights each round, and
// what fighter 2 buffers while a remote pad can drive it.
void LinkMenu::followFight() {
    NetworkServerUI* p = pads.get();
    RemotePadReceiver* r = p ? p->receiver() : nullptr;
    GameController* c = gc.get();
    if (!r || !r->listening() || !c || c->gamePlayStyle != play_style::kTwoPlayers || !c->gameObject()->activeInHierarchy()) {
        lastFighter2_.reset();
        keysSeen_.clear();
        return;
    }
    FighterController* f2 = c->player2FighterController.get();
    if (f2 != lastFighter2_.get()) {
        lastFighter2_ = f2;
        keysSeen_.clear();
        if (f2)
            engine().log().line("Link fight, round " + std::to_string(c->currentRound) + ": " +
                                c->nameOf(c->selectedPlayer) + " (fighter 1) against " + c->nameOf(c->selectedStage) +
                                " (fighter 2, also on the remote pad; " + std::to_string(r->padCount()) +
                                " pad(s) connected)");
    }
    if (!f2) return;
    std::set<std::string> now;
    for (const auto& [key, value] : f2->keys) {
        now.insert(key);
        if (keysSeen_.count(key)) continue;
        int quiet = 0;
        if (bufferedLog_.try_emplace(key, 1.0).first->second.allow(engine().time().unscaledTime(), quiet))
            engine().log().line("Fighter 2 buffered " + key);
    }
    keysSeen_ = std::move(now);
}

}  // namespace vk
