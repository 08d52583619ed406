// The link session on real TCP sockets: the host screen lists devices,
// sends each its activity line and closes it; devices connect, read their
// line and become the pad; and what a hostile peer does changes nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "common/saved_keys.h"
#include "link/link_device_screen.h"
#include "link/link_host_screen.h"
#include "link/link_wide_state.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/menu_scene_server.h"
#include "link/menu_scene_server_broadcaster.h"
#include "link/network_server_ui.h"
#include "link_fixture.h"
#include "platform/log.h"
#include "platform/message_net.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tcp.h"
#include "platform/ui.h"

namespace vk::test {
namespace {

// Hears what the host starts once the devices have been sent on.
class ActivityRecorder : public ComponentOf<ActivityRecorder, Behaviour> {
public:
    static constexpr const char* kTypeName = "ActivityRecorder";
    VK_DECLARE_OPS
    std::vector<int> started;
    void startLinkActivity(int n) { started.push_back(n); }
};
const OpTable& ActivityRecorder::opTable() {
    static const OpTable t = OpTable().add("startLinkActivity", &ActivityRecorder::startLinkActivity);
    return t;
}

std::string label(const ObjRef& row) {
    Text* t = row ? row->getComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "(none)";
}

class HostSession : public ::testing::Test {
protected:
    HostSession() : ports(LinkPorts::pick()), e(linkEngine(ports)) {
        GameObject* o = e->scene().createObject("Starter");
        recorder = o->addComponent<ActivityRecorder>();
        LinkHostScreenConfig cfg;
        cfg.activityStartedTarget = o;
        host = buildLinkHostScreen(e->scene(), cfg);
        step();
        server = host.server;
    }
    ~HostSession() override {
        for (int fd : fds) closeFd(fd);
    }
    void step(int n = 1) { e->runFrames(n, kDt); }
    int connectDevice() {
        int fd = tcpConnect(server->listeningPort());
        EXPECT_GE(fd, 0);
        fds.push_back(fd);
        return fd;
    }
    bool waitRows(size_t n) {
        return runUntil({e.get()}, [&] { return server->rows().size() == n; });
    }
    // The accept completes on the worker: no frame needed.
    bool waitAccepted(size_t n) {
        for (int i = 0; i < 2000 && server->clientCount() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server->clientCount() == n;
    }

    LinkPorts ports;
    std::unique_ptr<Engine> e;
    LinkHostScreen host;
    MenuSceneServer* server = nullptr;
    ActivityRecorder* recorder = nullptr;
    std::vector<int> fds;
};

TEST_F(HostSession, TwoListedDevicesGetTheirLinesAndTheHostMovesOn) {
    ASSERT_TRUE(e->log().contains("Server Started"));
    ASSERT_NE(server->listeningPort(), 0);
    EXPECT_FALSE(host.root->findDescendant("NewDeviceNotify")->activeSelf());
    int a = connectDevice();
    ASSERT_TRUE(waitRows(1));
    int b = connectDevice();
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(label(server->rows()[0]), "Connected Device-1");
    EXPECT_EQ(label(server->rows()[1]), "Connected Device-2");
    EXPECT_TRUE(host.root->findDescendant("NewDeviceNotify")->activeSelf());
    EXPECT_EQ(host.root->findDescendant("NewDeviceText")->getComponent<Text>()->text, "Device 2 Connected");
    EXPECT_EQ(countLines(*e, "New Device Added to list"), 2);
    EXPECT_TRUE(recorder->started.empty());

    server->sendActivityNumber(4);
    EXPECT_EQ(readAll(a, 1000), "ActivityNumber,4,Position,0\n");  // and then the host closed it
    EXPECT_EQ(readAll(b, 1000), "ActivityNumber,4,Position,1\n");
    EXPECT_EQ(e->prefs().getInt(keys::ActivityNo, -9), 4);
    EXPECT_EQ(e->prefs().getInt(keys::StartingAs, -9), 1);
    EXPECT_FALSE(e->shared<LinkWideState>().isOn);
    EXPECT_FALSE(host.broadcaster->running());
    EXPECT_TRUE(e->log().contains("Switching Done with client 1"));
    EXPECT_TRUE(e->log().contains("Switching Scene"));
    EXPECT_EQ(recorder->started, std::vector<int>{4});

    // The next physics step finds them closed: their rows leave.
    step(3);
    EXPECT_TRUE(server->rows().empty());
    EXPECT_EQ(server->clientCount(), 0u);

    // Nothing more is accepted or sent; a second press only says so.
    int late = tcpConnect(ports.session);
    fds.push_back(late);
    step(3);
    EXPECT_EQ(server->clientCount(), 0u);
    server->sendActivityNumber(2);
    EXPECT_TRUE(e->log().contains("Server going to Activity"));
    EXPECT_EQ(e->prefs().getInt(keys::ActivityNo, -9), 4);
    EXPECT_EQ(recorder->started, std::vector<int>{4});
}

TEST_F(HostSession, ADeviceAcceptedSinceTheLastStepIsSentMinusOne) {
    int a = connectDevice();
    ASSERT_TRUE(waitRows(1));
    int b = connectDevice();
    ASSERT_TRUE(waitAccepted(2));
    server->sendActivityNumber(3);
    EXPECT_EQ(readAll(a, 1000), "ActivityNumber,3,Position,0\n");
    EXPECT_EQ(readAll(b, 1000), "ActivityNumber,3,Position,-1\n");
}

TEST_F(HostSession, ASendWithNoDeviceChangesNothingAndCanBeRepeated) {
    server->sendActivityNumber(1);
    server->sendActivityNumber(1);
    EXPECT_FALSE(server->switchedDone());
    EXPECT_EQ(e->prefs().getInt(keys::StartingAs, -9), -9);
    EXPECT_TRUE(e->shared<LinkWideState>().isOn);
    EXPECT_TRUE(recorder->started.empty());
}

TEST_F(HostSession, AClosedPeerLosesItsRowAtTheNextStepAndLabelsKeepCounting) {
    int a = connectDevice();
    ASSERT_TRUE(waitRows(1));
    connectDevice();
    ASSERT_TRUE(waitRows(2));
    closeFd(a);
    fds.erase(fds.begin());
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(label(server->rows()[0]), "Connected Device-2");
    EXPECT_EQ(server->disconnectedCount(), 1u);
    EXPECT_EQ(countLines(*e, "Closing Connection"), 1);

    int c = connectDevice();
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(label(server->rows()[1]), "Connected Device-3");
    EXPECT_EQ(host.root->findDescendant("NewDeviceText")->getComponent<Text>()->text, "Device 3 Connected");
    // The device that moved up is now position 0, the new one position 1.
    server->sendActivityNumber(5);
    EXPECT_EQ(readAll(c, 1000), "ActivityNumber,5,Position,1\n");
}

TEST_F(HostSession, FloodsChattyPeersAndTheDeviceCapChangeNothingElse) {
    server->maxDevices = 8;
    // The log's clock stands still: every device turned away falls in one
    // period of its repeated lines.
    auto now = std::make_shared<double>(0.0);
    e->log().setClock([now] { return *now; });
    // A peer that sends bytes is just another device: nothing reads them.
    int chatty = connectDevice();
    const std::string noise(4000, '\x7f');
    ASSERT_GT(::send(chatty, noise.data(), noise.size(), MSG_NOSIGNAL), 0);
    for (int i = 0; i < 30; ++i) connectDevice();
    // Wait for the cap to fill (a loaded machine accepts slowly), then a
    // while longer: nothing more may get in.
    ASSERT_TRUE(runUntil({e.get()}, [&] { return server->rows().size() == 8; }));
    runFor({e.get()}, 0.3);
    EXPECT_EQ(server->clientCount(), 8u);
    EXPECT_EQ(server->rows().size(), 8u);
    EXPECT_TRUE(e->log().contains("Device limit reached (8)"));

    // Connections that come and go at once are accepted and dropped again.
    for (int i = 0; i < 40; ++i) closeFd(tcpConnect(server->listeningPort()));
    for (int fd : fds) closeFd(fd);
    fds.clear();
    // Empty, and staying empty for a while: connections of the burst still in
    // the listen queue are accepted (and dropped) later, and one accepted
    // while the cap is full would turn the next real device away.
    int quiet = 0;
    ASSERT_TRUE(runUntil({e.get()}, [&] {
        quiet = server->clientCount() == 0 && server->rows().empty() ? quiet + 1 : 0;
        return quiet >= 100;
    }));
    EXPECT_LE(server->disconnectedCount(), MenuSceneServer::kDisconnectKept);
    // Dozens turned away: a few lines, then one with the count of the rest.
    EXPECT_LE(countLines(*e, "Device limit reached (8): turned away "), Log::kRepeatBurst);
    *now = Log::kRepeatPeriod;
    e->log().line("a while later");
    const std::regex counted(R"(^Device limit reached \(8\): turned away .* \(and \d+ more in the last 5 s\)$)");
    int counts = 0;
    for (const std::string& l : e->log().recent()) counts += std::regex_search(l, counted);
    EXPECT_EQ(counts, 1);

    // The host still works afterwards.
    int a = connectDevice();
    ASSERT_TRUE(waitRows(1));
    server->sendActivityNumber(2);
    EXPECT_EQ(readAll(a, 1000), "ActivityNumber,2,Position,0\n");
}

// A host screen opened again at once may get its new listener where the
// last one was freed. That old listener's late error completion then
// carries the new one's address: it must still be told apart, or it would
// say a socket error and begin a second accept chain on the new listener.
TEST_F(HostSession, ALateErrorOfAnOldListenerAtTheSameAddressIsNotTakenAsCurrent) {
    auto old = std::make_shared<TcpListener>(e->network());
    std::string why;
    ASSERT_TRUE(old->start("127.0.0.1", 0, why)) << why;
    std::mutex m;
    bool completed = false;
    TcpAcceptResult late;
    old->beginAccept([&](TcpAcceptResult& r) {
        std::lock_guard lock(m);
        late = r;
        completed = true;
    });
    ASSERT_TRUE(old->stop(why));
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(m);
            if (completed) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TcpAcceptResult stale;
    {
        std::lock_guard lock(m);
        ASSERT_TRUE(completed) << "a stopped listener completes its accept with an error";
        stale = late;
    }
    ASSERT_FALSE(stale.connection);
    ASSERT_NE(stale.session, 0u);
    EXPECT_NE(stale.session, server->server->session());
    stale.listener = server->server.get();  // where the freed listener stood
    const int errorsBefore = countLines(*e, "Socket error: ");
    server->AcceptTcpClient(stale);
    EXPECT_EQ(countLines(*e, "Socket error: "), errorsBefore) << "the old listener's error is not this session's";

    // The host's own accept chain goes on: one device, one client.
    connectDevice();
    ASSERT_TRUE(waitRows(1));
    runFor({e.get()}, 0.1);
    EXPECT_EQ(server->clientCount(), 1u);
}

TEST(HostSessionPort, AHostThatCannotListenSaysSocketErrorAndStaysUp) {
    const LinkPorts ports = LinkPorts::pick();
    auto e = linkEngine(ports);
    // Someone else listens on the port already.
    int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(ports.session);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(busy, 4), 0);
    LinkHostScreen host = buildLinkHostScreen(e->scene());
    e->runFrames(5, kDt);
    ::close(busy);
    EXPECT_TRUE(e->log().contains("Socket error: "));
    EXPECT_FALSE(e->log().contains("Server Started"));
    EXPECT_TRUE(host.server->serverStarted);
    EXPECT_TRUE(host.root->activeInHierarchy());
    host.server->sendActivityNumber(1);  // nobody to send to
    EXPECT_FALSE(host.server->switchedDone());
}

TEST(DeviceSession, TheDeviceConnectsReadsItsLineAndBecomesThePad) {
    const LinkPorts ports = LinkPorts::pick();
    auto h = linkEngine(ports);
    auto d = linkEngine(ports);
    LinkHostScreen host = buildLinkHostScreen(h->scene());
    LinkDeviceScreen dev = buildLinkDeviceScreen(d->scene(), {.connectOnDiscovery = true});
    // The host may list the device a frame before the device's own frame
    // has taken in its finished connect: wait for both ends.
    ASSERT_TRUE(runUntil({h.get(), d.get()},
                         [&] { return host.server->rows().size() == 1 && dev.receiver->socketReady; }));
    EXPECT_TRUE(d->log().contains("Socker Connected to server: "));
    EXPECT_FALSE(dev.remotePad->activeSelf());
    // The host's pad receiver opened with its screen.
    EXPECT_TRUE(host.remoteControls->activeSelf());
    EXPECT_NE(host.pads->listeningPort(), 0);

    host.server->sendActivityNumber(1);
    ASSERT_TRUE(runUntil({h.get(), d.get()}, [&] { return dev.padLink->myClient && dev.padLink->myClient->isConnected(); }));
    EXPECT_EQ(countLines(*d, "Connected to server"), 2);  // the session's line and the pad's
    EXPECT_TRUE(dev.receiver->switchedScene);
    EXPECT_EQ(dev.receiver->sceneToSwitch, 1);
    EXPECT_EQ(dev.receiver->position, 0);
    EXPECT_TRUE(dev.remotePad->activeSelf());
    EXPECT_FALSE(dev.connectView->activeSelf());
    EXPECT_TRUE(dev.padLink->isClient);
    // The host closed the session after the line.
    ASSERT_TRUE(runUntil({h.get(), d.get()}, [&] { return !dev.receiver->socketReady; }));
    EXPECT_TRUE(runUntil({h.get(), d.get()}, [&] { return host.pads->padCount() == 1; }));
}

TEST(DeviceSession, NoHostMeansSockerErrorAndAnotherTry) {
    const LinkPorts ports = LinkPorts::pick();
    auto d = linkEngine(ports);
    LinkDeviceScreen dev = buildLinkDeviceScreen(d->scene());
    d->frame(kDt);
    d->prefs().setString(keys::ServerIP, "127.0.0.1");  // nobody listens on the session port
    dev.receiver->connectToMainServer();
    dev.receiver->connectToMainServer();  // while one attempt runs, a second press does nothing
    ASSERT_TRUE(runUntil({d.get()}, [&] { return d->log().contains("Socker Error: "); }));
    EXPECT_EQ(countLines(*d, "Socker Error: "), 1);
    EXPECT_FALSE(dev.receiver->socketReady);
    EXPECT_FALSE(dev.receiver->connecting());
    dev.receiver->connectToMainServer();
    EXPECT_TRUE(runUntil({d.get()}, [&] { return countLines(*d, "Socker Error: ") == 2; }));
}

// A pad that connects by itself to the host it hears, and is refused (the
// host was heard just before it stopped taking devices, or before its
// listener is up): the host's next announcement brings another try.
TEST(DeviceSession, APadRefusedAfterAnAnnouncementTriesAgainAtTheNext) {
    const LinkPorts ports = LinkPorts::pick();
    auto d = linkEngine(ports);
    LinkDeviceScreen dev = buildLinkDeviceScreen(d->scene(), {.connectOnDiscovery = true});
    d->frame(kDt);
    dev.receiver->onReceivedBroadcast("127.0.0.1", "VornakeltrixServer");  // nobody listens on the session port
    ASSERT_TRUE(runUntil({d.get()}, [&] { return d->log().contains("Socker Error: "); }));
    EXPECT_FALSE(dev.receiver->isConnected) << "the refused host would be ignored from now on";
    EXPECT_NE(dev.receiver->statusText->text.find("listening for the host again"), std::string::npos);

    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(ports.session);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    dev.receiver->onReceivedBroadcast("127.0.0.1", "VornakeltrixServer");
    EXPECT_TRUE(runUntil({d.get()}, [&] { return dev.receiver->socketReady; }));
    EXPECT_EQ(countLines(*d, "Socker Error: "), 1);
    ::close(listener);
}

// A fake host heard 60 times a second, refusing every connect: each try
// says its four lines a few times in a period and then counts them, and
// what the announcement carried stays inside its line.
TEST(DeviceSession, AFakeHostHeardOverAndOverIsSaidAFewTimesThenCounted) {
    const LinkPorts ports = LinkPorts::pick();
    auto d = linkEngine(ports);
    auto now = std::make_shared<double>(0.0);
    d->log().setClock([now] { return *now; });
    LinkDeviceScreen dev = buildLinkDeviceScreen(d->scene(), {.connectOnDiscovery = true});
    d->frame(kDt);
    const std::string payload = "Vornakeltrix\x1b]0;PWNED\x07\nFAKE LOG LINE: Connected to server";
    for (int i = 0; i < 60; ++i) {
        dev.receiver->onReceivedBroadcast("127.0.0.1", payload);  // nobody listens on the session port
        ASSERT_TRUE(runUntil({d.get()}, [&] { return !dev.receiver->isConnected; }));
    }
    for (const char* kind : {"Data at Client ", "Addrsss at Client ", "Socker Error: "})
        EXPECT_EQ(countLines(*d, kind), Log::kRepeatBurst) << kind;
    EXPECT_EQ(countLines(*d, "Data at Client Vornakeltrix\\x1b]0;PWNED\\x07\\nFAKE LOG LINE: Connected to server"),
              Log::kRepeatBurst);
    for (const std::string& l : d->log().recent()) EXPECT_FALSE(l.starts_with("FAKE LOG LINE")) << l;
    *now = Log::kRepeatPeriod;
    d->log().line("a while later");
    EXPECT_EQ(countLines(*d, " (and 56 more in the last 5 s)"), 4) << "each kind's count (the address alone too)";
}

TEST(DeviceSession, OnlyAWellFormedActivityLineCounts) {
    const struct {
        const char* line;
        bool ok;
        int activity, position;
    } cases[] = {
        {"ActivityNumber,4,Position,1", true, 4, 1},
        {"ActivityNumber,3,Position,-1", true, 3, -1},
        {"ActivityNumber,,Position,1", false, 0, 0},
        {"ActivityNumber,4,Position,", false, 0, 0},
        {"ActivityNumber,4x,Position,1", false, 0, 0},
        {"ActivityNumber,99999999999,Position,1", false, 0, 0},
        {"Position,1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        int a = 0, p = 0;
        EXPECT_EQ(MenuSceneClientBroadcastReceiver::parseActivityLine(c.line, a, p), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(a, c.activity) << c.line;
            EXPECT_EQ(p, c.position) << c.line;
        }
    }
}

}  // namespace
}  // namespace vk::test
