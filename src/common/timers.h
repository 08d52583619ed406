#pragma once
// Comparing a timer with its period. The game's timers add up step
// durations (0.02 s physics steps, frame durations) in a float and then ask
// whether more than a period has passed, or whether it has been reached.
// Those sums drift by rounding: 25 physics steps of 0.02 s add up to a hair
// above 0.5, and 15 of them to a hair below 0.3. Compared bare, "more than
// 0.5 s" would already hold after exactly 0.5 s, and "0.3 s reached" would
// wait one step too long. Every timer therefore compares through these, with
// a tolerance far below any step the game takes (a physics step is 0.02 s;
// the shortest frame, 1/60 s in the deepest impact slow motion, is about
// 1.2 ms) and far above the drift of any sum the game makes.

namespace vk {

inline constexpr float kTimerTolerance = 1e-4f;  // seconds

// More than `period` has passed: from the first step after the one that
// brings `elapsed` to exactly `period`.
constexpr bool timeAbove(float elapsed, float period) { return elapsed > period + kTimerTolerance; }

// `period` has been reached: from the step that brings `elapsed` to exactly
// `period`.
constexpr bool timeReached(float elapsed, float period) { return elapsed >= period - kTimerTolerance; }

// Less than `period` has passed: up to the step before the one that brings
// `elapsed` to exactly `period`.
constexpr bool timeBelow(float elapsed, float period) { return elapsed < period - kTimerTolerance; }

}  // namespace vk
