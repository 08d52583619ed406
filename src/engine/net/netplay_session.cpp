// The netplay session: keys, the checks every datagram goes through, the
// reliable channel, the lobby's agreement and the input exchange.
#include "platform/netplay_session.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/net/netplay_crypto.h"
#include "engine/net/netplay_wire.h"
#include "platform/log.h"
#include "platform/net.h"

namespace vk {

using namespace netplay;

namespace {

constexpr double kKeepAliveSeconds = 0.05;   // at least 20 packets a second while nothing else goes
constexpr double kKeyExchangeResend = 0.1;
constexpr double kFrameMs = 1000.0 / 60.0;
// Remote frames this far past the one this side is about to run cannot
// come from a peer that plays by the rules (its own prediction window and
// input delay keep it within about 20).
constexpr uint32_t kMaxFramesAhead = 64;
// Must be longer than the frames a rollback still reads back plus the kMaxFramesAhead that may be
// stored in advance, or new inputs would overwrite ones in use.
constexpr size_t kRemoteRing = 256;
constexpr size_t kMaxUnacked = 512;           // our inputs the peer has not acknowledged
constexpr size_t kMaxQueuedMessages = 256;    // our messages the peer has not acknowledged
constexpr size_t kMaxEvents = 256;
constexpr size_t kMaxContentParts = 1024;
constexpr size_t kMaxRemoteHashes = 16;
constexpr int kAdvantageSamples = 16;
constexpr int kLeavePackets = 3;
constexpr double kLingerSeconds = 2.0;
constexpr size_t kMaxVersionBytes = 64;
constexpr size_t kMaxPartName = 200;
constexpr size_t kMinSecretBytes = 8;  // a match code's 64 bits

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The names whose digests differ, or that one side alone has.
std::string contentDifference(const std::vector<ContentPart>& mine, const std::vector<ContentPart>& theirs) {
    // Maps bring both lists into name order, whatever order they came in. If a name occurs twice,
    // its last digest counts.
    std::map<std::string, uint64_t> a, b;
    for (const auto& p : mine) a[p.name] = p.digest;
    for (const auto& p : theirs) b[p.name] = p.digest;
    std::vector<std::string> names;
    for (const auto& [n, d] : a) {
        auto it = b.find(n);
        if (it == b.end())
            names.push_back(n + " (only here)");
        else if (it->second != d)
            names.push_back(n);
    }
    for (const auto& [n, d] : b)
        if (!a.count(n)) names.push_back(n + " (only there)");
    // The lists can agree by name although the overall digests did not; then no name is given.
    if (names.empty()) return "content differs from the other side's";
    std::string out = "content differs from the other side's: ";
    // At most three names are spelled out: five differences read "a, b, c and 2 more".
    for (size_t i = 0; i < names.size() && i < 3; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > 3) out += " and " + std::to_string(names.size() - 3) + " more";
    return out;
}

// A session message as read, checked before anything is taken from it.
struct Parsed {
    Msg type{};
    int value = 0;
    uint32_t frame = 0;
    uint64_t number = 0;
    // This view and the next own nothing. They are filled and used within the same receive() call.
    std::string_view text;
    std::string_view bytes32;
    std::vector<ContentPart> parts;
};

// Changes nothing in the session, so check() can refuse a packet as a whole before take() applies
// a part of it. What value, frame and number mean depends on the type; an unknown type falls out
// of the switch and is refused.
bool parseMessage(const WireMessage& m, Parsed& out) {
    PayloadReader r(m.payload);
    out.type = static_cast<Msg>(m.type);
    switch (out.type) {
        case Msg::Hello:
            out.value = r.u8();  // protocol
            out.text = r.text();
            out.number = r.u64();
            out.frame = r.u16();  // the part count
            return r.done() && out.text.size() <= kMaxVersionBytes && out.frame <= kMaxContentParts;
        case Msg::ContentParts: {
            out.value = r.u16();  // first index
            const int n = r.u8();
            // Parsed entries are used again from packet to packet, so parts of an earlier message
            // may still be here.
            out.parts.clear();
            // Testing r.ok ends the loop as soon as the payload runs out, whatever count the
            // message claims.
            for (int i = 0; i < n && r.ok; ++i) {
                ContentPart p;
                p.name = std::string(r.text());
                p.digest = r.u64();
                out.parts.push_back(std::move(p));
            }
            return r.done();
        }
        case Msg::Fighter:
        case Msg::Stage:
            out.value = r.u8();
            return r.done();
        case Msg::Rounds:
            out.value = r.u8();
            return r.done() && out.value >= 1 && out.value <= 9;
        case Msg::Ready:
        case Msg::Reveal:
            out.value = r.u16();
            out.bytes32 = r.raw(32);
            return r.done();
        case Msg::Rematch:
            out.value = r.u16();
            return r.done();
        case Msg::Leave: return r.done();
        case Msg::StateHash:
            out.value = r.u16();
            out.frame = r.u32();
            out.number = r.u64();
            return r.done();
    }
    return false;
}

}  // namespace

// Compares bits and not values: 0.0 and -0.0 count as different, and a NaN equals itself. Inputs
// taken as equal are thus the same to the last bit, and a rollback is left out for those alone.
bool NetplayInput::operator==(const NetplayInput& o) const {
    for (size_t k = 0; k < kNetplayAxes; ++k)
        if (std::bit_cast<uint32_t>(axes[k]) != std::bit_cast<uint32_t>(o.axes[k])) return false;
    return true;
}

uint64_t NetplayCounters::totalDrops() const {
    uint64_t n = 0;
    for (uint64_t d : drops) n += d;
    return n;
}

const char* netplayStateText(NetplayState s) {
    switch (s) {
        case NetplayState::Connecting: return "connecting";
        case NetplayState::Lobby: return "connected";
        case NetplayState::Fight: return "fighting";
        case NetplayState::Ended: return "ended";
    }
    return "?";
}

const char* netplayDropText(NetplayDrop d) {
    switch (d) {
        case NetplayDrop::Oversized: return "too long";
        case NetplayDrop::OtherAddress: return "not from the peer's address";
        case NetplayDrop::Malformed: return "malformed";
        case NetplayDrop::BadMac: return "failed its authentication";
        case NetplayDrop::Replayed: return "replayed";
        case NetplayDrop::OutOfRange: return "frames out of range";
        case NetplayDrop::BadValue: return "input value out of range";
        case NetplayDrop::Overflow: return "flood, dropped unread";
        case NetplayDrop::Count: break;
    }
    return "?";
}

// The session's whole state. It goes from Connecting to Lobby when the hellos match, to Fight when
// both seed shares are open, and back to Lobby through endFight(); Ended is final. Datagrams enter
// through receive(), and what is to be sent is queued and leaves through sendPacket().
struct NetplaySession::Impl {
    Impl(std::shared_ptr<DatagramPath> p, NetplayConfig c) : path(std::move(p)), cfg(std::move(c)) {}

