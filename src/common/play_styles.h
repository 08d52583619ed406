#pragma once
// The play styles, as GameController::gamePlayStyle holds them, the
// play-style buttons pass them to gamePlaySelection and replays store them.
// Training stands apart from the four of the flow (flow/training).
namespace vk::play_style {

inline constexpr int kArcade = 0;
inline constexpr int kSurvival = 1;
inline constexpr int kTwoPlayers = 2;
inline constexpr int kOnline = 3;
inline constexpr int kTraining = 4;

}  // namespace vk::play_style
