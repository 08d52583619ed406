// A link fight as two players have it: two game scenes on loopback, the
// host walked to its host screen and the pad to its pad screen from the
// main menu, "Two players" on the host, both fighters picked on the host's
// two-player selection, and fighter 2 taking the pad's presses through the
// fight, its result, the rematch and a reload of the host's scene, until
// the host leaves the link and the pad offers to look for a host again.
#include <gtest/gtest.h>

#include "fighter/fighter_controller.h"
#include "flow/axis_touch_button.h"
#include "link/link_wide_state.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/menu_scene_server.h"
#include "link/network_server_ui.h"
#include "link/remote_pad_receiver.h"
#include "link_game_fixture.h"
#include "match/detect_impact.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/message_net.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk::test {
namespace {

// The last lines of a log, for a failure message.
std::string tail(Engine& e, size_t n = 12) {
    const auto& lines = e.log().recent();
    std::string out;
    for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += "\n  " + lines[i];
    return out;
}

class LinkPlay : public ::testing::Test {
protected:
    LinkPlay() : ports(LinkPorts::pick()), host(ports), pad(ports) {}

    Engine& h() { return host.engine(); }
    Engine& d() { return pad.engine(); }
    NetworkServerUI* padLink() {
        for (GameObject* r : d().scene().roots())
            for (auto* n : r->getComponentsInChildren<NetworkServerUI>(true))
                if (!n->isServer) return n;
        return nullptr;
    }
    bool padConnected() {
        NetworkServerUI* l = padLink();
        return l && l->myClient && l->myClient->isConnected();
    }
    RemotePadReceiver* kept() { return h().shared<LinkWideState>().pads.get(); }
    bool both(const std::function<bool()>& done, double s = 8.0) { return runUntil({&h(), &d()}, done, s); }

