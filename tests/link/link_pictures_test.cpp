// The link's screens as the window draws them: this test binary runs
// itself again under a virtual display (scripts/with-xvfb.sh), where one
// machine's game scene draws through the real front end while the other
// machine runs headless beside it on loopback. The pictures must show the
// host screen with its listed device and the remote pad with its buttons.
// VK_FRONTEND_KEEP=<folder> keeps them for a look.
#include <gtest/gtest.h>

#ifdef VK_HAVE_FRONTEND

#include <cstdlib>
#include <set>
#include <tuple>

#include "engine/sdl/frontend.h"
#include "flow/game_scene.h"
#include "link/link_screens.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/menu_scene_server.h"
#include "link/network_server_ui.h"
#include "link_game_fixture.h"
#include "platform/message_net.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/display_run.h"
#include "support/game_parts.h"
#include "support/pixels.h"

namespace vk::test {
namespace {

// Rectangles in the reference frame, which is the 1280x720 window's.
struct Picture : test::Picture {
    // Pixels of r within `tol` of c.
    int count(const Vec4& r, Color c, int tol = 10) const { return countWithin(r, c, static_cast<float>(tol)); }
    // Bright pixels (text) in r.
    int light(const Vec4& r) const {
        return test::Picture::count(r, [](const uint8_t* q) { return q[0] > 190 && q[1] > 190 && q[2] > 190; });
    }
};

Vec4 rectOf(Engine& e, const std::string& name) {
    GameObject* o = e.scene().findByName(name);
    Widget* w = o ? o->getComponent<Widget>() : nullptr;
    return w ? e.ui().screenRect(*w) : Vec4(0.f);
}
float area(const Vec4& r) { return (r.z - r.x) * (r.w - r.y); }
// The lower part of a button, below its sheen and clear of a one-line label.
Vec4 lowerBand(const Vec4& r) { return {r.x + 6.f, r.y + (r.w - r.y) * 0.82f, r.z - 6.f, r.w - 4.f}; }

// One machine drawn in a window, the other headless.
struct WindowedMachine {
    explicit WindowedMachine(const LinkPorts& ports) : e(linkEngine(ports)), fe(*e) {
        sdl::FrontendOptions fo;
        fo.sound = false;
        std::string why;
        opened = fe.open(fo, why);
        EXPECT_TRUE(opened) << why;
        vk::test::registerWholeGame(*e);
        e->scene().loadSceneNow(kGameSceneIndex);
    }
    bool save(const std::string& path, Picture& p) {
        std::string why;
        if (!fe.readFrame(p.w, p.h, p.px)) return false;
        EXPECT_TRUE(test::writePicture(path, p, why)) << why;
        return p.w == 1280 && p.h == 720;
    }
    std::unique_ptr<Engine> e;
    sdl::Frontend fe;
    bool opened = false;
};

// Where the inner run finds its folder: the link tests' own variable.
constexpr const char* kPictureDirVariable = "VK_LINK_PICTURE_DIR";

std::string pictureDir() {
    const char* d = std::getenv(kPictureDirVariable);
    return d ? d : "";
}

TEST(LinkPicturesUnderDisplay, DISABLED_HostScreenWithAListedDevice) {
    ASSERT_FALSE(pictureDir().empty());
    const LinkPorts ports = LinkPorts::pick();
    WindowedMachine host(ports);
    ASSERT_TRUE(host.opened);
    ASSERT_TRUE(openLinkScreenNow(*host.e, true));
    LinkGame pad(ports);
    ASSERT_TRUE(openLinkScreenNow(pad.engine(), false));
    MenuSceneServer* server = findLinkMenu(*host.e)->server.get();
    ASSERT_TRUE(runUntil({host.e.get(), pad.e.get()}, [&] { return server->rows().size() == 1; }, 15.0));
    host.e->runFrames(3, kDt);
    Picture p;
    ASSERT_TRUE(host.save(pictureDir() + "/link_host.png", p));

    // The row, in its own colour, with its label drawn on it.
    const Vec4 row = rectOf(*host.e, "Connected Device-1");
    ASSERT_GT(area(row), 1000.f);
    EXPECT_GT(p.count(row, {0.2f, 0.3f, 0.45f, 1.f}), area(row) * 0.5f) << "the device's row is not drawn";
    EXPECT_GT(p.light(row), 60) << "the row's label is not drawn";
    // The broadcast status in green, the pads' status and the hint in light text.
    const Vec4 on = rectOf(*host.e, "serverBroadcasting");
    EXPECT_GT(p.count(on, {0.45f, 0.95f, 0.5f, 1.f}, 40), 150) << "no green broadcasting line";
    EXPECT_GT(p.light(rectOf(*host.e, "PadsStatus")), 100);
    // The activity and back buttons in the button colour.
    for (const char* b : {"Activity1", "ShowDevices", "LinkHostBack"}) {
        const Vec4 r = rectOf(*host.e, b);
        EXPECT_GT(p.count(lowerBand(r), {0.2f, 0.25f, 0.35f, 1.f}, 6), area(lowerBand(r)) * 0.6f) << b;
        EXPECT_GT(p.light(r), 80) << b << ": no label";
    }
}

TEST(LinkPicturesUnderDisplay, DISABLED_RemotePadOnItsButtons) {
    ASSERT_FALSE(pictureDir().empty());
    const LinkPorts ports = LinkPorts::pick();
    WindowedMachine pad(ports);
    ASSERT_TRUE(pad.opened);
    ASSERT_TRUE(openLinkScreenNow(*pad.e, false));
    LinkGame host(ports);
    ASSERT_TRUE(openLinkScreenNow(host.engine(), true));
    LinkMenu* hm = host.menu;
    auto* receiver = findLinkMenu(*pad.e)->deviceScreen->getComponentInChildren<MenuSceneClientBroadcastReceiver>(true);
    ASSERT_TRUE(runUntil({host.e.get(), pad.e.get()},
                         [&] { return hm->server->rows().size() == 1 && receiver->socketReady; }, 15.0));
    hm->server->sendActivityNumber(1);
    NetworkServerUI* link = nullptr;
    for (auto* n : findLinkMenu(*pad.e)->deviceScreen->getComponentsInChildren<NetworkServerUI>(true)) link = n;
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(runUntil({host.e.get(), pad.e.get()},
                         [&] { return link->myClient && link->myClient->isConnected() && hm->pads->padCount() == 1; },
                         15.0));
    pad.e->runFrames(3, kDt);
    Picture p;
    ASSERT_TRUE(pad.save(pictureDir() + "/link_pad.png", p));

    // Every pad button drawn in its group's colour with its label; the
    // three groups apart.
    std::set<std::tuple<int, int, int>> colours;
    for (const char* b : {"PadLeft", "PadRight", "PadUp", "PadDown", "PadHighPunch", "PadHighKick", "PadLowPunch",
                          "PadLowKick", "PadPower", "PadBlock", "PadTaunt", "PadSuperCharge"}) {
        const Vec4 r = rectOf(*pad.e, b);
        ASSERT_GT(area(r), 15000.f) << b << " is too small to hit without looking";
        const Color c = pad.e->scene().findByName(b)->getComponent<Button>()->normalColor;
        EXPECT_GT(p.count(lowerBand(r), c, 6), area(lowerBand(r)) * 0.6f) << b;
        EXPECT_GT(p.light(r), 40) << b << ": no label";
        colours.insert({static_cast<int>(c.r * 100), static_cast<int>(c.g * 100), static_cast<int>(c.b * 100)});
    }
    EXPECT_EQ(colours.size(), 3u);
    // The status says connected; nothing of the fight stage behind the pad.
    EXPECT_GT(p.light(rectOf(*pad.e, "PadStatus")), 100);
    EXPECT_GT(p.count({560.f, 560.f, 720.f, 640.f}, {0.05f, 0.06f, 0.1f, 1.f}, 4), 8000)
        << "the pad's own backdrop is not what shows between its buttons";
    EXPECT_FALSE(LinkGame::shown(pad.e->scene().findByName("LostHostBox")));

    // The host leaves the link: the pad says so, with the way back.
    hm->pads->leaveLink();
    ASSERT_TRUE(runUntil({host.e.get(), pad.e.get()},
                         [&] { return LinkGame::shown(pad.e->scene().findByName("LostHostBox")); }, 10.0));
    pad.e->runFrames(3, kDt);
    ASSERT_TRUE(pad.save(pictureDir() + "/link_pad_lost.png", p));
    const Vec4 box = rectOf(*pad.e, "LostHostBox");
    EXPECT_GT(p.count(box, {0.4f, 0.1f, 0.08f, 1.f}, 8), area(box) * 0.4f) << "no lost-host box";
    EXPECT_GT(p.light(rectOf(*pad.e, "LostHostText")), 100);
    const Vec4 again = rectOf(*pad.e, "LookAgainFromPad");
    EXPECT_GT(p.count(lowerBand(again), {0.2f, 0.25f, 0.35f, 1.f}, 6), area(lowerBand(again)) * 0.6f);
    EXPECT_GT(p.light(again), 80);
}

class LinkPictures : public DisplayRunTest {};

TEST_F(LinkPictures, TheHostScreenAndTheRemotePadDrawWhatTheyShow) {
    expectInnerPassed(runInnerUnderDisplay("LinkPicturesUnderDisplay.*", dir, kPictureDirVariable), 2);
    keepPictures(dir, {"link_host.png", "link_pad.png", "link_pad_lost.png"});
}

}  // namespace
}  // namespace vk::test

#endif  // VK_HAVE_FRONTEND
