#include "flow/training/frame_data_meter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "fighter/fighter_controller.h"
#include "platform/animation.h"

namespace vk {

namespace {

constexpr double kPressToMove = 3.0 / FrameDataMeter::kFramesPerSecond;

Animator* animatorOf(FighterController& f) {
    if (Animator* a = f.animator.get()) return a;
    return f.gameObject() ? f.gameObject()->getComponent<Animator>() : nullptr;
}

bool reacting(const FighterController& f) {
    return f.powerImpacted || f.punchImpacted || f.kickImpacted || f.kickHardImpacted;
}

bool volumeOut(const FighterController& f) {
    for (const ObjRef* v : {&f.rightHand, &f.leftHand, &f.rightFoot, &f.leftFoot})
        if (GameObject* o = v->get(); o && o->activeInHierarchy()) return true;
    return false;
}

bool isStrikeEvent(const std::string& op) {
    return op == "enableLHand" || op == "enableRHand" || op == "enableLFoot" || op == "enableRFoot";
}

// The state the base layer is in, or heading for during a blend.
std::string baseTarget(const Animator& a) { return a.isInTransition(0) ? a.nextStateName(0) : a.currentStateName(0); }

}  // namespace

bool FrameDataMeter::isMove(const Animator& a, const std::string& state) {
    const AnimatorController* c = a.controller();
    if (!c || c->layers.empty()) return false;
    auto it = moves_.find(c);
    if (it == moves_.end()) {
        std::set<std::string> found;
        for (const AnimState& s : c->layers.front().states) {
            auto clip = c->clips.find(s.clip);
            if (clip == c->clips.end()) continue;
            for (const ClipEvent& e : clip->second.events)
                if (isStrikeEvent(e.op)) found.insert(s.name);
        }
        it = moves_.emplace(c, std::move(found)).first;
    }
    return it->second.count(state) != 0;
}

bool FrameDataMeter::isFree(FighterController& f) {
    if (reacting(f)) return false;
    Animator* a = animatorOf(f);
    return a && !a->isInTransition(0) && a->isInState(0, "Idle");
}

bool FrameDataMeter::blockedHit(FighterController& victim) {
    Animator* a = animatorOf(victim);
    if (!a) return false;
    // A strike that lands plays a reaction ("GotPunched", ...) on the base
    // layer; a blocked one leaves it standing and plays "Block" above it.
    if (baseTarget(*a).rfind("Got", 0) == 0) return false;
    const std::string guard = a->isInTransition(1) ? a->nextStateName(1) : a->currentStateName(1);
    return guard == "Block";
}

void FrameDataMeter::reset() {
    pressPending_ = false;
    phase_ = Phase::Idle;
    firstActive_ = lastActive_ = attackerFree_ = defenderFree_ = 0;
    data_ = FrameData{};
    ++version_;
}

void FrameDataMeter::begin(const std::string& state, double start) {
    phase_ = Phase::Running;
    start_ = start;
    firstActive_ = lastActive_ = attackerFree_ = defenderFree_ = 0;
    data_ = FrameData{};
    data_.move = state;
    // The move the evaluation started begins in its frame (the animation
    // runs after the frame steps), or a frame or two later while a blend
    // starts; a later one (the next of a chain) had no press of its own.
    if (pressPending_ && start >= evaluatedAt_ - 1e-9 && start - evaluatedAt_ < kPressToMove) {
        data_.pressLead = static_cast<int>(std::lround((start - pressActedOn_) * kFramesPerSecond));
        pressPending_ = false;
    }
    ++version_;
}

void FrameDataMeter::watchPresses(const FighterController& attacker, double now, float dt) {
    const size_t n = attacker.keys.size();
    if (n > keysSeen_) lastPress_ = now - dt;  // buffered in this frame's step
    if (n == 0 && keysSeen_ > 0) {
        // Emptied: the buffer acted on what it held.
        evaluatedAt_ = now - dt;
        pressActedOn_ = lastPress_;
        pressPending_ = true;
    }
    keysSeen_ = n;
}

int FrameDataMeter::startupFromPress(const FrameData& d) {
    return d.startup > 0 && d.pressLead >= 0 ? d.pressLead + d.startup : 0;
}

int FrameDataMeter::frameAt(double now) const {
    return static_cast<int>(std::lround((now - start_) * kFramesPerSecond));
}

void FrameDataMeter::settle() {
    if (attackerFree_ == 0 || defenderFree_ == 0) return;
    data_.advantage = defenderFree_ - attackerFree_;
    data_.advantageKnown = true;
    phase_ = Phase::Idle;
    ++version_;
}

void FrameDataMeter::observe(FighterController& attacker, FighterController& defender, bool hitLanded, double now,
                             float dt) {
    Animator* a = animatorOf(attacker);
    if (!a) return;
    watchPresses(attacker, now, dt);
    const std::string target = baseTarget(*a);
    // A new move: also the next one of a chain, and the same move again once the last has ended.
    if ((phase_ != Phase::Running || target != data_.move) && isMove(*a, target)) begin(target, now - dt);
    if (phase_ == Phase::Idle) return;
    const int f = frameAt(now);

    if (phase_ == Phase::Running) {
        if (reacting(attacker)) {
            // Hit out of its move: what it would have done is unknown.
            data_.interrupted = true;
            phase_ = Phase::Idle;
            ++version_;
            return;
        }
        // Out while the move runs; a volume left out once the fighter is free
        // again no longer belongs to the move.
        if (volumeOut(attacker) && !isFree(attacker)) {
            if (firstActive_ == 0) {
                firstActive_ = f;
                data_.startup = f;
                ++version_;
            }
            lastActive_ = f;
        }
    }
    if (hitLanded) {
        data_.contact = blockedHit(defender) ? FrameData::Contact::Block : FrameData::Contact::Hit;
        defenderFree_ = 0;  // measured from the last hit of the move
        data_.advantageKnown = false;
        ++version_;
    } else if (data_.contact != FrameData::Contact::None && defenderFree_ == 0 && isFree(defender)) {
        defenderFree_ = f;
    }

    if (phase_ == Phase::Running && isFree(attacker)) {
        attackerFree_ = f;
        data_.total = f - 1;
        if (firstActive_ > 0) {
            // Frames faster than 60 a second can share a sixtieth with the free one.
            lastActive_ = std::min(lastActive_, data_.total);
            firstActive_ = std::min(firstActive_, lastActive_);
            data_.active = lastActive_ - firstActive_ + 1;
            data_.recovery = data_.total - lastActive_;
            data_.outToEnd = volumeOut(attacker);
        } else {
            data_.recovery = data_.total;
        }
        data_.finished = true;
        phase_ = data_.contact != FrameData::Contact::None ? Phase::AwaitDefender : Phase::Idle;
        ++version_;
    }
    if (phase_ == Phase::AwaitDefender) settle();
}

std::string FrameDataMeter::moveName(const std::string& state) {
    std::string out;
    for (size_t i = 0; i < state.size(); ++i) {
        const char c = state[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (i > 0 && (upper || (digit && !std::isdigit(static_cast<unsigned char>(state[i - 1]))))) out += ' ';
        out += i > 0 && upper ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    return out;
}

std::string FrameDataMeter::describe(const FrameData& d) {
    if (d.move.empty()) return {};
    std::string s = moveName(d.move);
    auto add = [&s](const std::string& part) {
        s += "   ";
        s += part;
    };
    add("start-up " + (d.startup > 0 ? std::to_string(d.startup) : std::string("-")));
    if (const int fromPress = startupFromPress(d); fromPress > 0)
        s += " (" + std::to_string(fromPress) + " from the press)";
    if (d.interrupted) {
        add("interrupted");
        return s;
    }
    if (!d.finished) {
        add("...");
        return s;
    }
    if (d.outToEnd && d.recovery == 0) {
        // A miss: the volume is out to the move's end and stays out after it.
        add("active " + std::to_string(d.active) + "+");
    } else {
        add("active " + std::to_string(d.active));
        add("recovery " + std::to_string(d.recovery));
    }
    if (d.contact != FrameData::Contact::None) {
        std::string on = d.contact == FrameData::Contact::Hit ? "on hit " : "on block ";
        if (!d.advantageKnown)
            on += "...";
        else
            on += (d.advantage > 0 ? "+" : "") + std::to_string(d.advantage);
        add(on);
    }
    return s;
}

}  // namespace vk
