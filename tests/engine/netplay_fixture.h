#pragma once
// Two netplay sessions over the simulated link, each driving a tiny
// deterministic game through the rollback core, on a clock stepped by hand
// (1 ms ticks; each side runs its frames at its own 60 Hz).
//
// The toy game is small on purpose but misses nothing: every input bit of
// both sides goes into its state, so a frame run with a wrong input, a load
// of the wrong save or a frame run twice shows in the hash. Each side keeps
// the hash after every frame as it last ran it; the truth is the same game
// run once, offline, with the inputs each side really gave.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/netplay_rollback.h"
#include "platform/netplay_session.h"
#include "platform/netplay_sim_link.h"

namespace vktest {

struct ToyState {
    std::array<int32_t, 2> x{-100, 100};
    std::array<int32_t, 2> health{1000, 1000};
    uint64_t mix = 1469598103934665603ull;
    uint32_t frame = 0;
};

class ToyGame {
public:
    using State = ToyState;

    vk::RollbackCallbacks callbacks();
    void advance(const vk::FrameInputs& in);
    uint64_t hash() const;

    State state;
    // The hash after frame f, as it last ran.
    std::vector<uint64_t> hashAfter;
    // Set when the core loads a frame it did not save, or one too old.
    std::string fault;
    int resimulated = 0;
    // From this frame on the state goes wrong by one (a desync on purpose).
    uint32_t corruptFrom = UINT32_MAX;

private:
    static constexpr size_t kSaves = 16;
    struct Save {
        uint32_t frame = UINT32_MAX;
        ToyState state;
    };
    std::array<Save, kSaves> saves_{};
};

// A player's hands: each frame, each axis changes now and then, to values a
// pad gives (directions -1, 0, 1 and a half-tilt; buttons 0 and 1).
class Mashing {
public:
    explicit Mashing(uint64_t seed, double changeChance = 0.06) : rng_(seed), chance_(changeChance) {}
    vk::NetplayInput next();

private:
    double uniform();
    uint64_t rng_;
    double chance_;
    vk::NetplayInput cur_{};
};

struct NetplaySide {
    std::unique_ptr<vk::NetplaySession> session;
    std::unique_ptr<vk::RollbackCore> core;
    ToyGame game;
    std::unique_ptr<Mashing> hands;
    double clockRate = 1.0;  // this side's seconds per link second
    double startAt = 0;      // link seconds when it starts stepping
    uint64_t steps = 0;      // frames of its own game loop
    std::vector<vk::NetplayEvent> events;
    std::map<vk::FrameAction, uint64_t> actions;
    // The local input each frame ran with (never changes once run).
    std::vector<vk::NetplayInput> localRan;
    bool autoReady = true;
};

struct PairOptions {
    vk::LinkConditions conditions;
    uint64_t seed = 7;
    std::string hostVersion = "1.0.0", joinVersion = "1.0.0";
    std::vector<vk::ContentPart> hostContent{{"data/fighters/kuro.json", 11}, {"data/stages/dojo.json", 22}};
    std::vector<vk::ContentPart> joinContent{{"data/fighters/kuro.json", 11}, {"data/stages/dojo.json", 22}};
    std::vector<uint8_t> hostSecret{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> joinSecret{1, 2, 3, 4, 5, 6, 7, 8};
    bool hostTakesKeyExchange = false;
    int inputDelay = -1;
    double joinClockRate = 1.0;
    double joinStartsAt = 0.02;
    // Stands between the joiner's session and its end of the link (a
    // cheating joiner's rewrites).
    std::function<std::shared_ptr<vk::DatagramPath>(std::shared_ptr<vk::DatagramPath>)> wrapJoinPath;
};

class NetplayPair {
public:
    explicit NetplayPair(const PairOptions& o = {});
    ~NetplayPair();

    // One millisecond of link time: deliveries, then each side whose frame is due.
    void tick();
    // Ticks until done() or `seconds` of link time passed; returns done().
    bool runUntil(const std::function<bool()>& done, double seconds);
    // Both sessions in a fight with their cores made.
    bool fighting() const;
    // Runs until both sides have confirmed `frames` frames of the fight.
    bool fightFor(uint32_t frames, double maxSeconds = 120);

    // The hashes the same inputs give, run once without the network.
    std::vector<uint64_t> truth(uint32_t frames) const;
    // "" when both sides' hashes after each frame below `frames` equal the
    // truth; else the first frame and side that differ.
    std::string checkAgainstTruth(uint32_t frames) const;

    double now() const { return t_; }
    vk::SimulatedLink link;
    vk::Log log;
    NetplaySide host, join;

private:
    void stepSide(NetplaySide& s);
    void drainEvents(NetplaySide& s);
    double t_ = 0;
};

// Figures of one side for the printed table.
std::string figures(const NetplaySide& s, double seconds);

}  // namespace vktest
