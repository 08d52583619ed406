#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace vk {

namespace {
constexpr float kDeg = 57.29577951308232f;
float wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    if (a >= 360.f - 1e-4f) a = 0.f;
    return a;
}
}  // namespace

Quat quatFromEulerDeg(const Vec3& deg) {
    Quat qx = glm::angleAxis(deg.x / kDeg, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(deg.y / kDeg, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(deg.z / kDeg, Vec3(0, 0, 1));
    return qy * qx * qz;
}

float yawDeg(const Quat& qIn) {
    // The inverse of q = qy * qx * qz, for its y alone; near straight up or
    // down (x at +-90) the yaw is read from the other terms.
    Quat q = glm::normalize(qIn);
    float sinX = 2.f * (q.w * q.x - q.y * q.z);
    sinX = std::clamp(sinX, -1.f, 1.f);
    float y;
    if (std::abs(sinX) < 0.99999f)
        y = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y));
    else
        y = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z));
    return wrap360(y * kDeg);
}

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

}  // namespace vk
