/*
 * Runs two netplay sessions against each other in one process, on simulated time and a simulated
 * link, with a small deterministic game on each side. Each tick moves the shared time on, delivers
 * what the link holds, drains both sides' events and then steps each side that is due by its own
 * clock. A side updates its session until the fight starts, and from then on steps a rollback core
 * that drives its game through callbacks. Inputs that really ran are recorded, so the fight can be
 * replayed without a network and both sides' hashes compared with that replay.
 */
#include "netplay_fixture.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdio>

#include "platform/hash.h"

namespace vktest {

using namespace vk;

// --- the toy game --------------------------------------------------------------

RollbackCallbacks ToyGame::callbacks() {
    // The callbacks capture this object's address, so the game must stay where it is for as long
    // as a core holds them. Only the first fault is kept, since later ones tend to follow from it.
    RollbackCallbacks c;
    c.save = [this](uint32_t f) {
        if (f != state.frame && fault.empty())
            fault = "save of frame " + std::to_string(f) + " while the state is at " + std::to_string(state.frame);
        // The saves form a ring: frame f overwrites frame f - kSaves.
        saves_[f % kSaves] = {f, state};
    };
    c.load = [this](uint32_t f) {
        // A slot may by now hold another frame with the same remainder, so its number is checked
        // before use. On a mismatch the state is left as it is and the fault is recorded.
        if (saves_[f % kSaves].frame != f || saves_[f % kSaves].state.frame != f) {
            if (fault.empty()) fault = "load of frame " + std::to_string(f) + ", which is not saved";
            return;
        }
        state = saves_[f % kSaves].state;
    };
    c.advance = [this](const FrameInputs& in, bool resimulating) {
        if (resimulating) ++resimulated;
        advance(in);
        // A frame that is run again after a rollback overwrites its earlier hash, so the entry
        // tells how the frame came out the last time.
        if (hashAfter.size() <= in.frame) hashAfter.resize(in.frame + 1);
        hashAfter[in.frame] = hash();
    };
    c.hash = [this] { return hash(); };
    return c;
}

void ToyGame::advance(const FrameInputs& in) {
    if (in.frame != state.frame && fault.empty())
        fault = "frame " + std::to_string(in.frame) + " run on the state of " + std::to_string(state.frame);
    // Side 0 moves and strikes before side 1 moves, so the order matters. From positions 0 and
    // 300, side 0 stepping right by 3 is at distance 297 and hits; if side 1 then steps right as
    // well, the distance is 300 again and its own strike misses.
    for (int i = 0; i < 2; ++i) {
        const auto& a = in.bySide[i].axes;
        state.x[i] = std::clamp(state.x[i] + static_cast<int32_t>(a[0] * 3.f), -500, 500);
        if (a[2] > 0.5f && std::abs(state.x[0] - state.x[1]) < 300) state.health[1 - i] -= a[1] < 0 ? 2 : 1;
        // The exact bits of every axis go into the mix, even of axes that move nothing, so any
        // wrongly delivered input is meant to show in the hash.
        for (float v : a) state.mix = (state.mix ^ std::bit_cast<uint32_t>(v)) * kFnv1a64Prime;
    }
    state.mix = (state.mix ^ state.frame) * kFnv1a64Prime;
    // Makes this side drift from the truth on purpose, from the chosen frame on, for tests of a
    // desync.
    if (state.frame >= corruptFrom) state.health[0] += 1;
    ++state.frame;
}

// Each value continues the hash of the one before, so the order of the fields is part of the
// result.
uint64_t ToyGame::hash() const {
    uint64_t h = kFnv1a64Basis;
    for (int32_t v : state.x) h = fnv1a64(&v, sizeof v, h);
    for (int32_t v : state.health) h = fnv1a64(&v, sizeof v, h);
    h = fnv1a64(&state.mix, sizeof state.mix, h);
    return fnv1a64(&state.frame, sizeof state.frame, h);
}

// The same seed gives the same sequence, which keeps runs repeatable. The top 53 bits divided by 2
// to the 53rd give a value from 0 up to but not including 1.
double Mashing::uniform() {
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}

// An axis keeps its value unless its draw falls below chance_, so inputs are held over several
// frames as a player's would be. The first two axes pick a direction (a draw of 0.8 gives index 3,
// which is 0.5); the others flip between 0 and 1.
NetplayInput Mashing::next() {
    static constexpr float kDirections[] = {-1.f, 0.f, 1.f, 0.5f};
    for (size_t k = 0; k < kNetplayAxes; ++k) {
        if (uniform() >= chance_) continue;
        if (k < 2)
            cur_.axes[k] = kDirections[static_cast<int>(uniform() * 4) & 3];
        else
            cur_.axes[k] = cur_.axes[k] == 0.f ? 1.f : 0.f;
    }
    return cur_;
}

// --- the pair ---------------------------------------------------------------------

NetplayPair::NetplayPair(const PairOptions& o) : link(o.seed) {
    log.setEcho(false);
    link.setConditions(o.conditions);
    auto make = [&](NetplaySide& side, NetplayRole role) {
        NetplayConfig c;
        c.role = role;
        const bool isHost = role == NetplayRole::Host;
        c.secret = isHost ? o.hostSecret : o.joinSecret;
        c.allowKeyExchange = isHost && o.hostTakesKeyExchange;
        c.gameVersion = isHost ? o.hostVersion : o.joinVersion;
        c.content = isHost ? o.hostContent : o.joinContent;
        c.inputDelay = o.inputDelay;
        c.log = &log;
        side.clockRate = isHost ? 1.0 : o.joinClockRate;
        side.startAt = isHost ? 0.0 : o.joinStartsAt;
        NetplaySide* s = &side;
        // The session's clock reads the pair's time at this side's rate, through pointers to the
        // pair and the side, so the pair must not move once built.
        c.clock = [this, s] { return t_ * s->clockRate; };
        // Doubling the seed gives each side its own: seed 7 makes 14 for the host and 15 for the
        // joiner.
        side.hands = std::make_unique<Mashing>(o.seed * 2 + (isHost ? 0 : 1));
        auto path = link.end(isHost ? SimulatedLink::Host : SimulatedLink::Join);
        if (!isHost && o.wrapJoinPath) path = o.wrapJoinPath(path);
        side.session = std::make_unique<NetplaySession>(path, c);
    };
    make(host, NetplayRole::Host);
    make(join, NetplayRole::Join);
}

NetplayPair::~NetplayPair() = default;

void NetplayPair::stepSide(NetplaySide& s) {
    if (s.core) {
        const FrameReport r = s.core->step(s.hands->next());
        ++s.actions[r.action];
        if (r.action == FrameAction::Advanced) {
            if (s.localRan.size() <= r.frame) s.localRan.resize(r.frame + 1);
            // The input is taken from the report, not from the draw above, because a step may not
            // advance and the frame may run with an input drawn earlier.
            s.localRan[r.frame] = r.inputs.bySide[s.core->localSide()];
        }
    } else {
        s.session->update();
    }
    drainEvents(s);
}

void NetplayPair::drainEvents(NetplaySide& s) {
    NetplayEvent e;
    while (s.session->nextEvent(e)) {
        if (e.kind == NetplayEvent::Kind::Connected && s.autoReady) s.session->ready();
        if (e.kind == NetplayEvent::Kind::FightStarts) {
            // The reset clears the state, hashes and fault of an earlier fight but must keep a
            // corruption the test asked for beforehand.
            const uint32_t corrupt = s.game.corruptFrom;
            s.game = ToyGame{};  // the callbacks hold the same object
            s.game.corruptFrom = corrupt;
            s.localRan.clear();
            s.core = std::make_unique<RollbackCore>(*s.session, s.game.callbacks());
        }
        s.events.push_back(e);
    }
}

void NetplayPair::tick() {
    t_ += 0.001;
    link.deliver(t_);
    drainEvents(host);
    drainEvents(join);
    for (NetplaySide* s : {&host, &join}) {
        if (t_ < s->startAt) continue;
        const double local = (t_ - s->startAt) * s->clockRate;
        // Step n is due at n/60 s of the side's own time, so at rate 1 step 3 falls on 0.05 s. The
        // small tolerance keeps rounding in the summed milliseconds from putting it off by a tick.
        if (local + 1e-9 >= static_cast<double>(s->steps) / 60.0) {
            ++s->steps;
            stepSide(*s);
        }
    }
}

// The limit is in simulated seconds, about 1000 ticks each. A condition that already holds returns
// without a tick.
bool NetplayPair::runUntil(const std::function<bool()>& done, double seconds) {
    const double stop = t_ + seconds;
    while (!done() && t_ < stop) tick();
    return done();
}

bool NetplayPair::fighting() const { return host.core && join.core; }

// An ended session also stops the wait, as it would otherwise use up the whole limit. The frames
// are therefore tested again afterwards, and fighting() comes first because the cores are null
// before the fight.
bool NetplayPair::fightFor(uint32_t frames, double maxSeconds) {
    return runUntil(
        [&] {
            return (fighting() && host.core->confirmedFrame() >= frames && join.core->confirmedFrame() >= frames) ||
                   host.session->state() == NetplayState::Ended || join.session->state() == NetplayState::Ended;
        },
        maxSeconds) &&
           fighting() && host.core->confirmedFrame() >= frames && join.core->confirmedFrame() >= frames;
}

// Entry f is the hash after frame f, from a fresh game fed both sides' own inputs in order. It
// stops at the shorter record: 600 frames asked with 590 run by the joiner give 590 entries.
std::vector<uint64_t> NetplayPair::truth(uint32_t frames) const {
    ToyGame g;
    std::vector<uint64_t> out;
    for (uint32_t f = 0; f < frames && f < host.localRan.size() && f < join.localRan.size(); ++f) {
        FrameInputs in;
        in.frame = f;
        in.bySide = {host.localRan[f], join.localRan[f]};
        g.advance(in);
        out.push_back(g.hash());
    }
    return out;
}

// An empty result means agreement. Faults come first because they explain a mismatch better than a
// hash does. Ask only for frames both sides have confirmed, as with fightFor, since later ones may
// still rest on predicted input.
std::string NetplayPair::checkAgainstTruth(uint32_t frames) const {
    if (!host.game.fault.empty()) return "host: " + host.game.fault;
    if (!join.game.fault.empty()) return "joiner: " + join.game.fault;
    const std::vector<uint64_t> t = truth(frames);
    if (t.size() < frames) return "only " + std::to_string(t.size()) + " frames ran on both sides";
    for (uint32_t f = 0; f < frames; ++f) {
        if (host.game.hashAfter.size() <= f || host.game.hashAfter[f] != t[f])
            return "host differs from the truth after frame " + std::to_string(f);
        if (join.game.hashAfter.size() <= f || join.game.hashAfter[f] != t[f])
            return "joiner differs from the truth after frame " + std::to_string(f);
    }
    return "";
}

// Needs a side whose fight has started, as the core is used unchecked. With zero seconds the rate
// is shown as 0 instead of dividing.
std::string figures(const NetplaySide& s, double seconds) {
    const RollbackCounters& c = s.core->counters();
    char line[256];
    std::snprintf(line, sizeof line,
                  "rollbacks/s %5.2f  rolled back %5llu  longest %d  stalls %3llu  waited %4llu  skipped %3llu  "
                  "delay %d  rtt %5.1f ms",
                  seconds > 0 ? static_cast<double>(c.rollbacks) / seconds : 0.0,
                  static_cast<unsigned long long>(c.framesRolledBack), c.longestRollback,
                  static_cast<unsigned long long>(c.stalls), static_cast<unsigned long long>(c.framesWaited),
                  static_cast<unsigned long long>(c.framesSkipped), c.inputDelay, s.session->roundTripMs());
    return line;
}

}  // namespace vktest
