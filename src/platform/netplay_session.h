#pragma once
// The netplay session: two machines agreeing on a match and trading the
// fighters' inputs frame by frame, over any DatagramPath.
//
// What it carries (the packet layout, timers and checks are written down
// in docs/architecture.md, "Netplay"):
//   - a reliable, ordered channel of session messages: the hello (game
//     version and content digests; a difference is refused, naming it),
//     fighter and stage choices, the round setting, ready (with each side's
//     share of the fight seed), rematch, leave, and the state hashes of
//     confirmed frames;
//   - per-frame inputs: every packet carries each local input the peer has
//     not acknowledged, so one lost packet costs nothing, and the last
//     remote frame received;
//   - the round trip, measured on every packet; the frame advantage that
//     time synchronisation reads.
//
// Security: every packet carries a MAC with a key only the two sides hold
// (from the host's match code, or agreed by key exchange for a join by
// address); packets that fail it, come from another address, are replays,
// too long, malformed, far out of range of the fight's frames or carry
// impossible input values are dropped and counted, with a log line now and
// then. Nothing a peer sends can make this side wait, grow without bound
// or crash; a peer that falls silent for 5 s ends the session ("connection
// lost").
//
// Main thread only. Time comes from NetplayConfig::clock (real seconds),
// so tests step it by hand.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/netplay_code.h"
#include "platform/netplay_path.h"

namespace vk {

class Log;

// One fighter's input for one frame: the values of its named axes, in the
// order of the game's fighter-axis list (src/common/fighter_axes.h: the
// two directions, then the buttons). Finite and within [-1, 1], as the
// link takes remote presses.
inline constexpr size_t kNetplayAxes = 10;
struct NetplayInput {
    std::array<float, kNetplayAxes> axes{};
    bool operator==(const NetplayInput& o) const;  // by bits: -0 and 0 differ, as the replays keep them
};

// A part of the game's content and its digest; the hello compares them.
struct ContentPart {
    std::string name;  // "data/fighters/kuro.json"
    uint64_t digest = 0;
};

enum class NetplayRole { Host, Join };

struct NetplayConfig {
    NetplayRole role = NetplayRole::Host;
    // The match secret of the host's code (both sides), or of the lobby
    // that paired them; at least 8 bytes. Empty: a join by address, keyed
    // by key exchange.
    std::vector<uint8_t> secret;
    // Host: also take a joiner without the secret, by key exchange (then
    // both sides should compare fingerprint() before they fight).
    bool allowKeyExchange = false;
    std::string gameVersion;
    std::vector<ContentPart> content;
    // Input delay in frames: -1 picks it from the round trip when a fight
    // starts, 0 to 4 fixes it.
    int inputDelay = -1;
    double silenceSeconds = 5.0;   // a peer silent this long: "connection lost"
    double connectSeconds = 10.0;  // no answer to the hello this long: the join gives up
    // Real seconds, only ever increasing. Empty: the steady clock.
    std::function<double()> clock;
    Log* log = nullptr;  // drop lines and state changes; null: said nowhere
};

enum class NetplayState {
    Connecting,  // hello (and, for a join by address, the key exchange) under way
    Lobby,       // hellos agree: choices, ready
    Fight,       // both ready, the seed agreed: inputs flow
    Ended,       // left, refused, lost: endReason() says which
};
const char* netplayStateText(NetplayState s);

// Why packets were dropped, for the counters and the log lines.
enum class NetplayDrop {
    Oversized,     // longer than any packet of ours
    OtherAddress,  // not from the peer's address
    Malformed,     // too short, not ours, or its content does not parse
    BadMac,        // the authentication code does not check out
    Replayed,      // a packet number seen before, or too old to tell
    OutOfRange,    // frames far outside the fight's, or an ack of frames never sent
    BadValue,      // an input value not finite or outside [-1, 1]
    Overflow,      // the path threw it away before anyone looked (a flood)
    Count
};
const char* netplayDropText(NetplayDrop d);

struct NetplayCounters {
    std::array<uint64_t, static_cast<size_t>(NetplayDrop::Count)> drops{};
    uint64_t packetsSent = 0;
    uint64_t packetsTaken = 0;
    uint64_t drop(NetplayDrop d) const { return drops[static_cast<size_t>(d)]; }
    uint64_t totalDrops() const;
};

// What the peer did, in the order it came; the game takes them with
// NetplaySession::nextEvent.
struct NetplayEvent {
    enum class Kind {
        Connected,      // hellos agree
        RemoteFighter,  // value: the fighter index the peer chose
        RemoteStage,    // value: the stage index
        RemoteRounds,   // value: round wins to win the fight
        RemoteReady,    // the peer is ready for fight `value`
        FightStarts,    // value: fight number; seed: the agreed seed
        RemoteRematch,  // the peer asks for another fight
        Ended,          // text: why (the peer left, connection lost, refused)
    };
    Kind kind = Kind::Connected;
    int value = 0;
    uint64_t seed = 0;
    std::string text;
};

class NetplaySession {
public:
    NetplaySession(std::shared_ptr<DatagramPath> path, NetplayConfig config);
    ~NetplaySession();
    NetplaySession(const NetplaySession&) = delete;
    NetplaySession& operator=(const NetplaySession&) = delete;

