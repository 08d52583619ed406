#pragma once
// The hits one fighter takes in a row and the damage they do. A combo goes
// on while each hit comes less than kGap seconds of game time after the one
// before; the first quiet kGap ends it (training refills health then). The
// last combo's figures stay until the next hit starts a new one.
//
// It watches rather than hooks: fed once per frame, after the frame's hits
// were resolved, with the victim's health and the attacker's hit streak
// (GameController's continuosHits, which grows by one per landed strike or
// power, blocked ones included, and only a hit on the attacker clears).
namespace vk {

class ComboTracker {
public:
    static constexpr float kGap = 1.f;

    // `blocked`: this frame's hit, if any, was blocked.
    void observe(float health, int attackerStreak, bool blocked, float dt);
    // Forget everything (new fighters: their streaks and health start over).
    void reset();

    bool active() const { return active_; }
    // The combo ended in the latest observation.
    bool endedNow() const { return endedNow_; }
    // A hit landed in the latest observation.
    bool hitNow() const { return hitNow_; }
    int hits() const { return hits_; }
    int blockedHits() const { return blocked_; }
    float damage() const { return damage_; }
    // Grows whenever the figures change: displays refresh on it.
    int version() const { return version_; }

private:
    bool primed_ = false;
    float lastHealth_ = 0.f;
    int lastStreak_ = 0;
    bool active_ = false;
    bool endedNow_ = false;
    bool hitNow_ = false;
    float quiet_ = 0.f;
    int hits_ = 0;
    int blocked_ = 0;
    float damage_ = 0.f;
    int version_ = 0;
};

}  // namespace vk