    std::shared_ptr<DatagramPath> path;
    NetplayConfig cfg;
    NetplayState state = NetplayState::Connecting;
    std::string endReason;
    std::string fingerprint;
    double startedAt = 0;
    // Far in the past, so an ended session does not linger unless end() was told to inform the
    // peer.
    double lingerUntil = -1e300;

    // Keys and the peer's address.
    bool haveKeys = false;
    DirectionKeys keys;
    // Once set, datagrams from other addresses are dropped.
    bool pinned = false;
    std::string peer;
    // The joiner sends its commitment (step 1), the host answers with its public key (2), and the
    // joiner shows its own (3). JoinRevealing lasts until a first packet from the host is taken.
    // Off means the session takes no exchange.
    enum class Kx { Off, JoinCommitted, JoinRevealing, HostIdle, HostOffered, Done };
    Kx kx = Kx::Off;
    KxPair kxPair;
    Bytes32 kxCommit{};   // the joiner's commitment (both sides keep it)
    Bytes32 kxPeerKey{};
    double kxLastSent = -1e300;

    // Packet numbers: ours, and the window of the peer's seen ones.
    uint64_t nextNumber = 1;
    uint64_t highest = 0;
    uint64_t seenBits = 0;  // bit i: highest - i seen

    // Timing.
    double lastTaken = -1;
    double lastSent = -1e300;
    // 0 means there is no time to send back yet.
    uint32_t echoTime = 0;
    double echoAt = 0;
    uint64_t echoNumber = 0;
    double srtt = 0;
    bool haveRtt = false;

    // The reliable channel.
    struct Out {
        uint32_t id;
        uint8_t type;
        std::string payload;
    };
    std::deque<Out> outQ;
    uint32_t nextOutId = 1;
    uint32_t nextInId = 1;
    bool unsent = false;  // a message nobody has sent yet: a packet is due now

    std::deque<NetplayEvent> events;
    uint64_t eventsLost = 0;

    // The hello.
    uint64_t digest = 0;
    bool helloDone = false;
    // Set from a hello whose digest differs. A value above 0 also tells apply() to collect the
    // peer's content list.
    size_t peerPartCount = 0;
    std::vector<ContentPart> peerParts;
    bool partsSent = false;
    // -1 until the peer has chosen.
    int remoteFighter = -1, remoteStage = -1, remoteRounds = -1;

    // Agreeing on a fight: each side commits to a share of the seed, then
    // opens it, so neither can pick its share after seeing the other's.
    int fight = 0;       // the fight under way or last played
    int readyFor = 0;    // this side is ready for this fight number
    int peerReadyFor = 0;
    Bytes32 myShare{}, peerCommit{}, peerShare{};
    bool revealed = false, peerRevealed = false;
    uint64_t seed = 0;

    // Inputs.
    bool inFight = false;
    int delay = 0;
    std::vector<NetplayInput> localQ;  // from localHead: frames localBase.. not yet acknowledged
    size_t localHead = 0;
    uint32_t localBase = 0;
    uint32_t localNext = 0;
    std::array<NetplayInput, kRemoteRing> remote{};
    uint32_t remoteReceived = 0;
    uint32_t localFrame = 0;
    std::array<double, kAdvantageSamples> adv{};
    int advCount = 0, advNext = 0;
    uint64_t advNumber = 0;
    std::deque<std::pair<uint32_t, uint64_t>> remoteHashes;

    NetplayCounters counters;
    LogLimiter dropLog{5.0};
    WirePacket in;
    WirePacket out;
    std::vector<Parsed> parsed;
    std::string sendBuf;

    double now() const { return cfg.clock ? cfg.clock() : steadySeconds(); }
    // Starts at 1, because 0 stands for no time in a packet's echo. Differences are taken
    // unsigned, so they survive the wrap at 32 bits.
    uint32_t nowMs(double t) const { return static_cast<uint32_t>(1 + static_cast<uint64_t>((t - startedAt) * 1000.0)); }
    bool host() const { return cfg.role == NetplayRole::Host; }

    void say(const std::string& line) {
        if (cfg.log) cfg.log->line("Netplay: " + line);
    }

    // When the queue is full the oldest event makes room and is counted as lost.
    void push(NetplayEvent e) {
        if (events.size() >= kMaxEvents) {
            events.pop_front();
            ++eventsLost;
        }
        events.push_back(std::move(e));
    }

    // `tellPeer`: what is queued (a refusal's hello and content list, a
    // leave) still goes out, resent until acknowledged, for a short while.
    void end(const std::string& why, bool tellPeer = false) {
        // The first reason stands; later calls change nothing.
        if (state == NetplayState::Ended) return;
        if (tellPeer) {
            lingerUntil = now() + kLingerSeconds;
            // Sends what is in the queue already. queue() refuses once the state is Ended, so the
            // caller must queue its last message before calling end().
            sendPacket();
        }
        state = NetplayState::Ended;
        inFight = false;
        endReason = why;
        say("session ended: " + why);
        push({NetplayEvent::Kind::Ended, 0, 0, why});
    }

