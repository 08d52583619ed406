#pragma once
// The local link's place in the game's menus: the main menu's "Local link"
// opens a choice (host or pad), the choice opens the host screen or the pad
// screen, and back or cancel leaves each. On the host, activity 1 ("Two
// players") leads into the flow's two-player selection, and the fight that
// follows has fighter 2 on the remote pad as well as on this machine's
// player-2 keys and pad.
//
// How long the link lasts: the pads' receiver comes up with the host screen
// and stays through the fight, its result screens, rematches, the menus and
// reloads of the game scene (restart, quit to menu), until the player leaves
// the link with the host screen's back. The pad side ends its session when
// its screen is left.
#include <map>
#include <set>
#include <string>

#include "platform/behaviour.h"
#include "platform/net.h"

namespace vk {

class GameController;
class FighterController;
class MenuSceneServer;
class MenuSceneClientBroadcastReceiver;
class NetworkServerUI;

class LinkMenu : public ComponentOf<LinkMenu, Behaviour> {
public:
    static constexpr const char* kTypeName = "LinkMenu";
    VK_DECLARE_OPS

    Ref<GameController> gc;
    ObjRef choiceScreen;  // "LinkChoiceScreen"
    ObjRef hostScreen;    // "LinkHostScreen"
    ObjRef deviceScreen;  // "LinkDeviceScreen"
    Ref<MenuSceneServer> server;
    Ref<NetworkServerUI> pads;  // the host end
    ObjRef noDeviceNotify;
    // Fighters chosen for both players as the link's fight opens its
    // selection (-1: none; the command line's --p1 / --p2).
    int preselectP1 = -1;
    int preselectP2 = -1;

    void update() override;

    void openLinkChoice();
    void closeLinkChoice();  // back to the main menu
    void openLinkHost();
    void leaveLinkHost();    // also leaves the link
    void openLinkDevice();
    void leaveLinkDevice();
    // The host screen's activity button, after its send: with no device to
    // send on, the pads already connected (from before a reload) go on, or
    // the notice says there is nobody yet.
    void activityPressed(int activity);
    // MenuSceneServer's hook, once the devices have been sent on.
    void startLinkActivity(int activity);

    // One of the link's screens is in front.
    bool linkScreenShown() const;

    void visitRefs(RefVisitor& v) override;

private:
    void hideLinkScreens();
    void followFight();

    Ref<FighterController> lastFighter2_;
    std::set<std::string> keysSeen_;
    std::map<std::string, LogLimiter> bufferedLog_;
};

}  // namespace vk
