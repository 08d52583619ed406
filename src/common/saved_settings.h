#pragma once
// The stored settings as the game may use them. The store is a file on the
// player's disk: anything in it can be out of range (edited by hand, left by
// an older build, damaged), so every reader goes through these, which keep
// a value inside what the game can apply and fall back to the reader's
// default otherwise. They never write.
#include <cstdint>

namespace vk {
class PreferenceStore;
}

namespace vk::settings {

// Quality level 0 to 5; anything else gives the default.
int quality(PreferenceStore& p);
// 30 or 60 frames per second; anything else gives `def` (the reader's default).
int fps(PreferenceStore& p, int32_t def);
// Volumes 0 to 1: above 1 gives 1, below 0 gives 0, not a number gives 1.
float music(PreferenceStore& p);
float sfx(PreferenceStore& p);
// The animation speed the "Speed" choice means: 2.0 fast (any non-zero), 1.3 normal.
float gameSpeed(PreferenceStore& p);
// The speed choice as an index of the settings screen: 0 normal, 1 fast.
int speedChoice(PreferenceStore& p);
// Round wins that take a match, 1 to 9 (the settings write 2, 3 or 5; the
// headless exhibition any of 1 to 9); anything else gives the default 2.
int totalRounds(PreferenceStore& p);
// "Vibration" 0 means on.
bool vibrationOn(PreferenceStore& p);
// The speed choice is usable once any arcade ladder has been completed.
bool speedUnlocked(PreferenceStore& p);
// The combo window in seconds: 0.5 (the design) or 0.25 for a stored 250.
// Any other stored value gives 0.5; comboWindowValid is false for such a
// value (a reader that can log says what it did instead).
float comboWindow(PreferenceStore& p);
bool comboWindowValid(PreferenceStore& p);
// The settings screen's choice: 0 the designed window, 1 the quicker one.
int comboWindowChoice(PreferenceStore& p);

inline constexpr float kComboWindowDesigned = 0.5f;
inline constexpr float kComboWindowQuick = 0.25f;
inline constexpr int32_t kComboWindowQuickMs = 250;

inline constexpr int kMaxQuality = 5;
inline constexpr int kMaxRounds = 9;

}  // namespace vk::settings