    // Each drop is counted, but dropLog limits how often one is logged; the next line then tells
    // how many went unmentioned.
    void drop(NetplayDrop kind, const std::string& from, size_t size) {
        ++counters.drops[static_cast<size_t>(kind)];
        int quiet = 0;
        if (dropLog.allow(now(), quiet))
            say("dropped a packet of " + std::to_string(size) + " bytes from " + from + " (" + netplayDropText(kind) + ")" +
                (quiet ? "; " + std::to_string(quiet) + " more dropped since the last line" : ""));
    }

    // --- start ---------------------------------------------------------------

    void start() {
        // Has to come first, since nowMs() counts from it.
        startedAt = now();
        digest = contentDigest(cfg.content);
        if (!cryptoReady()) {
            end("the cryptography library could not start");
            return;
        }
        if (path->hasPeer()) {
            pinned = true;
            peer = path->peerText();
        }
        if (!cfg.secret.empty()) {
            if (cfg.secret.size() < kMinSecretBytes) {
                end("the match secret is too short (" + std::to_string(cfg.secret.size()) + " bytes; at least " +
                    std::to_string(kMinSecretBytes) + ")");
                return;
            }
            keys = keysFromSecret(cfg.secret, host());
            haveKeys = true;
        } else if (host()) {
            if (!cfg.allowKeyExchange) {
                end("a host needs a match secret or must take key exchange");
                return;
            }
            kx = Kx::HostIdle;
        } else {
            kxPair = newKxPair();
            kxCommit = keyCommitment(kxPair.publicKey);
            kx = Kx::JoinCommitted;
        }
        // A host with a secret may take an exchange too, and the first peer decides: a packet
        // signed with the secret pins its sender, after which a step 1 is refused, while a step 1
        // from a host not yet pinned leads to new keys that replace the secret's.
        if (host() && cfg.allowKeyExchange && kx == Kx::Off) kx = Kx::HostIdle;
        PayloadWriter w;
        w.u8(kProtocol);
        // Cut to the length that parseMessage() accepts on the other side.
        w.text(cfg.gameVersion.substr(0, kMaxVersionBytes));
        w.u64(digest);
        w.u16(static_cast<unsigned>(std::min(cfg.content.size(), kMaxContentParts)));
        // The first message queued, so it gets id 1 and the peer applies it before the others.
        queue(Msg::Hello, std::move(w.bytes));
    }

    // --- the reliable channel -------------------------------------------------

    void queue(Msg type, std::string payload) {
        // Ids rise by one without a gap, which is what lets the receiver apply messages in order
        // and acknowledge them with a single number. A full queue ends the session.
        if (state == NetplayState::Ended) return;
        if (outQ.size() >= kMaxQueuedMessages) {
            end("the other side stopped acknowledging messages");
            return;
        }
        outQ.push_back({nextOutId++, static_cast<uint8_t>(type), std::move(payload)});
        unsent = true;
    }

    void sendContentParts() {
        // Called for a hello that does not match, and has an effect once.
        if (partsSent) return;
        partsSent = true;
        const size_t n = std::min(cfg.content.size(), kMaxContentParts);
        size_t i = 0;
        while (i < n) {
            PayloadWriter w;
            w.u16(static_cast<unsigned>(i));
            const size_t countAt = w.bytes.size();
            // A placeholder for the count, filled in when it is known how many parts fitted.
            w.u8(0);
            int count = 0;
            while (i < n && count < 255) {
                const std::string name = cfg.content[i].name.substr(0, kMaxPartName);
                // A part needs one byte of length, the name and 8 bytes of digest: 29 bytes for a
                // name of 20.
                if (w.bytes.size() + 1 + name.size() + 8 > kMaxMessagePayload) break;
                w.text(name);
                w.u64(cfg.content[i].digest);
                ++i;
                ++count;
            }
            w.bytes[countAt] = static_cast<char>(count);
            queue(Msg::ContentParts, std::move(w.bytes));
        }
    }

    // --- sending ---------------------------------------------------------------

    void sendKx(uint8_t step, const Bytes32& data) {
        // Four header bytes and 32 of data, the layout keyExchange() reads. There is no MAC, as
        // the two sides share no key at this point.
        std::string b;
        b.push_back(static_cast<char>(kMagic));
        b.push_back(static_cast<char>(kProtocol));
        b.push_back(static_cast<char>(kKindKeyExchange));
        b.push_back(static_cast<char>(step));
        b.append(reinterpret_cast<const char*>(data.data()), data.size());
        if (path->send(b)) ++counters.packetsSent;
    }

    void sendPacket() {
        // A joiner still exchanging keys sends nothing here; its messages wait in outQ.
        if (!haveKeys || !path->hasPeer()) return;
        const double t = now();
        // The host needs the joiner's key before it can read anything else.
        if (kx == Kx::JoinRevealing) sendKx(3, kxPair.publicKey);
        // Each packet gets a new number even when its contents are sent again, because the peer
        // refuses a number it has seen.
        out.number = nextNumber++;
        out.sendTime = nowMs(t);
        out.echoTime = echoTime;
        // How long the peer's time was held here, so that the peer can take it off the round trip.
        // Capped at what 16 bits hold.
        out.echoHold = echoTime ? static_cast<uint16_t>(std::min(65535.0, (t - echoAt) * 1000.0)) : 0;
        // The id wanted next, which acknowledges all lower ones at once.
        out.reliableAck = nextInId;
        out.messages.clear();
        // Messages stay in outQ until acknowledged, so the oldest ones go out again with each
        // packet. This is the channel's whole resending.
        for (const Out& m : outQ) {
            if (out.messages.size() == static_cast<size_t>(kMaxMessagesPerPacket)) break;
            out.messages.push_back({m.id, m.type, m.payload});
        }
        // After endFight() inputs still go along until the peer has acknowledged them.
        out.hasInputs = fight > 0 && (inFight || localHead < localQ.size());
        if (out.hasInputs) {
            out.inputs.fight = static_cast<uint16_t>(fight);
            out.inputs.localFrame = localFrame;
            out.inputs.ack = remoteReceived;
            out.inputs.first = localBase;
            // A view into localQ, so the queue must not change before encodePacket() has run.
            out.inputs.send = std::span<const NetplayInput>(localQ.data() + localHead, localQ.size() - localHead);
        }
        sendBuf.clear();
        encodePacket(out, sendBuf);
        uint8_t tag[kMacBytes];
        // Covers the entire encoded packet, header included, and is appended after it.
        macOf(keys.send, sendBuf.data(), sendBuf.size(), tag);
        sendBuf.append(reinterpret_cast<const char*>(tag), kMacBytes);
        if (path->send(sendBuf)) ++counters.packetsSent;
        lastSent = t;
        unsent = false;
    }

