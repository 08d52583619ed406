#pragma once
// Frame data of a fighter's last move, measured as it plays: start-up (the
// frame its strike volume came out, counting the move's first frame as 1),
// active frames (while a strike volume was out), recovery (from then until
// the fighter can act again) and, when the move touched the opponent, the
// frame advantage on hit or on block: how many frames before the defender
// the attacker could act again (negative: after it). The start-up is also
// counted from the press that made the move (the last one the key buffer
// took before it acted): that adds the buffer's quiet time, the combo
// window the player chose, to what the animation takes.
//
// Frames are sixtieths of a second of game time, so the figures do not
// change with the frame rate, the impact slow motion or training's slow
// motion. A move is a base-layer state whose clip switches a strike volume
// on (enableLHand, enableRHand, enableLFoot, enableRFoot), read from the
// fighter's own state machine. A strike volume of this game stays out
// until something switches it off (a hit, the next strike, a reaction), so
// a move that misses counts as active up to its end.
#include <map>
#include <set>
#include <string>

namespace vk {

class Animator;
class AnimatorController;
class FighterController;

struct FrameData {
    enum class Contact { None, Hit, Block };
    std::string move;         // the base-layer state ("HighPunch"); empty: no move yet
    int startup = 0;          // 0: no strike volume came out (yet)
    int pressLead = -1;       // frames from the press's frame to the move's first (0: the same); -1: no press
    int active = 0;
    int recovery = 0;
    int total = 0;            // frames the move kept the fighter busy
    bool finished = false;    // the fighter can act again: total and recovery are known
    bool interrupted = false; // the fighter was hit before its move ended
    bool outToEnd = false;    // a strike volume was still out when the move ended (it stays out)
    Contact contact = Contact::None;
    bool advantageKnown = false;
    int advantage = 0;
};

class FrameDataMeter {
public:
    static constexpr double kFramesPerSecond = 60.0;

    // Once per frame in a late step (after the animation and its events).
    // `hitLanded`: the attacker's hit streak grew this frame; `now` and
    // `dt`: game time and the frame's share of it.
    void observe(FighterController& attacker, FighterController& defender, bool hitLanded, double now, float dt);
    void reset();

    const FrameData& last() const { return data_; }
    // Grows whenever last() changes: displays refresh on it.
    int version() const { return version_; }

    // A base-layer state that switches a strike volume on.
    bool isMove(const Animator& a, const std::string& state);
    // The fighter may act again: no reaction, its base layer settled in "Idle".
    static bool isFree(FighterController& f);
    // The hit this frame was blocked (the blocker's guard layer took it, not a reaction).
    static bool blockedHit(FighterController& victim);
    // "High punch", "Combo kick 2".
    static std::string moveName(const std::string& state);
    // The start-up counted from the press; 0 while either is unknown.
    static int startupFromPress(const FrameData& d);
    // One line for the display.
    static std::string describe(const FrameData& d);

private:
    enum class Phase { Idle, Running, AwaitDefender };
    void begin(const std::string& state, double start);
    int frameAt(double now) const;
    void settle();
    void watchPresses(const FighterController& attacker, double now, float dt);

    Phase phase_ = Phase::Idle;
    double start_ = 0.0;
    int firstActive_ = 0, lastActive_ = 0, attackerFree_ = 0, defenderFree_ = 0;
    FrameData data_;
    int version_ = 0;
    // The key buffer as last seen: when its latest entry came, and the press
    // the last evaluation acted on (the move it starts begins in that frame).
    size_t keysSeen_ = 0;
    double lastPress_ = 0.0, evaluatedAt_ = 0.0, pressActedOn_ = 0.0;
    bool pressPending_ = false;
    // Moves by state machine, worked out once per controller.
    std::map<const AnimatorController*, std::set<std::string>> moves_;
};

}  // namespace vk
