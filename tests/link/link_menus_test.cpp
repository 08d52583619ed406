// The local link as the game's menus offer it: the main menu's "Local link"
// leads to the host and pad screens by pointer, keyboard and pad, and
// leaving them stops what they started.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/link_wide_state.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/menu_scene_server.h"
#include "link/network_server_ui.h"
#include "link_game_fixture.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk::test {
namespace {

// The listener closes on the network worker a moment after the screen
// goes: connects are refused from then on.
bool refusedSoon(uint16_t port) {
    for (int i = 0; i < 200; ++i) {
        int fd = tcpConnect(port);
        if (fd < 0) return true;
        closeFd(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

MenuSceneClientBroadcastReceiver* padReceiver(Engine& e) {
    for (GameObject* r : e.scene().roots())
        if (auto* x = r->getComponentInChildren<MenuSceneClientBroadcastReceiver>(true)) return x;
    return nullptr;
}

TEST(LinkMenus, HostAndPadScreensAreReachedByNameAndLeavingThemClosesWhatTheyOpened) {
    const LinkPorts ports = LinkPorts::pick();
    LinkGame g(ports);
    Engine& e = g.engine();
    g.toMainMenu();

    g.click("LocalLinkButton");
    EXPECT_TRUE(g.shown(g.menu->choiceScreen));
    EXPECT_FALSE(g.shown(g.gc->mainMenuScreen));
    EXPECT_TRUE(g.reachable("LinkPadButton"));

    // The host screen: broadcasting, listening, its pads' receiver up.
    g.click("LinkHostButton");
    ASSERT_TRUE(g.shown(g.menu->hostScreen));
    EXPECT_FALSE(g.shown(g.menu->choiceScreen));
    EXPECT_TRUE(e.log().contains("Server Started"));
    EXPECT_TRUE(e.shared<LinkWideState>().isOn);
    EXPECT_TRUE(g.shown(e.scene().findByName("serverBroadcasting")));
    EXPECT_EQ(g.textOf("PadsStatus"), "No remote pad connected yet");
    EXPECT_NE(g.menu->pads->listeningPort(), 0);
    int fd = tcpConnect(ports.session);
    ASSERT_GE(fd, 0);
    MenuSceneServer* server = g.menu->server.get();
    ASSERT_TRUE(runUntil({&e}, [&] { return server->rows().size() == 1; }));
    EXPECT_EQ(server->rows()[0]->getComponentInChildren<Text>(true)->text, "Connected Device-1");

    // Two players with nobody sent on says so and stays.
    closeFd(fd);
    ASSERT_TRUE(runUntil({&e}, [&] { return server->rows().empty(); }));
    g.click("Activity1");
    EXPECT_TRUE(g.shown(g.menu->noDeviceNotify));
    EXPECT_TRUE(g.shown(g.menu->hostScreen));

    // Esc goes back: nothing broadcasts or listens any more.
    fd = tcpConnect(ports.session);
    ASSERT_TRUE(runUntil({&e}, [&] { return server->rows().size() == 1; }));
    g.tapKey("escape");
    EXPECT_TRUE(g.shown(g.menu->choiceScreen));
    EXPECT_FALSE(g.shown(g.menu->hostScreen));
    EXPECT_FALSE(e.shared<LinkWideState>().isOn);
    EXPECT_FALSE(e.shared<LinkWideState>().pads);
    EXPECT_EQ(g.menu->pads->receiver(), nullptr);
    EXPECT_TRUE(server->rows().empty());
    EXPECT_TRUE(peerClosed(fd, 1000)) << "the listed device was not let go";
    closeFd(fd);
    EXPECT_TRUE(refusedSoon(ports.session)) << "still listening";

    // Open again: a fresh session whose devices count from 1.
    g.click("LinkHostButton");
    EXPECT_EQ(countLines(e, "Server Started"), 2);
    fd = tcpConnect(ports.session);
    ASSERT_TRUE(runUntil({&e}, [&] { return server->rows().size() == 1; }));
    EXPECT_EQ(server->rows()[0]->getComponentInChildren<Text>(true)->text, "Connected Device-1");
    EXPECT_NE(g.menu->pads->listeningPort(), 0);
    g.click("LinkHostBack");
    EXPECT_TRUE(g.shown(g.menu->choiceScreen));
    EXPECT_TRUE(refusedSoon(ports.session));
    closeFd(fd);

    // Left and opened again at once, while the last listener is still
    // closing on the network worker: the port comes free and is taken.
    g.click("LinkHostButton");
    const int started = countLines(e, "Server Started");
    g.menu->leaveLinkHost();
    g.menu->openLinkHost();
    ASSERT_TRUE(runUntil({&e}, [&] { return countLines(e, "Server Started") == started + 1; }));
    fd = tcpConnect(ports.session);
    ASSERT_TRUE(runUntil({&e}, [&] { return server->rows().size() == 1; }));
    closeFd(fd);
    EXPECT_EQ(countLines(e, "Socket error"), 0);
    g.click("LinkHostBack");

    // The pad screen: listening for a host, the stage behind it hidden.
    g.click("LinkPadButton");
    ASSERT_TRUE(g.shown(g.menu->deviceScreen));
    MenuSceneClientBroadcastReceiver* r = padReceiver(e);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->running());
    EXPECT_EQ(g.textOf("WaitingText"), "Waiting for a host on this network...");
    EXPECT_FALSE(g.shown(g.gc->backgroundImage));
    g.click("LinkDeviceBack");
    EXPECT_TRUE(g.shown(g.menu->choiceScreen));
    EXPECT_FALSE(r->running());
    EXPECT_TRUE(g.shown(g.gc->backgroundImage));

    g.click("LinkChoiceBack");
    EXPECT_TRUE(g.shown(g.gc->mainMenuScreen));
    EXPECT_FALSE(g.menu->linkScreenShown());
}

TEST(LinkMenus, APadOrTheKeyboardAloneWalksToTheHostScreenAndBack) {
    struct Way {
        const char* what;
        bool pad;
        const char *down, *submit, *cancel;
    };
    for (const Way& w : {Way{"pad", true, "dpdown", "a", "b"}, Way{"keyboard", false, "down", "return", "escape"}}) {
        SCOPED_TRACE(w.what);
        LinkGame g(LinkPorts::pick());
        Engine& e = g.engine();
        g.toMainMenu();
        auto press = [&](const char* control, int frames) {
            if (w.pad)
                e.input().setPadButton(0, control, true);
            else
                e.input().setKey(control, true);
            g.step(frames);
            if (w.pad)
                e.input().setPadButton(0, control, false);
            else
                e.input().setKey(control, false);
            g.step(20);  // past the move lock
        };
        // Down until the entry is selected (bounded: the menu has a dozen controls).
        auto walkTo = [&](const std::string& name) {
            g.step(34);  // the navigation has found the panels on screen
            for (int i = 0; i < 30; ++i) {
                GameObject* sel = e.ui().currentSelected();
                if (sel && sel->name() == name) return true;
                press(w.down, 1);
            }
            return false;
        };
        ASSERT_TRUE(walkTo("LocalLinkButton"));
        press(w.submit, 1);
        ASSERT_TRUE(g.shown(g.menu->choiceScreen));
        ASSERT_TRUE(walkTo("LinkHostButton"));
        press(w.submit, 1);
        ASSERT_TRUE(g.shown(g.menu->hostScreen));
        EXPECT_TRUE(e.shared<LinkWideState>().isOn);
        press(w.cancel, 2);
        EXPECT_TRUE(g.shown(g.menu->choiceScreen));
        EXPECT_FALSE(e.shared<LinkWideState>().isOn);
        ASSERT_TRUE(walkTo("LinkPadButton"));
        press(w.submit, 1);
        EXPECT_TRUE(g.shown(g.menu->deviceScreen));
        press(w.cancel, 2);
        EXPECT_TRUE(g.shown(g.menu->choiceScreen));
        press(w.cancel, 2);
        EXPECT_TRUE(g.shown(g.gc->mainMenuScreen));
    }
}

}  // namespace
}  // namespace vk::test