    // --- receiving -------------------------------------------------------------

    void receive(std::string_view bytes, const std::string& from) {
        // An ended session still reads packets while it lingers, for the acknowledgements in them.
        if (state == NetplayState::Ended && now() >= lingerUntil) return;
        if (bytes.size() > kMaxPacket) return drop(NetplayDrop::Oversized, from, bytes.size());
        if (pinned && from != peer) return drop(NetplayDrop::OtherAddress, from, bytes.size());
        if (bytes.size() < 4 || static_cast<uint8_t>(bytes[0]) != kMagic || static_cast<uint8_t>(bytes[1]) != kProtocol)
            return drop(NetplayDrop::Malformed, from, bytes.size());
        const uint8_t kind = static_cast<uint8_t>(bytes[2]);
        if (kind == kKindKeyExchange) return keyExchange(bytes, from);
        // The length test also keeps the subtraction below from going under zero.
        if (kind != kKindSession || bytes.size() < kSessionHeaderBytes + kMacBytes)
            return drop(NetplayDrop::Malformed, from, bytes.size());
        const size_t body = bytes.size() - kMacBytes;
        // The MAC is checked before decoding, so bytes from a stranger do not get as far as
        // decodePacket().
        if (!haveKeys || !macChecks(keys.receive, bytes.data(), body, reinterpret_cast<const uint8_t*>(bytes.data() + body)))
            return drop(NetplayDrop::BadMac, from, bytes.size());
        // From here on the packet is the peer's own: what is wrong with it
        // is the peer's doing, still dropped whole.
        const WireVerdict v = decodePacket(bytes.substr(0, body), in);
        if (v == WireVerdict::BadValue) return drop(NetplayDrop::BadValue, from, bytes.size());
        if (v != WireVerdict::Ok) return drop(NetplayDrop::Malformed, from, bytes.size());
        // The number is tested here but marked in take(), so a packet that check() refuses does
        // not use it up.
        if (!fresh(in.number)) return drop(NetplayDrop::Replayed, from, bytes.size());
        const NetplayDrop verdict = check();
        if (verdict != NetplayDrop::Count) return drop(verdict, from, bytes.size());
        take(from);
    }

    // Accepts a number above highest, or one of the 64 up to it that has not been seen. With
    // highest at 100, 98 is accepted if bit 2 is clear, and 36 lies 64 back and is refused.
    bool fresh(uint64_t n) const {
        if (n == 0) return false;
        if (n > highest) return true;
        const uint64_t back = highest - n;
        return back < 64 && !((seenBits >> back) & 1);
    }
    void markSeen(uint64_t n) {
        if (n > highest) {
            const uint64_t shift = n - highest;
            // Going from 100 to 103 shifts by 3, so 100 becomes bit 3. Shifting a 64-bit value by
            // 64 or more is undefined in C++, hence the separate case.
            seenBits = shift >= 64 ? 0 : seenBits << shift;
            seenBits |= 1;
            highest = n;
        } else {
            // Relies on fresh() having limited the distance to less than 64.
            seenBits |= uint64_t{1} << (highest - n);
        }
    }

    // Whether everything in the packet could be so; Count when it could.
    NetplayDrop check() {
        // nextOutId is the first id not yet used, so acknowledging up to it is the most that can
        // be true.
        if (in.reliableAck > nextOutId) return NetplayDrop::OutOfRange;
        parsed.resize(in.messages.size());
        for (size_t i = 0; i < in.messages.size(); ++i)
            if (!parseMessage(in.messages[i], parsed[i])) return NetplayDrop::Malformed;
        if (in.hasInputs) {
            const WireInputs& w = in.inputs;
            // The peer may have started the next fight a moment before this side does, but cannot
            // be further along.
            if (w.fight > fight + 1) return NetplayDrop::OutOfRange;
            if (w.fight == fight && fight > 0) {
                // Inputs that were not queued here cannot have been received there.
                if (w.ack > localNext) return NetplayDrop::OutOfRange;
                // Once this side's fight is over, the peer's frames are no
                // longer read (it may still be running to the end).
                const uint64_t last = uint64_t{w.first} + w.inputs.size();
                // The peer sends from its first unacknowledged input, so a start beyond
                // remoteReceived would leave a gap. The sum is made in 64 bits so that it cannot
                // wrap past the limit.
                if (inFight && (w.first > remoteReceived || last > uint64_t{localFrame} + kMaxFramesAhead ||
                                w.localFrame > localFrame + kMaxFramesAhead))
                    return NetplayDrop::OutOfRange;
            }
        }
        return NetplayDrop::Count;
    }

