#include "flow/training/combo_tracker.h"

namespace vk {

void ComboTracker::reset() {
    const int v = version_ + 1;
    *this = ComboTracker{};
    version_ = v;
}

void ComboTracker::observe(float health, int attackerStreak, bool blocked, float dt) {
    endedNow_ = hitNow_ = false;
    if (!primed_) {
        primed_ = true;
        lastHealth_ = health;
        lastStreak_ = attackerStreak;
        return;
    }
    // At most one contact is resolved per frame, so the streak grows by one
    // at a time; it falls only when the attacker is hit.
    const int landed = attackerStreak > lastStreak_ ? attackerStreak - lastStreak_ : 0;
    lastStreak_ = attackerStreak;
    const float lost = health < lastHealth_ ? lastHealth_ - health : 0.f;  // a refill is no hit
    lastHealth_ = health;

    if (landed > 0) {
        if (!active_) {
            hits_ = blocked_ = 0;
            damage_ = 0.f;
        }
        active_ = true;
        hitNow_ = true;
        quiet_ = 0.f;
        hits_ += landed;
        if (blocked) blocked_ += landed;
        damage_ += lost;
        ++version_;
        return;
    }
    if (!active_) return;
    // Damage that comes without a new hit (a ball's second contact, say) still counts.
    if (lost > 0.f) {
        damage_ += lost;
        ++version_;
    }
    quiet_ += dt;
    if (quiet_ >= kGap) {
        active_ = false;
        endedNow_ = true;
        ++version_;
    }
}

}  // namespace vk
