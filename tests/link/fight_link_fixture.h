#pragma once
// Both ends of remote play for the link tests: a host with a two-player
// fight (fighter 2 on the "...2" axes) and, optionally, the pads' receiver;
// and a device showing its remote pad, connected to the host's receiver.
#include <memory>
#include <string>
#include <vector>

#include "fighter/fighter_controller.h"
#include "fighter/fighter_template.h"
#include "match/fight_templates.h"
#include "common/saved_keys.h"
#include "flow/axis_touch_button.h"
#include "link/link_device_screen.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/network_server_ui.h"
#include "link_fixture.h"
#include "match/fight_scene.h"
#include "match/game_controller.h"
#include "match/stage_template.h"
#include "platform/input.h"
#include "platform/message_net.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk::test {

// A host: a two-player fight (fighter 2 read from the "...2" axes) and the
// pads' receiver.
struct FightHost {
    explicit FightHost(const LinkPorts& ports, bool withPads = true) : FightHost(linkEngine(ports), ports, withPads) {}
    FightHost(std::unique_ptr<Engine> engine, const LinkPorts& ports, bool withPads) : e(std::move(engine)) {
        Scene& s = e->scene();
        registerStageTemplates(s);
        registerFightTemplates(s, e->config().contentDir);
        std::vector<std::string> names = loadRoster(e->config().contentDir, e->log());
        EXPECT_GE(names.size(), 2u);
        FightScene fs = buildFightScene(s, {names, loadStageList(*e)});
        gc = fs.controller;
        e->prefs().setInt(keys::GameMode, 7);  // no brains: only the pad moves fighter 2
        gc->singlePlayerGame = false;
        gc->selectedPlayer = 0;
        gc->currentStage = 1;
        gc->selectedStage = 1;
        if (withPads) {
            GameObject* o = s.createObject("LinkRemoteControls");
            o->setActive(false);  // enabled with its settings in place
            pads = o->addComponent<NetworkServerUI>();
            pads->isServer = true;
            pads->port = ports.pad;
            o->setActive(true);
        }
        gc->gameObject()->setActive(true);
        e->runFrames(40, kDt);  // the round is set up and the fighters stand idle
    }
    FighterController& f2() { return *gc->player2FighterController.get(); }
    float axis(const char* name) { return e->input().virtualAxis(name); }

    std::unique_ptr<Engine> e;
    GameController* gc = nullptr;
    NetworkServerUI* pads = nullptr;
};

// A device showing its pad, connected to the host's receiver.
struct Pad {
    explicit Pad(const LinkPorts& ports) : e(linkEngine(ports)) {
        e->prefs().setString(keys::ServerIP, "127.0.0.1");
        screen = buildLinkDeviceScreen(e->scene());
        screen.receiver->setEnabled(false);  // no discovery needed: the host's address is known
        screen.controls->setActive(true);
        screen.connectView->setActive(false);
        screen.remotePad->setActive(true);  // as the host's activity line does
    }
    bool connected() const { return screen.padLink->myClient && screen.padLink->myClient->isConnected(); }
    AxisTouchButton& button(const char* axis) { return *screen.button(axis); }

    std::unique_ptr<Engine> e;
    LinkDeviceScreen screen;
};

}  // namespace vk::test
