// Hostile datagrams at both sides in the middle of a fight: forged,
// replayed, reflected, from elsewhere, too long, garbage, and packets that
// pass the MAC (a peer that holds the key) but carry impossible frames or
// values. Nothing changes: both sides stay in step with the real inputs,
// nobody waits, every drop is counted under its kind and the log says so
// a line now and then.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>

#include "engine/net/netplay_crypto.h"
#include "engine/net/netplay_wire.h"
#include "netplay_fixture.h"

namespace vktest {
namespace {

using namespace vk;
using netplay::WirePacket;

// Packets signed with the key of the side they pretend to come from.
struct Forger {
    netplay::DirectionKeys keys;
    uint64_t number = 1'000'000'000;
    std::string sign(WirePacket p) {
        p.number = number++;
        std::string out;
        netplay::encodePacket(p, out);
        uint8_t tag[32];
        netplay::macOf(keys.send, out.data(), out.size(), tag);
        out.append(reinterpret_cast<const char*>(tag), 32);
        return out;
    }
    // An input packet of fight 1 with `inputs` from frame `first`.
    std::string inputs(uint32_t first, std::vector<NetplayInput> in, uint32_t ack = 0, uint32_t frame = 0) {
        WirePacket p;
        p.reliableAck = 1;
        p.hasInputs = true;
        p.inputs.fight = 1;
        p.inputs.first = first;
        p.inputs.ack = ack;
        p.inputs.localFrame = frame;
        p.inputs.send = in;
        return sign(p);
    }
};

NetplayInput withAxis(size_t k, float v) {
    NetplayInput in;
    in.axes[k] = v;
    return in;
}

struct Hostile {
    const char* name;
    NetplayDrop counted;
    // The datagram and where it comes from, for the side `to` (the other
    // side's packets and the forger of the other side at hand).
    std::function<std::pair<std::string, std::string>(NetplayPair&, SimulatedLink::End to, Forger& asPeer)> make;
};

std::string peerAddress(SimulatedLink::End to) {
    return to == SimulatedLink::Host ? SimulatedLink::kJoinAddress : SimulatedLink::kHostAddress;
}
SimulatedLink::End other(SimulatedLink::End e) { return e == SimulatedLink::Host ? SimulatedLink::Join : SimulatedLink::Host; }
// A real packet of the peer's, sent long enough ago to have arrived.
const std::string& oldPacket(NetplayPair& p, SimulatedLink::End to) {
    const auto& sent = p.link.sentBy(other(to));
    return sent[sent.size() - 20];
}

const std::vector<Hostile>& hostiles() {
    static const std::vector<Hostile> list = {
        {"forged MAC", NetplayDrop::BadMac,
         [](NetplayPair& p, SimulatedLink::End to, Forger&) {
             std::string b = p.link.sentBy(other(to)).back();
             b[b.size() / 2] ^= 0x40;
             return std::pair{b, peerAddress(to)};
         }},
        {"replayed", NetplayDrop::Replayed,
         [](NetplayPair& p, SimulatedLink::End to, Forger&) { return std::pair{oldPacket(p, to), peerAddress(to)}; }},
        {"reflected back at its sender", NetplayDrop::BadMac,
         [](NetplayPair& p, SimulatedLink::End to, Forger&) {
             return std::pair{p.link.sentBy(to).back(), peerAddress(to)};
         }},
        {"from another address", NetplayDrop::OtherAddress,
         [](NetplayPair& p, SimulatedLink::End to, Forger&) {
             return std::pair{p.link.sentBy(other(to)).back(), std::string("203.0.113.7:4000")};
         }},
        {"oversized", NetplayDrop::Oversized,
         [](NetplayPair& p, SimulatedLink::End to, Forger&) {
             std::string b = oldPacket(p, to);
             b.resize(1500, 'x');
             return std::pair{b, peerAddress(to)};
         }},
        {"garbage", NetplayDrop::Malformed,
         [](NetplayPair& p, SimulatedLink::End to, Forger&) {
             std::string b(static_cast<size_t>(p.now() * 1000) % 300, '\x5a');
             return std::pair{b, peerAddress(to)};
         }},
        {"garbage with our header", NetplayDrop::BadMac,
         [](NetplayPair&, SimulatedLink::End to, Forger&) {
             std::string b = "\xa7\x01\x01";
             b.resize(200, '\x33');
             return std::pair{b, peerAddress(to)};
         }},
        {"a key exchange on a keyed session", NetplayDrop::BadMac,
         [](NetplayPair&, SimulatedLink::End to, Forger&) {
             std::string b = "\xa7\x01\x02\x01";
             b.resize(36, '\x01');
             if (to == SimulatedLink::Join) b[3] = 2;
             return std::pair{b, peerAddress(to)};
         }},
        {"an axis value out of range", NetplayDrop::BadValue,
         [](NetplayPair&, SimulatedLink::End to, Forger& f) {
             return std::pair{f.inputs(0, {withAxis(0, 1.5f)}), peerAddress(to)};
         }},
        {"a value that is not a number", NetplayDrop::BadValue,
         [](NetplayPair&, SimulatedLink::End to, Forger& f) {
             return std::pair{f.inputs(0, {withAxis(4, std::numeric_limits<float>::quiet_NaN())}), peerAddress(to)};
         }},
        {"an infinite value", NetplayDrop::BadValue,
         [](NetplayPair&, SimulatedLink::End to, Forger& f) {
             return std::pair{f.inputs(0, {withAxis(1, -std::numeric_limits<float>::infinity())}), peerAddress(to)};
         }},
        {"frames far ahead", NetplayDrop::OutOfRange,
         [](NetplayPair&, SimulatedLink::End to, Forger& f) {
             return std::pair{f.inputs(100000, {NetplayInput{}}), peerAddress(to)};
         }},
        {"an ack of frames never sent", NetplayDrop::OutOfRange,
         [](NetplayPair&, SimulatedLink::End to, Forger& f) {
             return std::pair{f.inputs(0, {}, 1u << 30), peerAddress(to)};
         }},
        {"a frame number far ahead", NetplayDrop::OutOfRange,
         [](NetplayPair&, SimulatedLink::End to, Forger& f) {
             return std::pair{f.inputs(0, {}, 0, 4000000000u), peerAddress(to)};
         }},
        {"an axis the fighter does not have", NetplayDrop::Malformed,
         [](NetplayPair&, SimulatedLink::End to, Forger& f) {
             std::string b = f.inputs(0, {withAxis(9, 1.f)});
             // The mask of the one input: bit 9 becomes bit 12, and the MAC is made again.
             b.resize(b.size() - 32);
             const size_t mask = b.size() - 4 - 2;
             b[mask + 1] = static_cast<char>(b[mask + 1] ^ 0x12);
             uint8_t tag[32];
             netplay::macOf(f.keys.send, b.data(), b.size(), tag);
             b.append(reinterpret_cast<const char*>(tag), 32);
             return std::pair{b, peerAddress(to)};
         }},
    };
    return list;
}

TEST(NetplayHostile, NothingAThirdPartyOrACheatingPeerSendsChangesTheFight) {
    PairOptions o;
    o.conditions.delayMs = 30;
    o.conditions.jitterMs = 10;
    NetplayPair p(o);
    ASSERT_TRUE(p.fightFor(120));
    Forger asJoin{netplay::keysFromSecret(o.joinSecret, false)};
    Forger asHost{netplay::keysFromSecret(o.hostSecret, true)};

    // Each kind, at each side, once every 50 ms for 4 s; and one flood.
    constexpr int kRounds = 80;
    for (int round = 0; round < kRounds; ++round) {
        for (const Hostile& h : hostiles())
            for (SimulatedLink::End to : {SimulatedLink::Host, SimulatedLink::Join}) {
                auto [bytes, from] = h.make(p, to, to == SimulatedLink::Host ? asJoin : asHost);
                p.link.inject(to, bytes, from);
            }
        if (round == kRounds / 2)
            for (int i = 0; i < 5000; ++i) p.link.inject(SimulatedLink::Host, std::string(40, '\0'), "198.51.100.9:9");
        for (int ms = 0; ms < 50; ++ms) p.tick();
    }
    ASSERT_TRUE(p.fightFor(1200));
    EXPECT_EQ(p.checkAgainstTruth(1200), "");

    std::map<NetplayDrop, uint64_t> expected;
    for (const Hostile& h : hostiles()) expected[h.counted] += kRounds;
    for (NetplaySide* s : {&p.host, &p.join}) {
        SCOPED_TRACE(s == &p.host ? "host" : "joiner");
        const NetplayCounters& n = s->session->counters();
        for (size_t k = 0; k < static_cast<size_t>(NetplayDrop::Count); ++k) {
            const NetplayDrop d = static_cast<NetplayDrop>(k);
            const uint64_t flood = (s == &p.host && d == NetplayDrop::OtherAddress) ? 5000 : 0;
            EXPECT_EQ(n.drop(d), expected[d] + flood) << netplayDropText(d);
        }
        EXPECT_FALSE(s->core->desyncFrame());
        // Nobody was made to wait.
        EXPECT_EQ(s->core->counters().stalls, 0u);
    }
    // A line now and then, not one per packet.
    int lines = 0;
    for (const std::string& l : p.log.recent()) lines += l.find("dropped a packet") != std::string::npos;
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 12);
}

// A joiner's packets rewritten and signed again on their way out and in: a
// peer that holds the key and cheats, with its own time synchronisation
// blinded so that it never gives back what it takes.
using Rewrite = std::function<void(WirePacket&)>;

std::string resign(std::string_view d, const netplay::Key& key, const Rewrite& rewrite) {
    WirePacket p;
    if (d.size() <= netplay::kMacBytes || static_cast<uint8_t>(d[2]) != netplay::kKindSession ||
        netplay::decodePacket(d.substr(0, d.size() - netplay::kMacBytes), p) != netplay::WireVerdict::Ok)
        return std::string(d);
    rewrite(p);
    p.inputs.send = p.inputs.inputs;
    std::string out;
    netplay::encodePacket(p, out);
    uint8_t tag[32];
    netplay::macOf(key, out.data(), out.size(), tag);
    out.append(reinterpret_cast<const char*>(tag), 32);
    return out;
}

class RewritingPath : public DatagramPath {
public:
    RewritingPath(std::shared_ptr<DatagramPath> inner, netplay::DirectionKeys keys, Rewrite out, Rewrite in)
        : inner_(std::move(inner)), keys_(keys), out_(std::move(out)), in_(std::move(in)) {}
    bool send(std::string_view d) override { return inner_->send(resign(d, keys_.send, out_)); }
    void setReceiver(Receiver r) override {
        inner_->setReceiver([this, r = std::move(r)](std::string_view d, const std::string& from) {
            if (r) r(resign(d, keys_.receive, in_), from);
        });
    }
    void setPeer(const std::string& a) override { inner_->setPeer(a); }
    bool hasPeer() const override { return inner_->hasPeer(); }
    PathKind kind() const override { return inner_->kind(); }
    std::string peerText() const override { return inner_->peerText(); }
    std::string localText() const override { return inner_->localText(); }
    size_t maxDatagram() const override { return inner_->maxDatagram(); }
    uint64_t overflowDrops() const override { return 0; }
    void close() override { inner_->close(); }

private:
    std::shared_ptr<DatagramPath> inner_;
    netplay::DirectionKeys keys_;
    Rewrite out_, in_;
};

TEST(NetplayHostile, APeerThatClaimsToLagCannotHoldThisSideBack) {
    PairOptions o;
    o.conditions.delayMs = 30;
    o.conditions.jitterMs = 10;
    const netplay::DirectionKeys keys = netplay::keysFromSecret(o.joinSecret, false);
    o.wrapJoinPath = [keys](std::shared_ptr<DatagramPath> inner) -> std::shared_ptr<DatagramPath> {
        return std::make_shared<RewritingPath>(
            inner, keys,
            [](WirePacket& p) {
                if (p.hasInputs) p.inputs.localFrame = p.inputs.localFrame > 30 ? p.inputs.localFrame - 30 : 0;
            },
            [](WirePacket& p) {
                if (p.hasInputs) p.inputs.localFrame += 30;
            });
    };
    NetplayPair p(o);
    ASSERT_TRUE(p.fightFor(1200));
    EXPECT_EQ(p.checkAgainstTruth(1200), "");
    // Believed, the claim would have the host let a frame go every 10.
    EXPECT_LE(p.host.core->counters().framesSkipped, 6u);
    EXPECT_EQ(p.join.core->counters().framesSkipped, 0u);
    std::printf("[ figures ] a peer claiming to lag 30 frames: host skipped %llu frames in 20 s\n",
                static_cast<unsigned long long>(p.host.core->counters().framesSkipped));
}

}  // namespace
}  // namespace vktest
