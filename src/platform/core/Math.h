// Vector and rotation types shared by every room (glm underneath), plus the few helpers the
// game needs: Euler angles in degrees, look rotations, blends.
#pragma once

#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// No NaN and no infinity in any component: values from outside (scene files, physics, callers)
// pass this before they move anything.
inline bool IsFinite(float f) {
    return std::isfinite(f);
}
inline bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

// Euler angles in degrees, applied Z, then X, then Y (yaw last), as a level designer thinks of
// them.
Quat FromEuler(const Vec3& degrees);
Vec3 ToEuler(const Quat& q);

// Rotation whose forward (+Z) looks along `forward`, with `up` as the up hint.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline Vec3 Forward(const Quat& q) {
    return q * Vec3(0, 0, 1);
}
inline Vec3 Right(const Quat& q) {
    return q * Vec3(1, 0, 0);
}
inline Vec3 Up(const Quat& q) {
    return q * Vec3(0, 1, 0);
}

inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

}  // namespace sh
