#pragma once
// Numbers of the fight that several game folders must agree on: a fighter's
// full health and the physics layers that keep each fighter's strikes and
// balls apart from its own body.
#include <utility>

namespace vk {

// Health of a fresh fighter; the bars show health as a share of it and a
// round won without losing any of it is a perfect round.
inline constexpr float kFullHealth = 100.f;

// Physics layers: every object of fighter 1 on one layer, of fighter 2 on
// another, and each fighter's main-power and beam balls on a third and
// fourth. Hit resolution reads them to know who was hit and whose ball hit.
inline constexpr int kFighter1Layer = 8;
inline constexpr int kFighter2Layer = 9;
inline constexpr int kFighter1BallLayer = 10;
inline constexpr int kFighter2BallLayer = 11;

// Layer pairs that never collide: a fighter's own balls pass through its
// body and a fighter's parts never touch each other. Everything else meets:
// strikes of one fighter the other's hurt volumes, balls the other fighter,
// and the two fighters' balls each other.
inline constexpr std::pair<int, int> kNeverColliding[] = {
    {kFighter1Layer, kFighter1BallLayer},
    {kFighter2Layer, kFighter2BallLayer},
    {kFighter1Layer, kFighter1Layer},
    {kFighter2Layer, kFighter2Layer},
};

}  // namespace vk