    // Once a frame: timers (resends, keep-alive, the silence limit) and a
    // packet when one is due. Datagrams themselves are taken as the path
    // delivers them.
    void update();
    // Sends a packet now (the rollback core does after each frame, so a
    // new input leaves at once).
    void flush();
    bool nextEvent(NetplayEvent& out);

    NetplayState state() const;
    NetplayRole role() const;
    // Why the session ended; empty before.
    const std::string& endReason() const;
    // For a join by address: six characters both sides show, equal only
    // when nobody sits between them. Empty for a session keyed by a code.
    const std::string& fingerprint() const;
    bool keyedBySecret() const;
    const DatagramPath& path() const;
    const NetplayCounters& counters() const;
    // Smoothed round trip; 0 before the first measurement.
    double roundTripMs() const;

    // The lobby. Each is sent reliably; values outside the game's ranges
    // (fighter and stage 0-255, rounds 1-9) are refused here and from the peer.
    bool chooseFighter(int fighter);
    bool chooseStage(int stage);
    bool setRounds(int roundWins);
    // Ready for the next fight with what is chosen. Once both sides are
    // ready and have opened their shares of the seed, FightStarts comes.
    void ready();
    void rematch();
    // Tells the peer and ends here at once ("you left").
    void leave();
    // The peer's latest choices (-1 while none came).
    int remoteFighter() const;
    int remoteStage() const;
    int remoteRounds() const;

    // --- the fight, for the rollback core ---
    int fightNumber() const;  // 0 before the first fight
    uint64_t fightSeed() const;
    // The input delay this side plays the fight with (fixed when it starts).
    int inputDelay() const;
    // This side's input for `frame` (each frame once, in order from 0).
    void queueLocalInput(uint32_t frame, const NetplayInput& input);
    // Frames of the peer received without a gap: inputs 0..n-1 are known.
    uint32_t remoteFramesReceived() const;
    // The peer's input for a frame it sent (frame < remoteFramesReceived()).
    const NetplayInput& remoteInput(uint32_t frame) const;
    // The frame this side is about to run (the core says so each frame):
    // packets carry it, and remote frames are judged against it.
    void setLocalFrame(uint32_t frame);
    // How many frames this side runs ahead of the peer, averaged over the
    // last packets (the peer's frame as it said, plus half the round trip).
    double frameAdvantage() const;
    // This side just let a frame go by for time synchronisation.
    void frameSkipped();
    // State hashes of confirmed frames, both ways.
    void sendStateHash(uint32_t frame, uint64_t hash);
    std::optional<uint64_t> remoteStateHash(uint32_t frame) const;
    // The fight is over here (the game decided it): inputs stop.
    void endFight();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vk