    void take(const std::string& from) {
        const double t = now();
        // The packet has passed each check by now, so from here on its contents may change the
        // session.
        markSeen(in.number);
        ++counters.packetsTaken;
        lastTaken = t;
        if (state == NetplayState::Ended) {
            // Lingering: only what the peer acknowledges still counts.
            while (!outQ.empty() && outQ.front().id < in.reliableAck) outQ.pop_front();
            return;
        }
        // With a secret the host learns its peer here, from the first packet whose MAC checks out.
        if (!pinned) {
            pinned = true;
            peer = from;
            path->setPeer(from);
            say("peer is " + from);
        }
        if (kx == Kx::JoinRevealing) kx = Kx::Done;
        // Packets can arrive out of order; an older one must not put an older time in place of a
        // newer.
        if (in.number > echoNumber) {
            echoNumber = in.number;
            echoTime = in.sendTime;
            echoAt = t;
        }
        if (in.echoTime != 0) {
            // Our own time comes back with the time the peer held it: sent at 1000, held 12, back
            // at 1052 gives 40 ms. A hold longer than the trip, or a result above 10 seconds, is
            // not used.
            const uint32_t sinceMs = nowMs(t) - in.echoTime;
            if (sinceMs >= in.echoHold && sinceMs - in.echoHold <= 10000) {
                const double sample = sinceMs - in.echoHold;
                // Each sample moves the average by an eighth of the difference: 40 ms and a sample
                // of 80 give 45. The first one is taken as it is.
                srtt = haveRtt ? srtt + (sample - srtt) / 8.0 : sample;
                haveRtt = true;
            }
        }
        while (!outQ.empty() && outQ.front().id < in.reliableAck) outQ.pop_front();
        for (size_t i = 0; i < in.messages.size() && state != NetplayState::Ended; ++i) {
            if (in.messages[i].id != nextInId) continue;  // seen already, or after a gap: it comes again
            // Counted before apply(), which may send a packet at once through end(); its
            // acknowledgement then includes this message.
            ++nextInId;
            apply(parsed[i]);
        }
        // After the messages, because a Reveal in the same packet may have started the fight these
        // inputs belong to.
        if (in.hasInputs && state != NetplayState::Ended) takeInputs(in.inputs);
    }

    void takeInputs(const WireInputs& w) {
        if (w.fight != fight || fight == 0) return;  // a fight this side has not started, or one long over
        // Acknowledged inputs are passed over by moving localHead, without shifting the queue each
        // time.
        while (localBase < w.ack) {
            ++localBase;
            ++localHead;
        }
        // The passed part is erased once it is over 256 entries and more than half of the queue,
        // so the remaining inputs are moved seldom.
        if (localHead > 256 && localHead * 2 > localQ.size()) {
            localQ.erase(localQ.begin(), localQ.begin() + static_cast<std::ptrdiff_t>(localHead));
            localHead = 0;
        }
        // After this side's fight is over the acknowledgements above still count, but new frames
        // are not stored.
        if (!inFight) return;
        for (size_t i = 0; i < w.inputs.size(); ++i) {
            const uint32_t f = w.first + static_cast<uint32_t>(i);
            // Takes just the next frame wanted. With 12 received and a packet starting at 10,
            // frames 10 and 11 are skipped and 12 onwards are stored, so the received frames have
            // no gaps.
            if (f != remoteReceived) continue;
            remote[f % kRemoteRing] = w.inputs[i];
            ++remoteReceived;
        }
        // A late packet describes an older moment and would distort the average.
        if (in.number > advNumber) {
            advNumber = in.number;
            // The peer's inputs say how far it has run at least (it queues
            // each frame's input at most 4 frames ahead): a peer that claims
            // to lag further, so that this side holds back for it, is not
            // believed beyond that.
            const uint32_t atLeast = remoteReceived > 4 ? remoteReceived - 4 : 0;
            // The peer's frame number is half a round trip old, so the frames it ran meanwhile are
            // added: 100 ms of round trip is 50 ms, or 3 frames. A positive sample means this side
            // is ahead.
            const double peerNow = std::max(w.localFrame, atLeast) + (haveRtt ? srtt / 2.0 / kFrameMs : 0.0);
            adv[advNext] = static_cast<double>(localFrame) - peerNow;
            advNext = (advNext + 1) % kAdvantageSamples;
            advCount = std::min(advCount + 1, kAdvantageSamples);
        }
    }

    void apply(const Parsed& m) {
        switch (m.type) {
            case Msg::Hello: return hello(m);
            case Msg::ContentParts:
                // The list is of use when the digests differed; in a session that agreed it is
                // ignored.
                if (helloDone || peerPartCount == 0) return;
                for (const auto& p : m.parts)
                    if (peerParts.size() < peerPartCount) peerParts.push_back(p);
                // Ends once the peer's list is complete. Lingering keeps this side's own list
                // going out, so the peer can name the difference too.
                if (peerParts.size() >= peerPartCount) end(contentDifference(cfg.content, peerParts), true);
                return;
            case Msg::Fighter:
                remoteFighter = m.value;
                return push({NetplayEvent::Kind::RemoteFighter, m.value, 0, {}});
            case Msg::Stage:
                remoteStage = m.value;
                return push({NetplayEvent::Kind::RemoteStage, m.value, 0, {}});
            case Msg::Rounds:
                remoteRounds = m.value;
                return push({NetplayEvent::Kind::RemoteRounds, m.value, 0, {}});
            case Msg::Ready:
                // Takes one commitment per fight. A second one for the same number is ignored, so
                // the peer cannot exchange its promise later.
                if (!helloDone || m.value != fight + 1 || peerReadyFor == m.value) return;
                peerReadyFor = m.value;
                std::memcpy(peerCommit.data(), m.bytes32.data(), 32);
                peerRevealed = false;
                push({NetplayEvent::Kind::RemoteReady, m.value, 0, {}});
                // This side's share is opened when both are ready, whichever was first; the other
                // order is handled in ready().
                if (readyFor == m.value) reveal();
                return;
            case Msg::Reveal: {
                // A share counts only after its commitment, for the next fight, and once.
                if (peerReadyFor != m.value || m.value != fight + 1 || peerRevealed) return;
                std::memcpy(peerShare.data(), m.bytes32.data(), 32);
                if (shareCommitment(peerShare) != peerCommit) {
                    end("the other side's share of the fight seed does not match what it promised");
                    return;
                }
                peerRevealed = true;
                // The fight starts when both shares are open; if this side's is not yet, reveal()
                // starts it.
                if (revealed) startFight();
                return;
            }
            case Msg::Rematch: return push({NetplayEvent::Kind::RemoteRematch, m.value, 0, {}});
            case Msg::Leave: return end("the other side left");
            case Msg::StateHash:
                // A hash from another fight would be compared with the wrong checkpoint.
                if (m.value != fight) return;
                remoteHashes.emplace_back(m.frame, m.number);
                if (remoteHashes.size() > kMaxRemoteHashes) remoteHashes.pop_front();
                return;
        }
    }

