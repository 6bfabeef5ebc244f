/*
 * Converts rotations between quaternions and Euler angles in degrees, and builds one from a
 * forward direction. FromEuler and ToEuler both rest on the product qy * qx * qz, so its order can
 * only be changed in both together.
 */
#include "platform/core/Math.h"

#include <cmath>

namespace sh {

Quat FromEuler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 ToEuler(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Inverse of qy * qx * qz.
    const float sinX = 2.f * (q.w * q.x - q.y * q.z);
    float x, y, z;
    // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told apart, so
    // the whole turn goes into y and z is 0.
    if (std::fabs(sinX) >= 0.99999f) {
        x = std::copysign(glm::half_pi<float>(), sinX);
        y = 2.f * std::atan2(q.y, q.w);
        z = 0;
    } else {
        x = std::asin(sinX);
        y = std::atan2(2.f * (q.w * q.y + q.x * q.z), 1.f - 2.f * (q.x * q.x + q.y * q.y));
        z = std::atan2(2.f * (q.w * q.z + q.x * q.y), 1.f - 2.f * (q.x * q.x + q.z * q.z));
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // Brings each angle into 0 up to but not including 360: -90 becomes 270. A tiny negative
        // angle can round to exactly 360 here, which the next test turns into 0.
        if (deg[i] < 0) deg[i] += 360.f;
        if (deg[i] >= 360.f) deg[i] -= 360.f;
    }
    return deg;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f || !std::isfinite(len)) return Identity();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // The cross product vanishes when `up` is parallel to `forward`, so Z stands in as the hint;
    // if `forward` lies along Z as well, X is taken as right.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace sh
