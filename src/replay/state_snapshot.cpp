/*
 * Turns the state of a running fight into a fixed run of 32-bit words and compares two such runs
 * bit for bit. take() pushes the words in the order fields() lists them, and firstDifference()
 * walks the same table to turn an offset back into a name and readable text. Nothing but that
 * shared order ties the two together, so a field added, moved or widened in one must change in the
 * other. Single values are stored so that they can be printed; larger groups are folded into a
 * hash, which can only tell that something in them differs.
 */
#include "replay/state_snapshot.h"

#include <bit>
#include <sstream>

#include "fighter/fighter_controller.h"
#include "match/game_controller.h"
#include "common/game_wide_state.h"
#include "match/increase_beam.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/hash.h"
#include "platform/physics.h"

namespace vk {

namespace {

// FNV-1a, 32 bits: enough to tell two states apart, a few per checkpoint.
class Hasher {
public:
    // The hash so far goes back in as the starting value, so calls chain and their order is part
    // of the result.
    void bytes(const void* p, size_t n) { h_ = fnv1a32(p, n, h_); }
    void u32(uint32_t v) { bytes(&v, 4); }
    // Works on the bit pattern, so there is no tolerance: even 0.0 and -0.0 hash differently.
    void f(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void i(int v) { u32(static_cast<uint32_t>(v)); }
    void b(bool v) { u32(v ? 1u : 0u); }
    void v3(const Vec3& v) {
        f(v.x);
        f(v.y);
        f(v.z);
    }
    void s(const std::string& t) {
        bytes(t.data(), t.size());
        // Marks the end of the string. Without it "ab" then "c" would feed the same bytes as "a"
        // then "bc".
        u32(0xFFu);
    }
    uint32_t value() const { return h_; }

private:
    uint32_t h_ = kFnv1a32Basis;
};

// Up to four layers' current states, a byte each: the state's place in its
// layer (255 for none), so a message can name them.
uint32_t packedStates(const Animator* a) {
    // Starts with 255 in all four bytes, so layers that do not exist need no further work. Two
    // layers in states 2 and 5 give 0xFFFF0502, the first layer in the lowest byte.
    uint32_t out = 0xFFFFFFFFu;
    if (!a || !a->controller()) return out;
    const auto& layers = a->controller()->layers;
    for (int l = 0; l < 4 && l < static_cast<int>(layers.size()) && l < a->layerCount(); ++l) {
        const std::string name = a->currentStateName(l);
        uint32_t idx = 0xFF;
        // Stops at index 254, since 255 means none. There is no early exit: if two states share a
        // name, the later index is kept.
        for (size_t k = 0; k < layers[static_cast<size_t>(l)].states.size() && k < 255; ++k)
            if (layers[static_cast<size_t>(l)].states[k].name == name) idx = static_cast<uint32_t>(k);
        // The byte holds all ones at this point, so it has to be cleared before the index can be
        // or-ed in.
        out &= ~(0xFFu << (8 * l));
        out |= idx << (8 * l);
    }
    return out;
}

// Covers what packedStates() leaves out: progress through the state, transitions, parameters and
// speed, on every layer and not just the first four. Gives 0 without an animator or controller.
uint32_t animationHash(const Animator* a) {
    Hasher h;
    if (!a || !a->controller()) return 0;
    for (int l = 0; l < a->layerCount(); ++l) {
        h.f(a->normalizedTime(l));
        h.b(a->isInTransition(l));
        h.s(a->nextStateName(l));
    }
    // Parameters go in by value in the controller's order, without their names, so reordering them
    // changes the hash.
    for (const AnimParameter& p : a->controller()->parameters) {
        switch (p.kind) {
            case ParamKind::Trigger: h.b(a->getTrigger(p.name)); break;
            case ParamKind::Bool: h.b(a->getBool(p.name)); break;
            case ParamKind::Int: h.i(a->getInteger(p.name)); break;
            case ParamKind::Float: h.f(a->getFloat(p.name)); break;
        }
    }
    h.f(a->speed);
    return h.value();
}

// Adds one fighter's balls to a hash the caller shares between both fighters. The count goes
// first, and a reference whose object is gone still adds a false, so a ball missing in one run
// shows up.
void hashBalls(Hasher& h, const FighterController* f) {
    if (!f) return;
    h.i(static_cast<int>(f->mainPowerBallTemp.size()));
    for (const ObjRef& b : f->mainPowerBallTemp) {
        const GameObject* o = b.get();
        h.b(o != nullptr);
        if (o) h.v3(o->position());
    }
    const GameObject* beam = f->beamBall.get();
    // The active flag is always hashed, the position only while active, so where an inactive beam
    // was left does not count as a difference.
    h.b(beam && beam->activeInHierarchy());
    if (beam && beam->activeInHierarchy()) {
        if (auto* ib = beam->getComponent<IncreaseBeam>(); ib && ib->ball) h.v3(ib->ball->position());
    }
}

// Hashes the fighter's facing, flags, timers and velocity. Position, health and animation are left
// out because they have fields of their own. A null fighter adds a single zero word.
void hashFighter(Hasher& h, const FighterController* f) {
    if (!f) {
        h.u32(0);
        return;
    }
    const GameObject* o = f->gameObject();
    // Compared by component: r and -r are the same rotation but hash differently.
    const Quat r = o->rotation();
    h.f(r.x);
    h.f(r.y);
    h.f(r.z);
    h.f(r.w);
    h.b(f->enabled());
    h.b(f->isPlayer);
    h.f(f->horizontal);
    h.f(f->vertical);
    h.b(f->lookingInverse);
    h.f(f->counterDelay);
    h.b(f->canHitAgain);
    // Only the first part of each entry is hashed; a change in the second part alone goes
    // unnoticed here.
    for (const auto& k : f->keys) h.s(k.first);
    h.f(f->counterForward);
    h.b(f->canForward);
    h.b(f->blocked);
    h.b(f->powerImpacted);
    h.f(f->powerImpactedCounter);
    h.f(f->waitingTime);
    h.b(f->punchImpacted);
    h.b(f->kickImpacted);
    h.b(f->kickHardImpacted);
    h.f(f->punchImpactedCounter);
    h.b(f->jumping);
    h.f(f->counterJump);
    h.b(f->isInRage);
    h.f(f->counter);
    h.f(f->periodBrain);
    h.f(f->counterBrain);
    h.f(f->periodBrainSlowness);
    h.f(f->periodPowerDuration);
    h.f(f->counterRun);
    h.i(f->gruntCounter);
    if (const Rigidbody* body = o->getComponent<Rigidbody>()) h.v3(body->velocity);
}

// Any side other than 1 gives fighter 2. Null without a controller.
const FighterController* fighter(const GameController* gc, int side) {
    if (!gc) return nullptr;
    return side == 1 ? gc->player1FighterController.get() : gc->player2FighterController.get();
}

// Undoes packedStates() with the names of the fighter's present animator, stopping at the first
// 255. 0xFFFF0502 becomes two names joined by a slash, or "#2/#5" when there is no controller to
// name them.
std::string stateNames(uint32_t packed, const FighterController* f) {
    const Animator* a = f ? f->animator.get() : nullptr;
    const AnimatorController* c = a ? a->controller() : nullptr;
    std::string out;
    for (int l = 0; l < 4; ++l) {
        const uint32_t idx = (packed >> (8 * l)) & 0xFFu;
        if (idx == 0xFF) break;
        if (!out.empty()) out += "/";
        if (c && l < static_cast<int>(c->layers.size()) && idx < c->layers[static_cast<size_t>(l)].states.size())
            out += c->layers[static_cast<size_t>(l)].states[idx].name;
        else
            out += "#" + std::to_string(idx);
    }
    return out.empty() ? "none" : out;
}

// Nine significant digits tell any two different floats apart; with fewer, a mismatch could print
// the same number twice.
std::string numberText(float v) {
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

}  // namespace

// The order is the layout of a checkpoint and also decides which mismatch is reported when several
// fields differ. firstDifference() reads the side from the "fighter 1" or "fighter 2" at the start
// of a name, so those prefixes matter.
const std::vector<StateSnapshot::Field>& StateSnapshot::fields() {
    static const std::vector<Field> f = {
        {"fighter 1 position", 3, Kind::Float},  {"fighter 2 position", 3, Kind::Float},
        {"fighter 1 health", 1, Kind::Float},    {"fighter 2 health", 1, Kind::Float},
        {"fighter 1 state", 1, Kind::States},    {"fighter 2 state", 1, Kind::States},
        {"fighter 1 animation", 1, Kind::Hash},  {"fighter 2 animation", 1, Kind::Hash},
        {"balls", 1, Kind::Hash},                {"random source", 2, Kind::Hash},
        {"round", 1, Kind::Int},                 {"fighter 1 wins", 1, Kind::Int},
        {"fighter 2 wins", 1, Kind::Int},        {"clock", 1, Kind::Int},
        {"fighter 1 details", 1, Kind::Hash},    {"fighter 2 details", 1, Kind::Hash},
        {"match", 1, Kind::Hash},
    };
    return f;
}

// Adds up the table once, on first use: 22 words as the fields stand.
size_t StateSnapshot::wordCount() {
    static const size_t n = [] {
        size_t k = 0;
        for (const Field& f : fields()) k += static_cast<size_t>(f.words);
        return k;
    }();
    return n;
}

// Pushes every field even when the controller or a fighter is null, so the length and the offsets
// stay the same.
std::vector<uint32_t> StateSnapshot::take(Engine& engine, const GameController* gc) {
    std::vector<uint32_t> w;
    w.reserve(wordCount());
    const FighterController* f1 = fighter(gc, 1);
    const FighterController* f2 = fighter(gc, 2);
    for (const FighterController* f : {f1, f2}) {
        const Vec3 p = f ? f->gameObject()->position() : Vec3(0.f);
        w.push_back(std::bit_cast<uint32_t>(p.x));
        w.push_back(std::bit_cast<uint32_t>(p.y));
        w.push_back(std::bit_cast<uint32_t>(p.z));
    }
    for (const FighterController* f : {f1, f2}) w.push_back(std::bit_cast<uint32_t>(f ? f->health : 0.f));
    for (const FighterController* f : {f1, f2}) w.push_back(packedStates(f ? f->animator.get() : nullptr));
    for (const FighterController* f : {f1, f2}) w.push_back(animationHash(f ? f->animator.get() : nullptr));
    {
        Hasher h;
        hashBalls(h, f1);
        hashBalls(h, f2);
        w.push_back(h.value());
    }
    // The 64-bit fingerprint takes the two words of "random source", low half first.
    const uint64_t r = engine.random().fingerprint();
    w.push_back(static_cast<uint32_t>(r));
    w.push_back(static_cast<uint32_t>(r >> 32));
    // Counts are stored as unsigned and cast back to int32_t for printing, so a negative one keeps
    // its sign.
    w.push_back(static_cast<uint32_t>(gc ? gc->currentRound : 0));
    w.push_back(static_cast<uint32_t>(gc ? gc->player1Wins : 0));
    w.push_back(static_cast<uint32_t>(gc ? gc->player2Wins : 0));
    w.push_back(static_cast<uint32_t>(gc ? gc->gameTimeCounter : 0));
    for (const FighterController* f : {f1, f2}) {
        Hasher h;
        hashFighter(h, f);
        w.push_back(h.value());
    }
    {
        Hasher h;
        if (gc) {
            h.f(gc->count);
            h.b(gc->gameOver);
            h.b(gc->slowMoImpact);
            h.f(gc->slowMoCounter);
            h.f(gc->internalSlowMoTime);
            h.i(gc->continuosHits1);
            h.i(gc->continuosHits2);
            h.i(gc->totalRounds);
            h.f(gc->heroSurvivalHealth);
            h.i(gc->totalSurvivedLevels);
            h.i(gc->survivalTime);
            h.i(gc->arcadePowerCountPlayer1);
            h.i(gc->arcadePowerCountPlayer2);
            // Records whether the delayed call is pending, not how long it has left.
            h.b(gc->isInvoking("startGameAfterDelay"));
        }
        // Outside the check for a controller, so game speed and time scale are compared even
        // before there is a match.
        const GameWideState& s = engine.shared<GameWideState>();
        h.f(s.GameSpeed);
        h.b(s.beamStruggle);
        h.f(s.beamStruggleCounter);
        h.f(s.DistanceBetweenPlayers);
        h.f(engine.time().timeScale());
        w.push_back(h.value());
    }
    return w;
}

// Expects both vectors laid out as take() makes them. `gc` is used only to name states, and the
// same present animator names both sides.
std::string StateSnapshot::firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                           const GameController* gc) {
    // Must come first: the loop below uses one offset for both vectors.
    if (a.size() != b.size()) return "checkpoint of " + std::to_string(a.size()) + " values against " +
                                      std::to_string(b.size());
    // Offset of the current field's first word: the positions start at 0 and 3, the healths at 6
    // and 7, the random source at 13.
    size_t at = 0;
    for (const Field& f : fields()) {
        const size_t n = static_cast<size_t>(f.words);
        bool same = true;
        for (size_t k = 0; k < n; ++k) same = same && a[at + k] == b[at + k];
        if (!same) {
            std::string name = f.name;
            // rfind with position 0 tests for a prefix. Shared fields such as "balls" get side 0,
            // which goes unused since only the state fields look up a fighter.
            const int side = name.rfind("fighter 1", 0) == 0 ? 1 : name.rfind("fighter 2", 0) == 0 ? 2 : 0;
            // Renders the field from either vector, reading its words by the field's kind.
            auto text = [&](const std::vector<uint32_t>& v) -> std::string {
                switch (f.kind) {
                    case Kind::Float: {
                        if (n == 1) return numberText(std::bit_cast<float>(v[at]));
                        std::string s = "(";
                        for (size_t k = 0; k < n; ++k) s += (k ? ", " : "") + numberText(std::bit_cast<float>(v[at + k]));
                        return s + ")";
                    }
                    case Kind::Int: return std::to_string(static_cast<int32_t>(v[at]));
                    case Kind::States: return stateNames(v[at], fighter(gc, side));
                    case Kind::Hash: {
                        char buf[24];
                        std::snprintf(buf, sizeof buf, "%08x", v[at]);
                        return buf;
                    }
                }
                return {};
            };
            return name + " " + text(a) + " != " + text(b);
        }
        at += n;
    }
    return {};
}

}  // namespace vk