    void hello(const Parsed& m) {
        // The first hello decides. A nonzero peerPartCount means that one with another digest has
        // come already.
        if (helloDone || peerPartCount) return;
        const std::string version(m.text);
        if (m.value != kProtocol || version != cfg.gameVersion) {
            end("the other side runs version " + (version.empty() ? std::string("(none)") : version) + ", this side " +
                    cfg.gameVersion,
                true);
            return;
        }
        if (m.number != digest) {
            peerPartCount = m.frame;
            // The session does not end yet: both sides first swap their lists so that each can
            // name what differs.
            sendContentParts();
            // A peer with an empty list sends no parts, so there is nothing to wait for.
            if (peerPartCount == 0) end(contentDifference(cfg.content, {}), true);
            return;
        }
        helloDone = true;
        state = NetplayState::Lobby;
        say("connected to " + peer + (fingerprint.empty() ? "" : " (fingerprint " + fingerprint + ")"));
        push({NetplayEvent::Kind::Connected, 0, 0, {}});
    }

    void keyExchange(std::string_view bytes, const std::string& from) {
        if (bytes.size() != kKeyExchangeBytes) return drop(NetplayDrop::Malformed, from, bytes.size());
        const uint8_t step = static_cast<uint8_t>(bytes[3]);
        Bytes32 data{};
        // The length test above guarantees these 32 bytes after the 4 of the header.
        std::memcpy(data.data(), bytes.data() + 4, 32);
        // A session keyed by a secret takes no key exchange: whoever asks
        // has no key of ours.
        if (kx == Kx::Off) return drop(NetplayDrop::BadMac, from, bytes.size());
        if (host()) {
            if (step == 1) {
                // The first to ask becomes the peer. Its commitment is kept before the host shows
                // its key, so the joiner cannot choose a key to suit the host's.
                if (kx == Kx::HostIdle && !pinned) {
                    pinned = true;
                    peer = from;
                    path->setPeer(from);
                    kxCommit = data;
                    kxPair = newKxPair();
                    kx = Kx::HostOffered;
                    // Starts the silence timeout, so a joiner that goes away halfway does not keep
                    // the host waiting.
                    lastTaken = now();
                    sendKx(2, kxPair.publicKey);
                } else if (kx == Kx::HostOffered && data == kxCommit) {
                    sendKx(2, kxPair.publicKey);  // the offer was lost
                } else if (kx != Kx::Done) {
                    drop(NetplayDrop::Replayed, from, bytes.size());
                }
                return;
            }
            if (step == 3) {
                if (kx == Kx::Done && data == kxPeerKey) return;  // sent again until our first packet got there
                if (kx != Kx::HostOffered) return drop(NetplayDrop::Replayed, from, bytes.size());
                // The key shown must be the one committed to in step 1. On a mismatch the host
                // stays in HostOffered and can still take the right one.
                if (keyCommitment(data) != kxCommit)
                    return drop(NetplayDrop::BadMac, from, bytes.size());
                if (!kxKeys(kxPair, data, true, keys)) return drop(NetplayDrop::Malformed, from, bytes.size());
                kxPeerKey = data;
                haveKeys = true;
                kx = Kx::Done;
                lastTaken = now();
                fingerprint = fingerprintOf(kxPair.publicKey, data);
                say("keys agreed with " + from + ", fingerprint " + fingerprint);
                // Makes a packet due at the next update(); when it arrives the joiner stops
                // repeating its key.
                unsent = true;
                return;
            }
            return drop(NetplayDrop::Malformed, from, bytes.size());
        }
        if (step != 2) return drop(NetplayDrop::Malformed, from, bytes.size());
        if (kx != Kx::JoinCommitted) {
            // The same offer again is the answer to a repeated step 1 and needs no note.
            if (data != kxPeerKey) drop(NetplayDrop::Replayed, from, bytes.size());
            return;
        }
        if (!kxKeys(kxPair, data, false, keys)) {
            end("the host's key is not usable");
            return;
        }
        kxPeerKey = data;
        haveKeys = true;
        kx = Kx::JoinRevealing;
        lastTaken = now();
        fingerprint = fingerprintOf(data, kxPair.publicKey);
        say("keys agreed with " + from + ", fingerprint " + fingerprint);
        // In this state sendPacket() sends step 3 ahead of the session packet, so the host can
        // have the key before it needs it.
        sendPacket();
    }

    // Both sides pass the host's key first and so get the same text. 8 + 8 + 8 bits and the top 6
    // of the fourth byte make the 30 that fingerprintText() shows.
    static std::string fingerprintOf(const Bytes32& hostKey, const Bytes32& joinKey) {
        const Bytes32 d = digestOf("vornakeltrix netplay fingerprint", hostKey, joinKey);
        return fingerprintText((uint32_t{d[0]} << 22) | (uint32_t{d[1]} << 14) | (uint32_t{d[2]} << 6) | (d[3] >> 2));
    }

    // --- fights ---------------------------------------------------------------

    void reveal() {
        if (revealed) return;
        revealed = true;
        PayloadWriter w;
        w.u16(static_cast<unsigned>(readyFor));
        w.raw(myShare.data(), myShare.size());
        queue(Msg::Reveal, std::move(w.bytes));
        if (peerRevealed) startFight();
    }

