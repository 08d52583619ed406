// Discovery: the announcement's framing, a real broadcast on loopback from
// the host screen to the device screen, the device's handling of what it
// hears, and garbage on the discovery port.
#include <gtest/gtest.h>

#include <random>

#include "flow/saved_keys.h"
#include "link/link_device_screen.h"
#include "link/link_host_screen.h"
#include "link/link_wide_state.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/menu_scene_server_broadcaster.h"
#include "link_fixture.h"
#include "platform/discovery.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk::test {
namespace {

using Verdict = NetworkDiscovery::Verdict;

std::string announcement(std::string_view payload, int key = 2222, int version = 1, int sub = 1) {
    std::string out, error;
    EXPECT_TRUE(NetworkDiscovery::encodeDatagram(key, version, sub, payload, out, error)) << error;
    return out;
}

TEST(DiscoveryFraming, PayloadsSurviveTheRoundTripInUtf16) {
    for (std::string text : {std::string("VornakeltrixServer"), std::string(""), std::string("Caf\xc3\xa9 \xf0\x9f\x8e\xae host")}) {
        std::string back;
        std::string d = announcement(text);
        EXPECT_EQ(NetworkDiscovery::decodeDatagram(d, 2222, 1, 1, back), Verdict::Ok);
        EXPECT_EQ(back, text);
    }
    // "VornakeltrixServer" is 18 UTF-16 units: 36 payload bytes, counted in the header.
    std::string d = announcement("VornakeltrixServer");
    EXPECT_EQ(static_cast<unsigned char>(d[10]) | (static_cast<unsigned char>(d[11]) << 8), 36);
    EXPECT_EQ(d[12], 'V');
    EXPECT_EQ(d[13], '\0');
}

TEST(DiscoveryFraming, PayloadsOf1024CharactersOrBrokenUtf8AreNotSent) {
    std::string out, error;
    EXPECT_TRUE(NetworkDiscovery::encodeDatagram(2222, 1, 1, std::string(1023, 'x'), out, error));
    EXPECT_FALSE(NetworkDiscovery::encodeDatagram(2222, 1, 1, std::string(1024, 'x'), out, error));
    EXPECT_FALSE(NetworkDiscovery::encodeDatagram(2222, 1, 1, "\xff\xfe", out, error));
    // No UTF-16 spelling: a surrogate half written as UTF-8, and a second
    // spelling of "/" that a peer would read as something else.
    EXPECT_FALSE(NetworkDiscovery::encodeDatagram(2222, 1, 1, "Host \xed\xa0\x80", out, error));
    EXPECT_FALSE(NetworkDiscovery::encodeDatagram(2222, 1, 1, "a\xc0\xaf" "b", out, error));
}

TEST(DiscoveryFraming, MalformedAndForeignDatagramsAreRefused) {
    const std::string good = announcement("VornakeltrixServer");
    std::string oddLength = good;
    oddLength.pop_back();
    oddLength[10] = static_cast<char>(oddLength.size() - 12);  // a count that matches, but odd
    std::string badCount = good;
    badCount[10] = 2;
    std::string badMagic = good;
    badMagic[0] = 'X';
    const struct {
        const char* what;
        std::string bytes;
        Verdict verdict;
    } cases[] = {
        {"empty", "", Verdict::TooShort},
        {"truncated header", good.substr(0, 11), Verdict::TooShort},
        {"truncated payload", good.substr(0, 20), Verdict::BadLength},
        {"oversize", good + std::string(2100, 'a'), Verdict::TooLong},
        {"another magic", badMagic, Verdict::BadMagic},
        {"another key", announcement("VornakeltrixServer", 2223), Verdict::Foreign},
        {"another version", announcement("VornakeltrixServer", 2222, 2), Verdict::Foreign},
        {"another sub-version", announcement("VornakeltrixServer", 2222, 1, 0), Verdict::Foreign},
        {"count does not match", badCount, Verdict::BadLength},
        {"odd UTF-16 length", oddLength, Verdict::OddLength},
    };
    for (const auto& c : cases) {
        std::string payload;
        EXPECT_EQ(NetworkDiscovery::decodeDatagram(c.bytes, 2222, 1, 1, payload), c.verdict) << c.what;
    }
}

// The device screen on its own, fed announcements by hand.
class DeviceHears : public ::testing::Test {
protected:
    DeviceHears() : ports(LinkPorts::pick()), e(linkEngine(ports)) {
        dev = buildLinkDeviceScreen(e->scene());
        e->frame(kDt);
    }
    bool controlsShown() const { return dev.controls->activeSelf(); }
    bool waitingShown() const { return dev.waiting->activeSelf(); }
    std::string serverIp() { return e->prefs().getString(keys::ServerIP, "unset"); }

