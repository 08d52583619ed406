// The session's agreement before a fight (hello, choices, seed, rematch,
// leave), joins by key exchange, and what it refuses.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/net/netplay_crypto.h"
#include "engine/net/netplay_wire.h"
#include "netplay_fixture.h"

namespace vktest {
namespace {

using namespace vk;

// Both sides must be in the state at the same tick. As a runUntil condition it does not hold for a
// state one side has already left when the other gets there.
bool bothIn(NetplayPair& p, NetplayState s) {
    return p.host.session->state() == s && p.join.session->state() == s;
}

// Keeps order and repeats, so comparing the whole list also catches an event that came twice, came
// late or should not have come at all.
std::vector<NetplayEvent::Kind> kinds(const NetplaySide& s) {
    std::vector<NetplayEvent::Kind> out;
    for (const auto& e : s.events) out.push_back(e.kind);
    return out;
}

// One packet in ten is lost here, so the exact event lists below hold only if lost messages are
// sent again and doubled ones are reported once.
TEST(NetplayLobby, ChoicesReadyAndRematchReachTheOtherSideInOrder) {
    PairOptions o;
    o.conditions.delayMs = 30;
    o.conditions.loss = 0.1;
    NetplayPair p(o);
    // The test calls ready() itself. It has to look at the lobby first, then at one side ready
    // alone, before a fight may start.
    p.host.autoReady = p.join.autoReady = false;
    ASSERT_TRUE(p.runUntil([&] { return bothIn(p, NetplayState::Lobby); }, 3.0));

    EXPECT_TRUE(p.host.session->chooseFighter(3));
    EXPECT_TRUE(p.host.session->chooseStage(2));
    EXPECT_TRUE(p.host.session->setRounds(3));
    // Two choices in a row: the host must report both, as two RemoteFighter events, and end on the
    // later one, 12.
    EXPECT_TRUE(p.join.session->chooseFighter(11));
    EXPECT_TRUE(p.join.session->chooseFighter(12));
    // -1 and 256 are the nearest values outside 0 to 255, the range of a byte. The sender's own
    // session refuses them by returning false.
    for (int bad : {-1, 256}) EXPECT_FALSE(p.host.session->chooseFighter(bad));
    for (int bad : {0, 10}) EXPECT_FALSE(p.host.session->setRounds(bad));
    // Waits for the last choice sent each way. The host's fighter and stage went out before its
    // rounds, so the two checks after this need no wait of their own if order is kept.
    ASSERT_TRUE(p.runUntil([&] { return p.host.session->remoteFighter() == 12 && p.join.session->remoteRounds() == 3; }, 3.0));
    EXPECT_EQ(p.join.session->remoteFighter(), 3);
    EXPECT_EQ(p.join.session->remoteStage(), 2);
    using K = NetplayEvent::Kind;
    EXPECT_EQ(kinds(p.join), (std::vector<K>{K::Connected, K::RemoteFighter, K::RemoteStage, K::RemoteRounds}));
    EXPECT_EQ(kinds(p.host), (std::vector<K>{K::Connected, K::RemoteFighter, K::RemoteFighter}));

    // One side ready is not a fight yet.
    p.host.session->ready();
    ASSERT_TRUE(p.runUntil([&] { return p.join.events.back().kind == K::RemoteReady; }, 3.0));
    // A condition that never holds just lets 0.5 s of link time pass, enough for a fight to start
    // wrongly at 30 ms delay. The false it returns is expected.
    p.runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(p.fighting());

    p.join.session->ready();
    ASSERT_TRUE(p.runUntil([&] { return p.fighting(); }, 3.0));
    // Kept to compare with the rematch, which must draw a new seed although the sessions and their
    // key are the same.
    const uint64_t seed1 = p.host.session->fightSeed();
    EXPECT_EQ(p.join.session->fightSeed(), seed1);
    EXPECT_EQ(p.host.events.back().seed, seed1);
    ASSERT_TRUE(p.fightFor(120));
    EXPECT_EQ(p.checkAgainstTruth(120), "");

    // The fight is over on both sides; one asks for another.
    for (NetplaySide* s : {&p.host, &p.join}) {
        s->session->endFight();
        EXPECT_EQ(s->session->state(), NetplayState::Lobby);
        // The old core must refuse to run more frames once its fight is over. This has to come
        // before the reset, which leaves the pointer empty.
        EXPECT_EQ(s->core->step(NetplayInput{}).action, FrameAction::Ended);
        // fighting() asks for a core on each side, so with these gone it can only turn true again
        // once new ones are made for the next fight.
        s->core.reset();
    }
    // Asking for a rematch only tells the other side. The fight itself still needs ready() from
    // both, as the first one did.
    p.join.session->rematch();
    ASSERT_TRUE(p.runUntil([&] { return p.host.events.back().kind == K::RemoteRematch; }, 3.0));
    p.host.session->ready();
    p.join.session->ready();
    ASSERT_TRUE(p.runUntil([&] { return p.fighting(); }, 3.0));
    EXPECT_EQ(p.host.session->fightNumber(), 2);
    EXPECT_EQ(p.join.session->fightSeed(), p.host.session->fightSeed());
    EXPECT_NE(p.host.session->fightSeed(), seed1);
    ASSERT_TRUE(p.fightFor(120));
    EXPECT_EQ(p.checkAgainstTruth(120), "");
}

// The host gets 1 s to notice, well under the five seconds of silence that end a match, so it must
// learn of it from a packet that got through the 30% loss.
TEST(NetplayLobby, LeavingEndsBothSidesAtOnceEvenOverALossyLink) {
    PairOptions o;
    o.conditions.delayMs = 30;
    o.conditions.loss = 0.3;
    NetplayPair p(o);
    ASSERT_TRUE(p.fightFor(60));
    p.join.session->leave();
    // Checked before any tick: the side that leaves ends at once and does not wait for an answer.
    EXPECT_EQ(p.join.session->endReason(), "you left");
    ASSERT_TRUE(p.runUntil([&] { return p.host.session->state() == NetplayState::Ended; }, 1.0));
    EXPECT_EQ(p.host.session->endReason(), "the other side left");
    EXPECT_EQ(p.host.core->step(NetplayInput{}).action, FrameAction::Ended);
}

// Only the joiner's version and content vary; the host keeps the PairOptions defaults. Each side
// words the difference from where it stands, hence two expected texts.
struct Mismatch {
    const char* name;
    std::string joinVersion;
    std::vector<ContentPart> joinContent;
    std::string hostSays, joinSays;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Mismatch. Without it a failing case would print as raw bytes.
void PrintTo(const Mismatch& m, std::ostream* os) { *os << m.name; }

class NetplayHello : public ::testing::TestWithParam<Mismatch> {};

TEST_P(NetplayHello, ADifferentVersionOrContentIsRefusedNamingTheDifference) {
    const Mismatch& m = GetParam();
    PairOptions o;
    o.conditions.delayMs = 20;
    o.conditions.loss = 0.2;
    o.joinVersion = m.joinVersion;
    o.joinContent = m.joinContent;
    NetplayPair p(o);
    ASSERT_TRUE(p.runUntil([&] { return bothIn(p, NetplayState::Ended); }, 5.0))
        << p.host.session->endReason() << " / " << p.join.session->endReason();
    EXPECT_EQ(p.host.session->endReason(), m.hostSays);
    EXPECT_EQ(p.join.session->endReason(), m.joinSays);
    EXPECT_FALSE(p.fighting());
    // Ended is the only event on either side: no Connected may come before the refusal, or a game
    // would show a lobby that cannot be used.
    for (NetplaySide* s : {&p.host, &p.join}) EXPECT_EQ(kinds(*s), std::vector<NetplayEvent::Kind>{NetplayEvent::Kind::Ended});
}

// Each case changes one thing. With kuro.json at 12 against the host's 11 both sides name the same
// file; zed.json exists only at the joiner, so the host says "only there" and the joiner "only
// here".
INSTANTIATE_TEST_SUITE_P(
    Cases, NetplayHello,
    ::testing::Values(
        Mismatch{"version", "1.1.0", {{"data/fighters/kuro.json", 11}, {"data/stages/dojo.json", 22}},
                 "the other side runs version 1.1.0, this side 1.0.0",
                 "the other side runs version 1.0.0, this side 1.1.0"},
        Mismatch{"changed fighter", "1.0.0", {{"data/fighters/kuro.json", 12}, {"data/stages/dojo.json", 22}},
                 "content differs from the other side's: data/fighters/kuro.json",
                 "content differs from the other side's: data/fighters/kuro.json"},
        Mismatch{"extra fighter",
                 "1.0.0",
                 {{"data/fighters/kuro.json", 11}, {"data/fighters/zed.json", 5}, {"data/stages/dojo.json", 22}},
                 "content differs from the other side's: data/fighters/zed.json (only there)",
                 "content differs from the other side's: data/fighters/zed.json (only here)"}),
    [](const ::testing::TestParamInfo<Mismatch>& i) {
        std::string n = i.param.name;
        // googletest allows only letters, digits and underscores in a case name: "changed fighter"
        // becomes "changed_fighter". Other punctuation in a new case's name would need replacing
        // here too.
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST(NetplayKeys, AJoinByAddressAgreesOnAKeyAndBothSidesShowOneFingerprint) {
    PairOptions o;
    o.conditions.delayMs = 30;
    o.conditions.loss = 0.1;
    // An empty secret makes the joiner ask for a key exchange. The host must be set to take one,
    // or it drops those packets as BadMac, as the next test shows.
    o.joinSecret.clear();
    o.hostTakesKeyExchange = true;  // the host has a code too; this joiner comes without it
    NetplayPair p(o);
    ASSERT_TRUE(p.fightFor(300));
    EXPECT_EQ(p.checkAgainstTruth(300), "");
    const std::string& fp = p.host.session->fingerprint();
    EXPECT_EQ(fp.size(), 7u);
    EXPECT_EQ(fp[3], '-');
    EXPECT_EQ(p.join.session->fingerprint(), fp);
    // The host does hold a secret here, but this tells which way the session in use was keyed, not
    // what the host was given.
    EXPECT_FALSE(p.host.session->keyedBySecret());
    EXPECT_FALSE(p.join.session->keyedBySecret());
    // The host took the first joiner: anyone else asking is not its peer.
    std::string commit = "\xa7\x01\x02\x01";
    // Four leading bytes and 32 of filler make 36, the shape of a key exchange. It counts as
    // OtherAddress, not BadMac, so the sender's address is judged before the MAC.
    commit.resize(36, '\x07');
    p.link.inject(SimulatedLink::Host, commit, "203.0.113.5:4000");
    p.runUntil([] { return false; }, 0.1);
    EXPECT_EQ(p.host.session->counters().drop(NetplayDrop::OtherAddress), 1u);
    EXPECT_EQ(p.host.session->state(), NetplayState::Fight);
    // The next pair agrees on other keys.
    NetplayPair q(o);
    ASSERT_TRUE(q.runUntil([&] { return bothIn(q, NetplayState::Lobby); }, 3.0));
    // The second pair has the same options, link seed 7 included, so a key drawn from any of those
    // would repeat the fingerprint.
    EXPECT_NE(q.host.session->fingerprint(), fp);
}

TEST(NetplayKeys, AJoinerWithoutTheRightKeyGetsNoAnswerAndTheHostCountsItsPackets) {
    struct Case {
        std::vector<uint8_t> joinSecret;
        NetplayDrop hostCounts;
    };
    for (const Case& c : {Case{{9, 9, 9, 9, 9, 9, 9, 9}, NetplayDrop::BadMac},  // a wrong code
                          Case{{}, NetplayDrop::BadMac}}) {                     // by address, host takes codes only
        // The host keeps its default secret and takes no key exchange, so both joiners fail at the
        // MAC.
        PairOptions o;
        o.joinSecret = c.joinSecret;
        NetplayPair p(o);
        ASSERT_TRUE(p.runUntil([&] { return p.join.session->state() == NetplayState::Ended; }, 11.0));
        EXPECT_EQ(p.join.session->endReason(), "no answer from 192.0.2.1:7000");
        // The joiner must keep trying for ten seconds before it gives up; the 11 s limit above
        // leaves one second to spare.
        EXPECT_GE(p.now(), 10.0);
        // Packets without the right key must not move the host at all: it neither connects nor
        // ends, and stays open for the right joiner.
        EXPECT_EQ(p.host.session->state(), NetplayState::Connecting);
        EXPECT_GT(p.host.session->counters().drop(c.hostCounts), 50u);
        EXPECT_EQ(p.host.session->counters().packetsTaken, 0u);
    }
}

TEST(NetplayKeys, ASessionWithoutAUsableKeySaysSoAtOnce) {
    struct Case {
        NetplayRole role;
        std::vector<uint8_t> secret;
        std::string says;
    };
    for (const Case& c : {Case{NetplayRole::Host, {1, 2, 3}, "the match secret is too short (3 bytes; at least 8)"},
                          Case{NetplayRole::Host, {}, "a host needs a match secret or must take key exchange"}}) {
        SimulatedLink link;
        NetplayConfig config;
        config.role = c.role;
        config.secret = c.secret;
        // The clock stands still and update() is never called, so the end state can only come from
        // the constructor.
        config.clock = [] { return 0.0; };
        NetplaySession s(link.end(SimulatedLink::Host), config);
        EXPECT_EQ(s.state(), NetplayState::Ended);
        EXPECT_EQ(s.endReason(), c.says);
    }
}

// A peer that holds the key but cheats: it promises one share of the seed
// and opens another, so as to pick the seed once it has seen the host's.
TEST(NetplayKeys, ASeedShareThatBreaksItsPromiseEndsTheSession) {
    // There is no NetplayPair here: one real host runs on a hand-moved clock, and the test writes
    // the joiner's packets itself.
    SimulatedLink link;
    Log log;
    log.setEcho(false);
    double t = 0;
    NetplayConfig c;
    c.role = NetplayRole::Host;
    c.secret = {1, 2, 3, 4, 5, 6, 7, 8};
    c.gameVersion = "1.0.0";
    c.clock = [&] { return t; };
    c.log = &log;
    NetplaySession host(link.end(SimulatedLink::Host), c);

    // false asks for the joiner's pair of keys, so keys.send signs what the host expects to
    // receive.
    const netplay::DirectionKeys keys = netplay::keysFromSecret(c.secret, false);
    uint64_t number = 1;
    // Each call sends one signed packet. The packet number must rise, or the host would drop it as
    // a replay. Message ids run on from firstId: the first call uses 1, the second 2 and 3.
    auto send = [&](std::vector<std::pair<netplay::Msg, std::string>> msgs, uint32_t firstId) {
        netplay::WirePacket w;
        w.number = number++;
        w.sendTime = 5;
        w.reliableAck = 1;
        std::vector<std::string> keep;
        for (size_t i = 0; i < msgs.size(); ++i)
            w.messages.push_back({firstId + static_cast<uint32_t>(i), static_cast<uint8_t>(msgs[i].first), msgs[i].second});
        std::string bytes;
        netplay::encodePacket(w, bytes);
        uint8_t tag[32];
        netplay::macOf(keys.send, bytes.data(), bytes.size(), tag);
        bytes.append(reinterpret_cast<const char*>(tag), 32);
        link.inject(SimulatedLink::Host, bytes, SimulatedLink::kJoinAddress);
        // The clock moves before delivery, so the datagram is due by then, and update() comes last
        // so that the host's state can be checked as soon as send returns.
        t += 0.02;
        link.deliver(t);
        host.update();
    };
    netplay::PayloadWriter hello;
    hello.u8(netplay::kProtocol);
    hello.text("1.0.0");
    // The host's config lists no content, so the digest of an empty list matches it. With the same
    // version too, the hello is accepted and the lobby opens.
    hello.u64(netplay::contentDigest({}));
    hello.u16(0);
    send({{netplay::Msg::Hello, hello.bytes}}, 1);
    ASSERT_EQ(host.state(), NetplayState::Lobby);
    host.ready();

    // Both start as zeros and differ only in the first byte, 1 against 2. That is enough for the
    // opened share not to fit the commitment made from the promised one.
    netplay::Bytes32 promised{}, opened{};
    promised[0] = 1;
    opened[0] = 2;
    const netplay::Bytes32 commit = netplay::shareCommitment(promised);
    netplay::PayloadWriter ready, reveal;
    ready.u16(1);
    ready.raw(commit.data(), 32);
    reveal.u16(1);
    reveal.raw(opened.data(), 32);
    // Promise and opening travel in one packet, promise first with the lower id, so the host has
    // something to check the opening against.
    send({{netplay::Msg::Ready, ready.bytes}, {netplay::Msg::Reveal, reveal.bytes}}, 2);
    EXPECT_EQ(host.state(), NetplayState::Ended);
    EXPECT_EQ(host.endReason(), "the other side's share of the fight seed does not match what it promised");
    // Still 0: the session ended before any fight was counted, so no fight began on the chosen
    // seed.
    EXPECT_EQ(host.fightNumber(), 0);
}

}  // namespace
}  // namespace vktest
