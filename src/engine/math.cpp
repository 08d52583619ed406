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

Vec3 eulerDegFromQuat(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    // Inverse of q = qy * qx * qz.
    float sinX = 2.f * (q.w * q.x - q.y * q.z);
    sinX = std::clamp(sinX, -1.f, 1.f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y));
        z = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z));
    } else {
        y = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z));
        z = 0.f;
    }
    return {wrap360(x * kDeg), wrap360(y * kDeg), wrap360(z * kDeg)};
}

float yawDeg(const Quat& qIn) {
    // The y of eulerDegFromQuat, the same operations, without the other two.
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

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

}  // namespace vk