    void startFight() {
        fight = readyFor;
        // Put in host and joiner order, so both machines hash the same bytes and get the same
        // seed.
        const Bytes32& hostShare = host() ? myShare : peerShare;
        const Bytes32& joinShare = host() ? peerShare : myShare;
        const Bytes32 d = digestOf("vornakeltrix netplay fight seed", hostShare, joinShare);
        seed = 0;
        // Assembled byte by byte with the lowest first, which gives the same number whatever the
        // machine's byte order.
        for (int i = 0; i < 8; ++i) seed |= uint64_t{d[i]} << (8 * i);
        // A negative setting asks for a delay from the measured round trip. Each side works out
        // its own, so the two may differ.
        delay = cfg.inputDelay >= 0 ? std::min(cfg.inputDelay, 4) : autoDelay();
        inFight = true;
        state = NetplayState::Fight;
        // Frames count from 0 again in each fight, so queues, acknowledgements and hashes of the
        // last one must go.
        localQ.clear();
        localHead = 0;
        localBase = localNext = 0;
        remoteReceived = 0;
        localFrame = 0;
        advCount = advNext = 0;
        advNumber = 0;
        remoteHashes.clear();
        // Cleared for the next fight, whose commitments begin anew.
        revealed = peerRevealed = false;
        say("fight " + std::to_string(fight) + " starts, input delay " + std::to_string(delay) + ", round trip " +
            std::to_string(static_cast<int>(srtt + 0.5)) + " ms");
        push({NetplayEvent::Kind::FightStarts, fight, seed, {}});
    }

