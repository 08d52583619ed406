#pragma once
// Content the front end makes itself: floor pattern textures and the
// outlines of distant skylines. Deterministic: the same inputs give the same
// pixels and the same silhouettes on every run.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/rendering.h"

namespace vk::sdl {

// One repeat of a pattern, `size` x `size` RGBA (top row first), in colour
// `a` with `b` for joints, grain and the second tile.
std::vector<uint8_t> makePatternPixels(SurfacePattern p, Color a, Color b, int size);

// The top edge of a skyline layer as (z, height) points from -span to
// +span, ordered by z; vertical edges come as two points at one z.
std::vector<Vec2> skylineOutline(const SkylineLayer& layer, float span);

}  // namespace vk::sdl
