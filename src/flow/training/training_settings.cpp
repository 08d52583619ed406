/*
 * Reads the stored training choices into a TrainingSettings and writes them back. Loading passes
 * every value through one of two checks, a range check for the numbers and a 0-or-1 check for the
 * switches, so a bad entry costs only its own default. Saving goes through one helper that
 * compares before it writes. A new choice needs a line in both load and save, under the same key.
 */
#include "flow/training/training_settings.h"

#include <string_view>

#include "common/saved_keys.h"
#include "platform/prefs.h"

namespace vk {

namespace {
// Valid values run from 0 to count - 1: with a count of 4, a stored 4 or -1 gives def. def itself
// is returned unchecked, so the caller must pass one that fits.
int inRange(PreferenceStore& p, std::string_view key, int count, int def) {
    const int v = p.getInt(key, def);
    return v >= 0 && v < count ? v : def;
}
// Truth values are stored as 0 and 1; anything else keeps the default.
bool flag(PreferenceStore& p, std::string_view key, bool def) {
    const int v = p.getInt(key, def ? 1 : 0);
    return v == 0 || v == 1 ? v == 1 : def;
}
// Each write is a commit to the file: only what changed is written.
void put(PreferenceStore& p, std::string_view key, int v) {
    // The fallback is picked to differ from v (1 for 0, otherwise 0), so a missing key never looks
    // unchanged and is written the first time.
    if (p.getInt(key, v == 0 ? 1 : 0) != v) p.setInt(key, v);
}
}  // namespace

TrainingSettings TrainingSettings::load(PreferenceStore& p, int fighters, int stages) {
    TrainingSettings d;
    TrainingSettings s;
    // The default fighters are 0 and 1. With a single fighter the second default would be out of
    // range, so it drops to 0.
    s.fighter1 = inRange(p, keys::TrainingFighter1, fighters, fighters > d.fighter1 ? d.fighter1 : 0);
    s.fighter2 = inRange(p, keys::TrainingFighter2, fighters, fighters > d.fighter2 ? d.fighter2 : 0);
    s.stage = inRange(p, keys::TrainingStage, stages, 0);
    s.dummy = inRange(p, keys::TrainingDummy, kDummyChoices, d.dummy);
    s.guard = inRange(p, keys::TrainingGuard, kGuardChoices, d.guard);
    s.level = inRange(p, keys::TrainingLevel, kLevels, d.level);
    s.loop = flag(p, keys::TrainingLoop, d.loop);
    s.keepDamage = flag(p, keys::TrainingKeepDamage, d.keepDamage);
    s.fullPower = flag(p, keys::TrainingFullPower, d.fullPower);
    s.fullRage = flag(p, keys::TrainingFullRage, d.fullRage);
    s.volumes = flag(p, keys::TrainingVolumes, d.volumes);
    s.inputs = flag(p, keys::TrainingInputs, d.inputs);
    s.combo = flag(p, keys::TrainingCombo, d.combo);
    s.frameData = flag(p, keys::TrainingFrameData, d.frameData);
    return s;
}

void TrainingSettings::save(PreferenceStore& p) const {
    put(p, keys::TrainingFighter1, fighter1);
    put(p, keys::TrainingFighter2, fighter2);
    put(p, keys::TrainingStage, stage);
    put(p, keys::TrainingDummy, dummy);
    put(p, keys::TrainingGuard, guard);
    put(p, keys::TrainingLevel, level);
    put(p, keys::TrainingLoop, loop ? 1 : 0);
    put(p, keys::TrainingKeepDamage, keepDamage ? 1 : 0);
    put(p, keys::TrainingFullPower, fullPower ? 1 : 0);
    put(p, keys::TrainingFullRage, fullRage ? 1 : 0);
    put(p, keys::TrainingVolumes, volumes ? 1 : 0);
    put(p, keys::TrainingInputs, inputs ? 1 : 0);
    put(p, keys::TrainingCombo, combo ? 1 : 0);
    put(p, keys::TrainingFrameData, frameData ? 1 : 0);
}

}  // namespace vk