    LinkPorts ports;
    std::unique_ptr<Engine> e;
    LinkDeviceScreen dev;
};

TEST_F(DeviceHears, TheFirstAnnouncementDecidesUntilEnabledAgain) {
    auto* r = dev.receiver;
    ASSERT_TRUE(r->clientStarted);
    ASSERT_TRUE(e->log().contains("Started Listening"));
    EXPECT_TRUE(waitingShown());
    EXPECT_FALSE(controlsShown());

    // An IPv4-mapped sender address gives its dotted part. (Only a text
    // handed to the handler: nothing is sent to it.)
    const std::string mapped = "::ffff:192.0.2.7";
    const std::string dotted = mapped.substr(mapped.rfind(':') + 1);
    r->onReceivedBroadcast(mapped, "VornakeltrixServer");
    EXPECT_EQ(serverIp(), dotted);
    EXPECT_TRUE(r->isConnected);
    EXPECT_TRUE(controlsShown());
    EXPECT_FALSE(waitingShown());
    EXPECT_TRUE(e->log().contains("Addrsss at Client ::ffff:192.0.2.7"));

    // A second host, or the same one again, changes nothing.
    r->onReceivedBroadcast("192.0.2.9", "VornakeltrixServer");
    r->onReceivedBroadcast(mapped, "VornakeltrixServer");
    EXPECT_EQ(serverIp(), dotted);
    EXPECT_EQ(countLines(*e, "Data at Client"), 1);

    // Enabled again, it listens afresh.
    r->setEnabled(false);
    r->setEnabled(true);
    EXPECT_FALSE(r->isConnected);
    r->onReceivedBroadcast("192.0.2.9", "VornakeltrixServer");
    EXPECT_EQ(serverIp(), "192.0.2.9");
}

TEST_F(DeviceHears, APayloadWithoutTheGamesNameStoresNothingAndStillCounts) {
    auto* r = dev.receiver;
    r->onReceivedBroadcast("192.0.2.7", "SomeOtherGameServer");
    EXPECT_EQ(serverIp(), "unset");
    EXPECT_TRUE(waitingShown());
    EXPECT_FALSE(controlsShown());
    EXPECT_TRUE(r->isConnected);
    // ... so the real host that follows is ignored until enabled again.
    r->onReceivedBroadcast("192.0.2.8", "VornakeltrixServer");
    EXPECT_EQ(serverIp(), "unset");
    EXPECT_TRUE(waitingShown());
}

TEST_F(DeviceHears, ASenderWithoutADottedAddressKeepsTheOldOneButShowsTheControls) {
    e->prefs().setString(keys::ServerIP, "198.51.100.3");
    dev.receiver->onReceivedBroadcast("fe80::1", "VornakeltrixServer");
    EXPECT_EQ(serverIp(), "198.51.100.3");
    EXPECT_TRUE(controlsShown());
}

TEST(DiscoveryOnLoopback, TheHostScreenIsFoundByTheDeviceScreen) {
    const LinkPorts ports = LinkPorts::pick();
    auto host = linkEngine(ports);
    auto device = linkEngine(ports);
    LinkHostScreen h = buildLinkHostScreen(host->scene());
    LinkDeviceScreen d = buildLinkDeviceScreen(device->scene());
    host->frame(kDt);
    ASSERT_TRUE(host->log().contains("Broadcasting"));
    EXPECT_TRUE(host->shared<LinkWideState>().isOn);
    EXPECT_TRUE(host->scene().findByName("serverBroadcasting"));
    EXPECT_FALSE(host->scene().findByName("serverNotBroadcasting"));

    ASSERT_TRUE(runUntil({host.get(), device.get()}, [&] { return d.receiver->isConnected; }));
    EXPECT_EQ(device->prefs().getString(keys::ServerIP, "unset"), "127.0.0.1");
    EXPECT_TRUE(device->log().contains("Data at Client VornakeltrixServer"));
    EXPECT_TRUE(d.controls->activeSelf());
    EXPECT_FALSE(d.waiting->activeSelf());

    // The next announcement a second later is heard and changes nothing.
    runFor({host.get(), device.get()}, 1.3);
    EXPECT_EQ(countLines(*device, "Data at Client"), 1);

    // Stopped, the host is no longer heard.
    h.broadcaster->stopServer();
    EXPECT_FALSE(host->shared<LinkWideState>().isOn);
    runFor({host.get(), device.get()}, 0.2);  // a send already under way when it stopped lands first
    d.receiver->setEnabled(false);
    d.receiver->setEnabled(true);
    runFor({host.get(), device.get()}, 1.3);
    EXPECT_FALSE(d.receiver->isConnected);
}

TEST(DiscoveryOnLoopback, AHostWithABadBroadcastAddressSaysItIsNotBroadcasting) {
    auto host = linkEngine(LinkPorts::pick());
    host->network().settings().broadcastAddress = "not-an-address";
    LinkHostScreen h = buildLinkHostScreen(host->scene());
    host->frame(kDt);
    EXPECT_TRUE(host->log().contains("Not Broadcasting"));
    EXPECT_FALSE(host->shared<LinkWideState>().isOn);
    GameObject* off = host->scene().findByName("serverNotBroadcasting");
    ASSERT_TRUE(off);
    EXPECT_FALSE(host->scene().findByName("serverBroadcasting"));
    EXPECT_FALSE(h.broadcaster->running());
    // The status says why.
    EXPECT_NE(off->getComponent<Text>()->text.find("\"not-an-address\" is not a broadcast address"), std::string::npos)
        << off->getComponent<Text>()->text;
}

TEST(DiscoveryOnLoopback, GarbageOnThePortIsDroppedQuietlyAndNeverTakenForAHost) {
    const LinkPorts ports = LinkPorts::pick();
    auto device = linkEngine(ports);
    LinkDeviceScreen d = buildLinkDeviceScreen(device->scene());
    device->frame(kDt);
    ASSERT_TRUE(d.receiver->running());
    const uint16_t port = d.receiver->localPort();
    ASSERT_EQ(port, ports.discovery);

    std::mt19937 rng(7);
    const std::string good = announcement("VornakeltrixServer");
    for (int i = 0; i < 200; ++i) {
        std::string junk;
        switch (i % 5) {
            case 0: junk.resize(rng() % 64); for (char& c : junk) c = static_cast<char>(rng()); break;
            case 1: junk = good.substr(0, rng() % good.size()); break;             // truncated
            case 2: junk = announcement("VornakeltrixServer", 4444); break;          // another game's key
            case 3: junk = good + std::string(3000, 'x'); break;                     // oversize
            case 4: junk = good; junk[10] = 35; junk.pop_back(); break;              // odd length
        }
        sendDatagram(port, junk);
    }
    runFor({device.get()}, 0.3);
    EXPECT_FALSE(d.receiver->isConnected);
    EXPECT_TRUE(d.waiting->activeSelf());
    const int said = countLines(*device, "Discovery: dropped a datagram");
    EXPECT_GE(said, 1);
    EXPECT_LE(said, 2);  // one line now and then, not one per datagram

    // A real announcement after all that is still taken.
    sendDatagram(port, good, "127.255.255.255");
    ASSERT_TRUE(runUntil({device.get()}, [&] { return d.receiver->isConnected; }));
    EXPECT_EQ(device->prefs().getString(keys::ServerIP, "unset"), "127.0.0.1");
}

}  // namespace
}  // namespace vk::test
