// Remote controls on real sockets: a device's pad button drives the host's
// fighter 2 exactly as a local button does, a release or a finger sliding
// off lets go, a pad that goes away lets go of everything it held, and the
// host takes nothing but fighter 2's axes with sane values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "fighter/fighter_controller.h"
#include "fighter/fighter_template.h"
#include "common/saved_keys.h"
#include "flow/axis_touch_button.h"
#include "link/link_device_screen.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/network_server_ui.h"
#include "fight_link_fixture.h"
#include "link_fixture.h"
#include "match/fight_scene.h"
#include "match/game_controller.h"
#include "match/stage_template.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/message_net.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk::test {
namespace {

// Frames from a press reaching fighter 2's axes until the buffer holds it,
// and until the high punch's trigger is set.
struct PunchTiming {
    // -1 means not seen; 0 means in the same frame in which the press reached the axis.
    int framesToBuffer = -1;
    int framesToTrigger = -1;
};

// Runs the host frame by frame and counts from the one in which HighPunch2 first reads above zero.
// The caller presses the button beforehand, and stepOthers runs whatever else must advance before
// each host frame. The same count serves local and remote presses, so the two results can be
// compared directly.
PunchTiming timePunch(FightHost& host, const std::function<void()>& stepOthers) {
    PunchTiming t;
    int since = -1;
    // Stops at the first trigger; after 400 frames without one, framesToTrigger stays -1 and the
    // caller's check fails.
    for (int i = 0; i < 400 && t.framesToTrigger < 0; ++i) {
        stepOthers();
        if (since < 0 && host.axis("HighPunch2") > 0.f) since = 0;  // arrives in this frame's network step
        bool trigger = false;
        // The trigger is read at the Update stage inside the frame, so one that is already down
        // again when frame() returns still counts.
        host.e->setFrameObserver([&](FrameStage s) {
            if (s == FrameStage::Update && host.f2().animator && host.f2().animator->getTrigger("HighPunch")) trigger = true;
        });
        host.e->frame(kDt);
        // The observer holds a reference to this pass's `trigger`, so it must be removed before
        // that variable goes out of scope.
        host.e->setFrameObserver({});
        // A local press is already on the axis before the frame and is caught above; a remote one
        // arrives during the frame and is caught here. Both make this frame number 0.
        if (since < 0 && host.axis("HighPunch2") > 0.f) since = 0;
        // Frames spent waiting for the network are left out of the count, so transport delay does
        // not affect the comparison.
        if (since < 0) continue;
        if (t.framesToBuffer < 0 && host.f2().keys.contains("HighPunch2")) t.framesToBuffer = since;
        if (trigger) t.framesToTrigger = since;
        ++since;
    }
    return t;
}

TEST(RemotePad, AHighPunchFromThePadIsBufferedExactlyAsALocalPress) {
    // Local: an on-screen button of the host itself.
    FightHost local(LinkPorts::pick(), false);
    ASSERT_TRUE(local.gc->player2FighterController);
    ASSERT_TRUE(local.f2().isPlayer);
    GameObject* b = local.e->scene().createObject("LocalPunch");
    auto* button = b->addComponent<AxisTouchButton>();
    button->axisName = "HighPunch2";
    local.e->frame(kDt);
    button->onPointerDown();
    // The press is already on the host's own axis and no other engine takes part, so there is
    // nothing to step.
    PunchTiming l = timePunch(local, [] {});
    ASSERT_GE(l.framesToTrigger, 0) << "a local high punch never came out";

    // Remote: the same button on a device's pad.
    const LinkPorts ports = LinkPorts::pick();
    FightHost host(ports);
    Pad pad(ports);
    ASSERT_TRUE(runUntil({host.e.get(), pad.e.get()}, [&] { return pad.connected(); }));
    EXPECT_TRUE(pad.e->log().contains("Connected to server"));
    pad.button("HighPunch2").onPointerDown();
    EXPECT_EQ(pad.e->input().virtualAxis("HighPunch2"), 0.f);  // the press went to the host, not here
    // The pad needs frames of its own to send the press, and the short sleep gives the sockets
    // real time between simulated frames.
    PunchTiming r = timePunch(host, [&] {
        pad.e->frame(kDt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(r.framesToBuffer, 0);  // buffered in the frame the press arrived
    EXPECT_EQ(r.framesToBuffer, l.framesToBuffer);
    // Equal frame counts, not merely a punch in both cases, show that the remote press takes the
    // same path through the buffer.
    EXPECT_EQ(r.framesToTrigger, l.framesToTrigger);
    EXPECT_EQ(host.pads->m_Axis_V2, "HighPunch2");
}

TEST(RemotePad, ReleaseAndSlidingOffLetGoOnTheHost) {
    const LinkPorts ports = LinkPorts::pick();
    FightHost host(ports);
    Pad pad(ports);
    ASSERT_TRUE(runUntil({host.e.get(), pad.e.get()}, [&] { return pad.connected(); }));
    // Steps both engines until the host's axis has exactly this value, or gives false when
    // runUntil gives up. Exact comparison works because the values used, -1, 0 and 1, are exact as
    // floats.
    auto held = [&](const char* a, float v) {
        return runUntil({host.e.get(), pad.e.get()}, [&] { return host.axis(a) == v; });
    };
    pad.button("Horizontal2").onPointerDown();  // the first "Horizontal2" button: left, -1
    EXPECT_TRUE(held("Horizontal2", -1.f));
    pad.button("Horizontal2").onPointerExit();
    EXPECT_TRUE(held("Horizontal2", 0.f));
    // Through the screen itself: a finger on the Block button, then slid off it.
    Ui& ui = pad.e->ui();
    // x and z are the two horizontal edges, y and w the vertical ones, so the middle is their
    // mean: edges at 100 and 300 give 200.
    const Vec4 r = ui.screenRect(*pad.button("Block2").gameObject()->getComponent<Widget>());
    ui.pointerDown(1, {(r.x + r.z) / 2.f, (r.y + r.w) / 2.f});
    EXPECT_TRUE(held("Block2", 1.f));
    // The finger is still down here, so the axis must fall to zero from the move alone, before
    // pointerUp.
    ui.pointerMove(1, {5.f, 5.f});
    EXPECT_TRUE(held("Block2", 0.f));
    ui.pointerUp(1, {5.f, 5.f});
    // A new finger presses and lifts without leaving the button, which covers the ordinary release
    // next to the slide.
    ui.pointerDown(2, {(r.x + r.z) / 2.f, (r.y + r.w) / 2.f});
    EXPECT_TRUE(held("Block2", 1.f));
    ui.pointerUp(2, {(r.x + r.z) / 2.f, (r.y + r.w) / 2.f});
    EXPECT_TRUE(held("Block2", 0.f));
}

TEST(RemotePad, APadThatGoesAwayLetsGoOfWhatOnlyItHeld) {
    const LinkPorts ports = LinkPorts::pick();
    FightHost host(ports);
    // Held by pointer so that each pad, engine included, can be destroyed in the middle of the
    // test.
    auto first = std::make_unique<Pad>(ports);
    auto second = std::make_unique<Pad>(ports);
    ASSERT_TRUE(runUntil({host.e.get(), first->e.get(), second->e.get()},
                         [&] { return first->connected() && second->connected(); }));
    first->button("HighPunch2").onPointerDown();
    first->button("Taunt2").onPointerDown();
    second->button("HighPunch2").onPointerDown();
    // Taunt2 is pressed by the first pad only, and after its HighPunch2, so seeing it shows that
    // the first pad's presses have arrived.
    ASSERT_TRUE(runUntil({host.e.get(), first->e.get(), second->e.get()},
                         [&] { return host.axis("Taunt2") == 1.f && host.pads->padCount() == 2; }));
    ASSERT_EQ(host.axis("HighPunch2"), 1.f);

    first.reset();  // gone mid-press
    ASSERT_TRUE(runUntil({host.e.get(), second->e.get()}, [&] { return host.axis("Taunt2") == 0.f; }));
    EXPECT_EQ(host.axis("HighPunch2"), 1.f);  // the other pad still holds it
    EXPECT_TRUE(host.e->log().contains("Released Taunt2 of a pad that went away"));

    // With the last holder gone nothing keeps the punch down, so now the axis must return to zero.
    second.reset();
    EXPECT_TRUE(runUntil({host.e.get()}, [&] { return host.axis("HighPunch2") == 0.f; }));
}

TEST(RemotePad, TheHostTakesOnlyFighter2sAxesWithValuesInRange) {
    const LinkPorts ports = LinkPorts::pick();
    FightHost host(ports);
    auto& in = host.e->input();
    // A bare client without a pad's screen, so the test chooses the bytes itself. It runs on the
    // host's network object, which is why stepping the host alone is enough to connect it.
    MessageClient raw(host.e->network());
    std::string error;
    ASSERT_TRUE(raw.connect("127.0.0.1", ports.pad, error)) << error;
    ASSERT_TRUE(runUntil({host.e.get()}, [&] { return raw.isConnected(); }));

    auto press = [](const std::string& axis, float v) { return MyAxisData{v, axis}.encode(); };
    // A valid press that is never sent as it stands; the damaged payloads below are cut from it or
    // added to it, so LowKick2 must stay at zero.
    const std::string good = press("LowKick2", 1.f);
    // `what` only names the case in a failure message; `payload` is sent exactly as it stands.
    const struct {
        const char* what;
        std::string payload;
    } refused[] = {
        {"fighter 1's axis", press("HighPunch", 1.f)},
        {"a menu axis", press("Submit", 1.f)},
        {"too large", press("Horizontal2", 2.f)},
        {"too small", press("Horizontal2", -1.5f)},
        {"not a number", press("Horizontal2", std::numeric_limits<float>::quiet_NaN())},
        {"infinite", press("Horizontal2", std::numeric_limits<float>::infinity())},
        {"empty axis", press("", 1.f)},
        {"long axis", press(std::string(65, 'A'), 1.f)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "x"},
        {"no text", good.substr(0, 4)},
        {"nothing", ""},
    };
    for (const auto& r : refused) ASSERT_TRUE(raw.send(MyMsgType::ID, r.payload, error)) << r.what << ": " << error;
    // The layer's own notices cannot be sent by a peer.
    ASSERT_TRUE(raw.send(MsgType::Disconnect, "", error));
    // A valid press sent last, as a marker. Once Power2 reads 1, the messages sent before it on
    // this connection have been handled, and the zeros checked below are not just early. It also
    // shows that the refusals did not cost the client its connection.
    ASSERT_TRUE(raw.send(MyMsgType::ID, press("Power2", 1.f), error));
    ASSERT_TRUE(runUntil({host.e.get()}, [&] { return in.virtualAxis("Power2") == 1.f; }));

    for (const char* a : {"HighPunch", "Submit", "Horizontal2", "LowKick2"}) EXPECT_EQ(in.virtualAxis(a), 0.f) << a;
    // The refused name must not even be registered as an axis, or a peer could make the input's
    // table grow with names of its own.
    EXPECT_FALSE(in.virtualAxisExists(std::string(65, 'A')));
    EXPECT_EQ(host.pads->padCount(), 1);  // the forged disconnect did nothing
    // Twelve payloads are refused but at most two lines may report it, so a peer cannot fill the
    // log by repeating itself.
    const int said = countLines(*host.e, "Remote press dropped");
    EXPECT_GE(said, 1);
    EXPECT_LE(said, 2);
}

TEST(RemotePad, GarbageOnThePadPortChangesNothing) {
    const LinkPorts ports = LinkPorts::pick();
    FightHost host(ports);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 199 bytes, so empty datagrams are covered too.
        std::string junk(rng() % 200, '\0');
        for (char& c : junk) c = static_cast<char>(rng());
        sendDatagram(ports.pad, junk);
    }
    runFor({host.e.get()}, 0.3);
    EXPECT_EQ(host.pads->padCount(), 0);
    // A real pad must still connect and press after the noise, which shows that the port is still
    // being served and not merely quiet.
    Pad pad(ports);
    ASSERT_TRUE(runUntil({host.e.get(), pad.e.get()}, [&] { return pad.connected(); }));
    pad.button("LowPunch2").onPointerDown();
    EXPECT_TRUE(runUntil({host.e.get(), pad.e.get()}, [&] { return host.axis("LowPunch2") == 1.f; }));
}

TEST(RemotePad, APressWithNoHostIsDroppedWithOneLine) {
    const LinkPorts ports = LinkPorts::pick();
    Pad pad(ports);  // nobody listens
    // Twenty presses without a frame between them and no host to take them: they must be dropped
    // and share a single log line.
    for (int i = 0; i < 20; ++i) pad.button("HighKick2").onPointerDown();
    pad.e->frame(kDt);
    EXPECT_EQ(countLines(*pad.e, "Press not sent"), 1);
}

}  // namespace
}  // namespace vk::test
