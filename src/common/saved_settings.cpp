/*
 * Reads each setting from the store afresh on every call, caching nothing, and brings it into
 * range. Volumes are clamped to the nearest bound, while choices outside their set fall back to a
 * default.
 */
#include "common/saved_settings.h"

#include <cmath>

#include "common/saved_keys.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk::settings {

namespace {
float volume(PreferenceStore& p, std::string_view key, float def) {
    const float v = p.getFloat(key, def);
    // NaN compares false with both bounds, so the clamp below would let it through.
    if (std::isnan(v)) return def;
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
}  // namespace

int quality(PreferenceStore& p) {
    const int q = p.getInt(keys::Quality, defaults::Quality);
    return q >= 0 && q <= kMaxQuality ? q : defaults::Quality;
}

int fps(PreferenceStore& p, int32_t def) {
    const int f = p.getInt(keys::Fps, def);
    // The fallback is returned unchecked, so the caller must pass a usable rate.
    return f == 30 || f == 60 ? f : def;
}

float music(PreferenceStore& p) { return volume(p, keys::Music, defaults::Music); }
float sfx(PreferenceStore& p) { return volume(p, keys::Sfx, defaults::Sfx); }

float gameSpeed(PreferenceStore& p) { return p.getInt(keys::Speed, defaults::Speed) != 0 ? 2.0f : 1.3f; }
int speedChoice(PreferenceStore& p) { return p.getInt(keys::Speed, defaults::Speed) != 0 ? 1 : 0; }

int totalRounds(PreferenceStore& p) {
    const int r = p.getInt(keys::TotalRounds, defaults::TotalRounds);
    return r >= 1 && r <= kMaxRounds ? r : defaults::TotalRounds;
}

bool vibrationOn(PreferenceStore& p) { return p.getInt(keys::Vibration, defaults::Vibration) == 0; }

bool speedUnlocked(PreferenceStore& p) { return p.getInt(keys::Difficulty1, defaults::Difficulty1) != 0; }

float comboWindow(PreferenceStore& p) {
    return p.getInt(keys::ComboWindow, defaults::ComboWindow) == kComboWindowQuickMs ? kComboWindowQuick
                                                                                     : kComboWindowDesigned;
}

// Tells a real choice from a fallback: a stored 300 gives the designed window in comboWindow but
// false here.
bool comboWindowValid(PreferenceStore& p) {
    const int32_t ms = p.getInt(keys::ComboWindow, defaults::ComboWindow);
    return ms == defaults::ComboWindow || ms == kComboWindowQuickMs;
}

// Exact float comparison works because comboWindow returns one of two constants, never a computed
// value.
int comboWindowChoice(PreferenceStore& p) { return comboWindow(p) == kComboWindowQuick ? 1 : 0; }

}  // namespace vk::settings
