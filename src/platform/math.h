#pragma once
// Vector maths shared by the engine and the game. The world is right-handed
// with +y up; a fighter's local +z is the way it faces, and the two fighters
// of a round meet along the world depth axis (z).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vk {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Euler angles in degrees, applied z first, then x, then y (yaw last), so that
// yaw is the turn about the world up axis. A yaw read back lies in [0, 360).
Quat quatFromEulerDeg(const Vec3& deg);
inline Quat quatFromYawDeg(float yaw) { return quatFromEulerDeg({0.f, yaw, 0.f}); }
float yawDeg(const Quat& q);

float clamp01(float v);

}  // namespace vk
