#pragma once
// Frame durations in whole tenths of a millisecond. The window hands the
// engine its frame time on this grid (the rest carried to the next frame),
// so a replay stores a windowed frame in a byte or two; the same float
// comes back from the same number on every machine.
#include <cmath>
#include <cstdint>

namespace vk {

inline constexpr double kReplayUnitsPerSecond = 10000.0;

inline float replaySecondsOf(int64_t units) { return static_cast<float>(static_cast<double>(units) / kReplayUnitsPerSecond); }

inline int64_t replayNearestUnits(float seconds) {
    return std::isfinite(seconds) ? static_cast<int64_t>(std::llround(static_cast<double>(seconds) * kReplayUnitsPerSecond))
                                  : 0;
}

// Whether `seconds` is exactly a whole number of units (and which).
inline bool replayUnitsOf(float seconds, int64_t& units) {
    if (!std::isfinite(seconds) || seconds < 0.f || seconds > 1000.f) return false;
    units = replayNearestUnits(seconds);
    return replaySecondsOf(units) == seconds;
}

}  // namespace vk
