#pragma once
// The training choices the player keeps from one session to the next, in
// the preference store under keys of their own ("Training..." in
// common/saved_keys.h). Like every stored setting, each value is read
// range-checked: one out of range (edited by hand, left by another build)
// falls back to its default.
namespace vk {

class PreferenceStore;

struct TrainingSettings {
    enum Dummy { Stand = 0, Crouch = 1, Jump = 2, Computer = 3 };
    enum Guard { NoGuard = 0, GuardAll = 1, GuardAfterFirstHit = 2 };
    static constexpr int kDummyChoices = 4;
    static constexpr int kGuardChoices = 3;
    static constexpr int kLevels = 5;  // computer difficulty 0 to 4

    int fighter1 = 0;
    int fighter2 = 1;
    int stage = 0;
    int dummy = Stand;
    int guard = NoGuard;
    int level = 0;
    bool loop = false;        // a recording plays in a loop rather than once
    bool keepDamage = false;  // health is not refilled when a combo ends
    bool fullPower = false;   // a main-power ball is always ready
    bool fullRage = false;    // the rage bar stays full
    bool volumes = true;      // the overlays
    bool inputs = true;
    bool combo = true;
    bool frameData = true;

    // `fighters` and `stages`: how many there are, for the range of the choices.
    static TrainingSettings load(PreferenceStore& p, int fighters, int stages);
    void save(PreferenceStore& p) const;
    bool operator==(const TrainingSettings&) const = default;
};

}  // namespace vk