    // Half the round trip is how late the peer's inputs come; each frame of
    // delay covers two of those frames' worth so rollbacks stay short
    // without the controls feeling slow: 0 on a LAN, 1 at about 30 ms one
    // way, 2 at 60, 4 from about 110.
    int autoDelay() const {
        const double oneWay = srtt / 2.0;
        // A round trip of 60 ms is 30 one way: 26 / 33.3 is 0.78, rounded up to 1. Up to 8 ms of
        // round trip, or before a first measurement, the result is 0.
        return std::clamp(static_cast<int>(std::ceil((oneWay - 4.0) / (2.0 * kFrameMs))), 0, 4);
    }
};

NetplaySession::NetplaySession(std::shared_ptr<DatagramPath> path, NetplayConfig config)
    : impl_(std::make_unique<Impl>(std::move(path), std::move(config))) {
    Impl* i = impl_.get();
    // The path keeps a plain pointer to the Impl, which lives on the heap and stays put; the
    // destructor takes the receiver away again.
    impl_->path->setReceiver([i](std::string_view bytes, const std::string& from) { i->receive(bytes, from); });
    impl_->start();
    // Brings the hello out at once where a secret gave the keys. A joiner without one starts its
    // exchange in update().
    if (impl_->state != NetplayState::Ended) impl_->sendPacket();
}

NetplaySession::~NetplaySession() {
    // The path is shared and may outlive the session, so it must stop calling into the Impl before
    // that is destroyed. No leave message is sent from here.
    impl_->path->setReceiver(nullptr);
    impl_->path->close();
}

// Has to be called regularly: timeouts, resending and keep-alives all happen here, with no thread
// or timer behind them.
void NetplaySession::update() {
    Impl& s = *impl_;
    const double t = s.now();
    if (s.state == NetplayState::Ended) {
        // A lingering session goes on sending until the peer has acknowledged everything or the
        // time is up.
        if (t < s.lingerUntil && !s.outQ.empty() && t - s.lastSent >= kKeepAliveSeconds) s.sendPacket();
        return;
    }
    const uint64_t overflow = s.path->overflowDrops();
    s.counters.drops[static_cast<size_t>(NetplayDrop::Overflow)] = overflow;
    if (s.lastTaken < 0) {
        // A host waits for its first peer without a limit; a joiner gives up after connectSeconds.
        if (!s.host() && t - s.startedAt > s.cfg.connectSeconds) {
            s.end("no answer from " + s.path->peerText());
            return;
        }
    } else if (t - s.lastTaken > s.cfg.silenceSeconds) {
        s.end("connection lost");
        return;
    }
    // Repeated until the host's offer arrives, as either datagram may be lost.
    if (s.kx == Impl::Kx::JoinCommitted && t - s.kxLastSent >= kKeyExchangeResend) {
        s.kxLastSent = t;
        s.sendKx(1, s.kxCommit);
    }
    if (s.unsent || t - s.lastSent >= kKeepAliveSeconds) s.sendPacket();
}

// Sends now, without waiting for the keep-alive interval. step() calls it so that inputs leave in
// the frame they were made.
void NetplaySession::flush() {
    if (impl_->state != NetplayState::Ended) impl_->sendPacket();
}

bool NetplaySession::nextEvent(NetplayEvent& out) {
    if (impl_->events.empty()) return false;
    out = std::move(impl_->events.front());
    impl_->events.pop_front();
    return true;
}

NetplayState NetplaySession::state() const { return impl_->state; }
NetplayRole NetplaySession::role() const { return impl_->cfg.role; }
const std::string& NetplaySession::endReason() const { return impl_->endReason; }
const std::string& NetplaySession::fingerprint() const { return impl_->fingerprint; }
// A host may have a secret and still have agreed keys by exchange; the fingerprint, which the
// exchange alone sets, tells the two apart.
bool NetplaySession::keyedBySecret() const { return !impl_->cfg.secret.empty() && impl_->fingerprint.empty(); }
const DatagramPath& NetplaySession::path() const { return *impl_->path; }
const NetplayCounters& NetplaySession::counters() const {
    impl_->counters.drops[static_cast<size_t>(NetplayDrop::Overflow)] = impl_->path->overflowDrops();
    return impl_->counters;
}
// 0 until a first sample has been taken.
double NetplaySession::roundTripMs() const { return impl_->srtt; }

namespace {
// Choices are taken during a fight as well as between fights.
bool lobbyOpen(NetplaySession::Impl& s) { return s.state == NetplayState::Lobby || s.state == NetplayState::Fight; }
}  // namespace

// The number travels as one byte, hence the limit of 255. True means that the choice was valid and
// passed on for sending, not that the peer has it.
bool NetplaySession::chooseFighter(int fighter) {
    if (!lobbyOpen(*impl_) || fighter < 0 || fighter > 255) return false;
    PayloadWriter w;
    w.u8(static_cast<unsigned>(fighter));
    impl_->queue(Msg::Fighter, std::move(w.bytes));
    return true;
}

bool NetplaySession::chooseStage(int stage) {
    if (!lobbyOpen(*impl_) || stage < 0 || stage > 255) return false;
    PayloadWriter w;
    w.u8(static_cast<unsigned>(stage));
    impl_->queue(Msg::Stage, std::move(w.bytes));
    return true;
}

bool NetplaySession::setRounds(int roundWins) {
    // The same range as in parseMessage(); a value outside it would make the peer refuse each
    // packet that carries it.
    if (!lobbyOpen(*impl_) || roundWins < 1 || roundWins > 9) return false;
    PayloadWriter w;
    w.u8(static_cast<unsigned>(roundWins));
    impl_->queue(Msg::Rounds, std::move(w.bytes));
    return true;
}

void NetplaySession::ready() {
    Impl& s = *impl_;
    if (s.state != NetplayState::Lobby) return;
    const int n = s.fight + 1;
    // A second call must not draw a new share, since the peer already holds the commitment to the
    // first.
    if (s.readyFor == n) return;
    s.readyFor = n;
    s.revealed = false;
    randomBytes(s.myShare.data(), s.myShare.size());
    const Bytes32 commit = shareCommitment(s.myShare);
    PayloadWriter w;
    w.u16(static_cast<unsigned>(n));
    w.raw(commit.data(), commit.size());
    // Queued ahead of the Reveal, and the channel keeps the order, so the peer has the commitment
    // before the share.
    s.queue(Msg::Ready, std::move(w.bytes));
    if (s.peerReadyFor == n) s.reveal();
}

void NetplaySession::rematch() {
    if (impl_->state != NetplayState::Lobby) return;
    PayloadWriter w;
    w.u16(static_cast<unsigned>(impl_->fight));
    impl_->queue(Msg::Rematch, std::move(w.bytes));
}

void NetplaySession::leave() {
    Impl& s = *impl_;
    if (s.state == NetplayState::Ended) return;
    // Queued before end(), after which queue() takes nothing more.
    s.queue(Msg::Leave, {});
    // The peer is told a few times over; nobody waits for its answer.
    for (int i = 0; i < kLeavePackets; ++i) s.sendPacket();
    s.end("you left", true);
}

int NetplaySession::remoteFighter() const { return impl_->remoteFighter; }
int NetplaySession::remoteStage() const { return impl_->remoteStage; }
int NetplaySession::remoteRounds() const { return impl_->remoteRounds; }
int NetplaySession::fightNumber() const { return impl_->fight; }
uint64_t NetplaySession::fightSeed() const { return impl_->seed; }
int NetplaySession::inputDelay() const { return impl_->delay; }

void NetplaySession::queueLocalInput(uint32_t frame, const NetplayInput& input) {
    Impl& s = *impl_;
    // Frames must come one after another from 0; one out of turn is ignored without a report.
    if (!s.inFight || frame != s.localNext) return;
    // A peer that acknowledges nothing would let the queue grow without end, so the session ends
    // here.
    if (s.localQ.size() - s.localHead >= kMaxUnacked) {
        s.end("the other side stopped acknowledging inputs");
        return;
    }
    s.localQ.push_back(input);
    ++s.localNext;
}

uint32_t NetplaySession::remoteFramesReceived() const { return impl_->remoteReceived; }

// Valid for frames below remoteFramesReceived() and no more than kRemoteRing behind it; beyond
// that the slot holds another frame's input. The reference is to a slot that will be written
// again.
const NetplayInput& NetplaySession::remoteInput(uint32_t frame) const { return impl_->remote[frame % kRemoteRing]; }

void NetplaySession::setLocalFrame(uint32_t frame) { impl_->localFrame = frame; }

// The mean of the latest samples, in frames, positive when this side is ahead. It is 0 without
// samples, so no frame is skipped for lack of data.
double NetplaySession::frameAdvantage() const {
    const Impl& s = *impl_;
    if (s.advCount == 0) return 0.0;
    double sum = 0;
    for (int i = 0; i < s.advCount; ++i) sum += s.adv[i];
    return sum / s.advCount;
}

void NetplaySession::frameSkipped() {
    // The samples were taken before this side held back a frame. Lowering them makes the average
    // show it at once and not ask for the same frame again.
    for (int i = 0; i < impl_->advCount; ++i) impl_->adv[i] -= 1.0;
}

void NetplaySession::sendStateHash(uint32_t frame, uint64_t hash) {
    Impl& s = *impl_;
    if (s.fight == 0) return;
    PayloadWriter w;
    // The fight number goes along so that the peer can tell a late hash from one of its current
    // fight.
    w.u16(static_cast<unsigned>(s.fight));
    w.u32(frame);
    w.u64(hash);
    s.queue(Msg::StateHash, std::move(w.bytes));
}

// Empty when the hash has not come yet, or when more than kMaxRemoteHashes have come since.
std::optional<uint64_t> NetplaySession::remoteStateHash(uint32_t frame) const {
    for (const auto& [f, h] : impl_->remoteHashes)
        if (f == frame) return h;
    return std::nullopt;
}

void NetplaySession::endFight() {
    Impl& s = *impl_;
    if (!s.inFight) return;
    // Inputs the peer has not acknowledged still go with each packet: it
    // may need them to reach the end itself.
    s.inFight = false;
    // Back in the lobby, where ready() can agree on the next fight; it refuses while the state is
    // still Fight.
    if (s.state == NetplayState::Fight) s.state = NetplayState::Lobby;
}

}  // namespace vk
