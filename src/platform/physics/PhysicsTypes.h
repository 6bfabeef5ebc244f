// The plain data the physics world speaks: body and collider descriptions, contact events and
// query results. Everything is keyed by integer ids so scene code can sit on top without the
// world knowing any scene object.
#pragma once

#include "platform/physics/LayerMatrix.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace sh {

// Never reused within one world; 0 means "none".
using BodyId = std::uint32_t;
using ColliderId = std::uint32_t;
inline constexpr BodyId kNoBody = 0;
inline constexpr ColliderId kNoCollider = 0;

enum class BodyKind : std::uint8_t {
    Static,     // level geometry; never moves by itself, teleports only
    Dynamic,    // simulated
    Kinematic,  // moved by the game (MoveKinematic), pushes dynamic bodies, is not pushed back
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, TriangleMesh };

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 halfExtents{0.5f};  // Box
    float radius = 0.5f;          // Sphere, Capsule
    float height = 2.0f;          // Capsule: tip to tip along the local Y axis, caps included
    // TriangleMesh: three indices per triangle. Meshes are for static and kinematic bodies only.
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
    // Placement inside the body.
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // A trigger reports overlaps and never pushes anything.
    bool trigger = false;
    bool enabled = true;

    static ShapeDesc Box(glm::vec3 halfExtents, glm::vec3 offset = glm::vec3(0.0f));
    static ShapeDesc Sphere(float radius, glm::vec3 offset = glm::vec3(0.0f));
    static ShapeDesc Capsule(float radius, float height, glm::vec3 offset = glm::vec3(0.0f));
    static ShapeDesc Mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
    ShapeDesc& AsTrigger(bool on = true) {
        trigger = on;
        return *this;
    }
};

struct BodyDesc {
    std::uint64_t userId = 0;  // the caller's handle to its own object; echoed in events and hits
    std::uint32_t layer = kDefaultLayer;
    BodyKind kind = BodyKind::Static;
    float mass = 1.0f;  // dynamic bodies only; kept while the body is kinematic
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 linearVelocity{0.0f};
    bool gravity = true;
    bool freezeRotation = false;
    // Dynamic bodies with one solid collider sweep their motion whenever a step would carry them
    // further than their own thickness, so a thrown item cannot skip through a thin pane.
    bool continuousCollision = true;
    bool canSleep = true;
    float friction = 0.5f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    std::vector<ShapeDesc> shapes;
};

enum class ContactEventKind : std::uint8_t {
    TriggerEnter,
    TriggerStay,  // every step while the pair overlaps, the entering step excluded
    TriggerExit,
    CollisionEnter,
    CollisionExit,
};
const char* ToString(ContactEventKind kind);

// One event for one pair of colliders; the caller hands it to both sides. colliderA is always the
// smaller id, so a pair reads the same in every event it produces.
struct ContactEvent {
    ContactEventKind kind = ContactEventKind::CollisionEnter;
    ColliderId colliderA = kNoCollider;
    ColliderId colliderB = kNoCollider;
    BodyId bodyA = kNoBody;
    BodyId bodyB = kNoBody;
    std::uint64_t userA = 0;
    std::uint64_t userB = 0;
    bool triggerA = false;
    bool triggerB = false;
    // Velocity of A minus velocity of B. Dynamic bodies count with their velocity from before the
    // step, which for an enter is the speed of the impact rather than what the solver left over
    // (for a fast swept body, from before the sweep braked it).
    glm::vec3 relativeVelocity{0.0f};
    // Deepest touching point, on B's surface, and the normal pointing from B towards A. Exits
    // carry no contact.
    bool hasContact = false;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};

struct RayHit {
    ColliderId collider = kNoCollider;
    BodyId body = kNoBody;
    std::uint64_t userId = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // faces the ray origin
    float distance = 0.0f;
};

struct OverlapHit {
    ColliderId collider = kNoCollider;
    BodyId body = kNoBody;
    std::uint64_t userId = 0;
};

}  // namespace sh