    // Both machines from their main menus to the host's two-player selection
    // with the pad connected.
    void linkUp() {
        host.toMainMenu();
        pad.toMainMenu();
        host.click("LocalLinkButton");
        host.click("LinkHostButton");
        pad.click("LocalLinkButton");
        pad.click("LinkPadButton");
        MenuSceneServer* server = host.menu->server.get();
        ASSERT_TRUE(both([&] {
            auto* r = pad.menu->deviceScreen->getComponentInChildren<MenuSceneClientBroadcastReceiver>(true);
            return server->rows().size() == 1 && r && r->socketReady;
        })) << "the pad never found the host";
        EXPECT_EQ(pad.textOf("Status"), "Connected to host 127.0.0.1: waiting for it to start the fight");
        EXPECT_TRUE(d().log().contains("Addrsss at Client 127.0.0.1"));

        host.click("Activity1", &pad);
        ASSERT_TRUE(LinkGame::shown(host.gc->multipleCharacterSelectionScreen));
        EXPECT_FALSE(LinkGame::shown(host.menu->hostScreen));
        ASSERT_TRUE(both([&] { return padConnected() && host.menu->pads->padCount() == 1; }));
        EXPECT_EQ(pad.textOf("PadStatus"), "Player 2's pad: connected to host 127.0.0.1");
    }
    // Picks on the host's two-player selection, then FIGHT and the versus screen.
    void pickAndFight(int p1, int p2) {
        host.click("P1Fighter" + std::to_string(p1) + "Button", &pad);
        host.click("P2Fighter" + std::to_string(p2) + "Button", &pad);
        host.click("TwoPlayerFightButton", &pad);
        ASSERT_TRUE(LinkGame::shown(host.gc->versusScreen));
        host.seconds(5.1f, &pad);
        ASSERT_TRUE(host.gc->gameObject()->activeInHierarchy());
        ASSERT_TRUE(host.gc->player2FighterController);
        host.seconds(0.7f, &pad);  // both stand ready
    }
    // A finger on the pad's button, held until fighter 2 has buffered it,
    // then lifted: true when fighter 2 took it.
    bool padPunchReachesFighter2() {
        GameObject* b = d().scene().findByName("PadHighPunch");
        if (!b) return false;
        const Vec4 r = d().ui().screenRect(*b->getComponent<Widget>());
        const Vec2 at{(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
        d().ui().pointerDown(3, at);
        const bool buffered = both([&] {
            FighterController* f2 = host.gc->player2FighterController.get();
            return f2 && f2->keys.contains("HighPunch2");
        });
        d().ui().pointerUp(3, at);
        const bool released = both([&] { return h().input().virtualAxis("HighPunch2") == 0.f; });
        return buffered && released;
    }
    // Fighter `loser` knocked out through the hit path, round after round,
    // until the fight is decided.
    void decideFight(int loser) {
        for (int round = 0; round < 6 && !LinkGame::shown(host.gc->youLooseScreen); ++round) {
            FighterController* victim =
                (loser == 2 ? host.gc->player2FighterController : host.gc->player1FighterController).get();
            FighterController* attacker =
                (loser == 2 ? host.gc->player1FighterController : host.gc->player2FighterController).get();
            ASSERT_TRUE(victim && attacker);
            victim->health = std::min(victim->health, 8.f);
            GameObject* hurt = victim->gameObject()->findDescendant("HurtTorso");
            ASSERT_NE(hurt, nullptr);
            for (int kick = 0; kick < 20 && !host.gc->gameOver; ++kick) {
                GameObject* foot = attacker->rightFoot.get();
                ASSERT_NE(foot, nullptr);
                foot->setActive(true);
                hurt->getComponent<DetectImpact>()->onTriggerEnter(*foot->getComponent<Collider>());
                host.step(24, &pad);
            }
            ASSERT_TRUE(host.gc->gameOver);
            host.seconds(3.3f, &pad);  // the next round, or the result
        }
        host.seconds(1.f, &pad);  // the result screen arms its buttons
    }

    LinkPorts ports;
    LinkGame host;
    LinkGame pad;
};

TEST_F(LinkPlay, ThePadDrivesFighter2ThroughTheFightItsResultAndTheRematch) {
    linkUp();
    // The selection belongs to the host; the pad only fights.
    pickAndFight(0, 1);
    EXPECT_EQ(host.gc->gamePlayStyle, 2);
    EXPECT_FALSE(host.gc->singlePlayerGame);
    EXPECT_TRUE(h().log().contains("Link fight, round 1: " + host.gc->nameOf(0) + " (fighter 1) against " +
                                   host.gc->nameOf(1)));
    EXPECT_TRUE(padPunchReachesFighter2());
    EXPECT_TRUE(h().log().contains("Remote press taken: HighPunch2 = 1"));
    EXPECT_TRUE(h().log().contains("Fighter 2 buffered HighPunch2"));

    decideFight(1);
    ASSERT_TRUE(LinkGame::shown(host.gc->youLooseScreen));
    EXPECT_EQ(host.menu->pads->padCount(), 1) << "the result screen cut the pad off";
    host.click("LostRematch", &pad);
    ASSERT_TRUE(LinkGame::shown(host.gc->versusScreen));
    host.seconds(5.1f, &pad);
    host.seconds(0.7f, &pad);
    EXPECT_TRUE(padPunchReachesFighter2()) << "not in the rematch";
    EXPECT_TRUE(padConnected());
}

TEST_F(LinkPlay, AReloadKeepsThePadAndLeavingTheLinkLetsThePadLookAgain) {
    linkUp();
    pickAndFight(2, 3);
    // Pause, then quit to menu: the game scene is loaded again.
    host.tapKey("escape", &pad);
    ASSERT_TRUE(LinkGame::shown(host.gc->pauseScreen));
    host.click("QuitToMenuButton", &pad);
    host.findScene();
    host.step(2, &pad);
    ASSERT_TRUE(LinkGame::shown(host.gc->mainMenuScreen));
    ASSERT_NE(kept(), nullptr);
    EXPECT_EQ(kept()->padCount(), 1);
    EXPECT_EQ(host.menu->pads->receiver(), kept()) << "the new scene does not show the kept receiver";
    EXPECT_TRUE(h().log().contains("Remote controls kept: 1 pad(s) still connected"));

    // Any two-player fight now has the pad on fighter 2.
    host.click("PlayButton", &pad);
    host.click("TwoPlayersButton", &pad);
    pickAndFight(4, 5);
    EXPECT_TRUE(padPunchReachesFighter2()) << "not after the reload";

    // The host screen shows the pad still there; its back leaves the link.
    host.tapKey("escape", &pad);
    host.click("QuitToMenuButton", &pad);
    host.findScene();
    host.step(2, &pad);
    host.click("LocalLinkButton", &pad);
    host.click("LinkHostButton", &pad);
    EXPECT_EQ(host.textOf("PadsStatus"), "1 remote pad connected: it drives player 2");
    host.click("LinkHostBack", &pad);
    EXPECT_EQ(kept(), nullptr);
    EXPECT_FALSE(h().input().virtualAxisExists("HighPunch2")) << "the link's axes outlive it";
    EXPECT_TRUE(h().log().contains("Left the link"));

    // The pad says so and finds its way back to waiting for a host.
    ASSERT_TRUE(both([&] { return LinkGame::shown(d().scene().findByName("LostHostBox")); }));
    EXPECT_EQ(pad.textOf("PadStatus").rfind("Lost the host", 0), 0u) << pad.textOf("PadStatus");
    pad.click("LookAgainFromPad", &host);
    auto* r = pad.menu->deviceScreen->getComponentInChildren<MenuSceneClientBroadcastReceiver>(true);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->running());
    EXPECT_FALSE(r->isConnected);
    EXPECT_FALSE(LinkGame::shown(r->remotePad));
    EXPECT_FALSE(LinkGame::shown(r->player2Controls));
    EXPECT_TRUE(LinkGame::shown(r->waitingScreen));
    EXPECT_FALSE(padLink()->myClient) << "the pad kept its connection";
    EXPECT_EQ(pad.textOf("WaitingText"), "Waiting for a host on this network...");

    // The host opens its screen again and the pad finds it by itself.
    host.click("LinkHostButton", &pad);
    EXPECT_TRUE(both([&] { return host.menu->server->rows().size() == 1 && r->socketReady; }))
        << "host: " << tail(h()) << "\npad: " << tail(d());
}

}  // namespace
}  // namespace vk::test
