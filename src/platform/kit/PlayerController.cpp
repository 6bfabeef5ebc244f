// The player's body: a capsule moved by the game, not by the simulation. Each physics step it
// moves horizontally with rays along its axis (sliding along what it meets), is pushed back out
// of anything it ended up touching, then falls or stands on the ground found by a ray down its
// axis. Steps lower than stepHeight are walked over because no wall ray starts below them.
#include "platform/kit/PlayerController.h"

#include "platform/core/Numbers.h"
#include "platform/kit/Damage.h"
#include "platform/kit/KitQueries.h"
#include "platform/kit/Neighbour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace sh {

SH_REFLECT(PlayerInput, "PlayerInput") {
    r.Field("lookSensitivity", &PlayerInput::lookSensitivity);
}

SH_REFLECT(PlayerController, "PlayerController") {
    r.Field("walkSpeed", &PlayerController::walkSpeed);
    r.Field("runSpeed", &PlayerController::runSpeed);
    r.Field("jumpSpeed", &PlayerController::jumpSpeed);
    r.Field("gravity", &PlayerController::gravity);
    r.Field("capsuleRadius", &PlayerController::capsuleRadius);
    r.Field("capsuleHeight", &PlayerController::capsuleHeight);
    r.Field("stepHeight", &PlayerController::stepHeight);
    r.Field("safeLandingSpeed", &PlayerController::safeLandingSpeed);
    r.Field("fallDamagePerSpeed", &PlayerController::fallDamagePerSpeed);
    r.Field("invisible", &PlayerController::invisible);
    r.Field("runNoiseRadius", &PlayerController::runNoiseRadius);
}

SH_REFLECT(CameraControl, "CameraControl") {
    r.Field("playerObj", &CameraControl::playerObj);
    r.Field("minPitch", &CameraControl::minPitch);
    r.Field("maxPitch", &CameraControl::maxPitch);
}

namespace {

// Kept between the capsule and what it touches, so rays next step start outside.
constexpr float kSkin = 0.02f;
// Footsteps of a runner are heard this often, not every step.
constexpr float kFootstepSeconds = 0.35f;
// Anything faster is not a fall but a fault (a teleport through the floor, a NaN).
constexpr float kMaxFallSpeed = 50.f;

Vec3 Flat(const Vec3& v) {
    return Vec3(v.x, 0, v.z);
}

Vec3 FlatUnit(const Vec3& v) {
    const Vec3 f = Flat(v);
    const float len = glm::length(f);
    return len > 1e-5f ? f / len : Vec3(0);
}

// Queries that only see the scenery, never the player's own parts.
struct Probe {
    PhysicsSystem& physics;
    const GameObject* self;
    uint32_t mask;

    std::optional<RaycastHit> Cast(const Vec3& origin, const Vec3& dir, float length) const {
        return kit::FirstHit(physics, origin, dir, length, mask, [this](const RaycastHit& h) {
            return kit::IsSolidScenery(h.collider) && !kit::IsUnder(h.gameObject(), self);
        });
    }
};

std::optional<Probe> MakeProbe(const PlayerController& c) {
    PhysicsSystem* physics = kit::Physics(c.engine(), "PlayerController");
    if (!physics) return std::nullopt;
    GameObject* self = c.gameObject()->root();
    // The capsule meets exactly what its layer collides with (a carried item, for one, not).
    return Probe{*physics, self, physics->world().Layers().Mask(uint32_t(c.gameObject()->layer()))};
}

// Heights above the feet at which the walls are felt.
std::array<float, 3> WallHeights(const PlayerController& c) {
    const float low = std::min(c.stepHeight + 0.05f, c.capsuleHeight * 0.5f);
    const float high = std::max(low, c.capsuleHeight - 0.1f);
    return {low, (low + high) * 0.5f, high};
}

// The deepest reach of what `accept` lets through into the capsule and its skin, felt by rays
// all round its axis at the wall heights, and the push that undoes it (0 and none when clear).
float DeepestPress(const Probe& probe, const Vec3& feet, const std::array<float, 3>& heights,
                   float radius, const kit::HitFilter& accept, Vec3& push) {
    constexpr int kDirections = 8;
    float deepest = 0;
    push = Vec3(0);
    for (int k = 0; k < kDirections; ++k) {
        const float a = float(k) * 6.2831853f / kDirections;
        const Vec3 dir(std::sin(a), 0, std::cos(a));
        for (float h : heights) {
            auto hit = kit::FirstHit(probe.physics, feet + Vec3(0, h, 0), dir, radius + kSkin,
                                     probe.mask, accept);
            if (!hit) continue;
            Vec3 n = FlatUnit(hit->normal);
            if (glm::length(n) == 0) n = -dir;
            // A ray meeting the wall at a slant is longer than the gap to the wall.
            const float facing = std::clamp(-glm::dot(n, dir), 0.f, 1.f);
            const float depth = radius + kSkin - hit->distance * facing;
            if (depth > deepest) {
                deepest = depth;
                push = n * depth;
            }
        }
    }
    return deepest;
}

}  // namespace

void PlayerController::Awake() {
    if (!kit::FindOnPlayer<PlayerInput>(gameObject()))
        log::EngineWarning(Path() +
                           ": no PlayerInput on the player; its input can never be switched off");
    if (!(capsuleRadius > 0) || !(capsuleHeight >= 2 * capsuleRadius)) {
        log::EngineWarning(Path() + ": capsule radius " + FixedText(capsuleRadius) + " / height " +
                           FixedText(capsuleHeight) + " unusable; using 0.35 / 1.8");
        capsuleRadius = 0.35f;
        capsuleHeight = 1.8f;
    }
}

void PlayerController::OnEnable() {
    grounded_ = false;
    Stop();
}

void PlayerController::OnDisable() {
    running_ = false;
    Stop();
}

void PlayerController::Stop() {
    velocity_ = Vec3(0);
    running_ = false;
    jumpQueued_ = false;
}

void PlayerController::Update() {
    // A press may fall in a frame without a physics step; it waits for the next one.
    if (PlayerInputEnabled(gameObject()) && engine().input().GetActionDown(InputAction::Jump))
        jumpQueued_ = true;
}

void PlayerController::FixedUpdate() {
    const float dt = Time::deltaTime(engine());
    if (!(dt > 0)) return;
    const Input& input = engine().input();
    const bool control = PlayerInputEnabled(gameObject());

    Vec3 wish(0);
    running_ = false;
    if (control) {
        const Vec3 forward = FlatUnit(transform()->forward());
        const Vec3 right = FlatUnit(transform()->right());
        if (input.GetAction(InputAction::MoveForward)) wish += forward;
        if (input.GetAction(InputAction::MoveBack)) wish -= forward;
        if (input.GetAction(InputAction::MoveRight)) wish += right;
        if (input.GetAction(InputAction::MoveLeft)) wish -= right;
        if (glm::length(wish) > 1e-5f) {
            wish = glm::normalize(wish);
        } else {
            // A pad's stick walks as far as it is tilted: a small tilt creeps.
            const Vec2 stick = input.stick(PadStick::Left);
            wish = forward * stick.y + right * stick.x;
            if (glm::length(wish) > 1) wish = glm::normalize(wish);
        }
        const bool ahead =
            input.GetAction(InputAction::MoveForward) || input.stick(PadStick::Left).y > 0.5f;
        running_ = input.GetAction(InputAction::Run) && ahead && glm::length(wish) > 0;
    }
    const float speed = running_ ? runSpeed : walkSpeed;

    const bool wasGrounded = grounded_;
    if (control && jumpQueued_ && grounded_) {
        velocity_.y = jumpSpeed;
        grounded_ = false;
    }
    jumpQueued_ = false;
    if (grounded_)
        velocity_.y = 0;
    else
        velocity_.y = std::max(velocity_.y - gravity * dt, -kMaxFallSpeed);

    const Vec3 before = transform()->position();
    Vec3 feet = before;
    MoveHorizontally(feet, wish * speed * dt);
    PushOutOfWalls(feet);
    MoveVertically(feet, before, wasGrounded && grounded_, dt);

    transform()->SetPosition(feet);
    if (Rigidbody* body = GetComponent<Rigidbody>(); body && body->isKinematic)
        body->MovePosition(feet);
    const Vec3 moved = Flat(feet - before) / dt;
    velocity_.x = moved.x;
    velocity_.z = moved.z;

    sinceFootstep_ += dt;
    if (running_ && grounded_ && glm::length(moved) > 0.1f && sinceFootstep_ >= kFootstepSeconds) {
        sinceFootstep_ = 0;
        Neighbour::MakeNoise(engine(), feet, runNoiseRadius);
    }
}

void PlayerController::MoveHorizontally(Vec3& feet, Vec3 move) {
    auto probe = MakeProbe(*this);
    if (!probe) return;
    const auto heights = WallHeights(*this);
    // The second pass slides the rest of the move along the wall the first one met.
    for (int pass = 0; pass < 2; ++pass) {
        const float distance = glm::length(move);
        if (distance < 1e-6f) return;
        const Vec3 dir = move / distance;
        float nearest = INFINITY;
        Vec3 normal(0);
        for (float h : heights) {
            if (auto hit =
                    probe->Cast(feet + Vec3(0, h, 0), dir, distance + capsuleRadius + kSkin)) {
                if (hit->distance < nearest) {
                    nearest = hit->distance;
                    normal = hit->normal;
                }
            }
        }
        if (!std::isfinite(nearest)) {
            feet += move;
            return;
        }
        const float allowed = std::clamp(nearest - capsuleRadius - kSkin, 0.f, distance);
        feet += dir * allowed;
        const Vec3 rest = dir * (distance - allowed);
        const Vec3 n = FlatUnit(normal);
        move = rest - n * glm::dot(rest, n);
    }
}

void PlayerController::PushOutOfWalls(Vec3& feet) {
    auto probe = MakeProbe(*this);
    if (!probe) return;
    const auto heights = WallHeights(*this);
    // Out in the open nothing is near enough to press into: one query settles it.
    const float band = (heights[2] - heights[0]) * 0.5f;
    const Vec3 middle = feet + Vec3(0, (heights[0] + heights[2]) * 0.5f, 0);
    bool near = false;
    for (Collider* c :
         probe->physics.OverlapSphere(middle, std::max(capsuleRadius + kSkin, band), probe->mask))
        near |= kit::IsSolidScenery(c) && !kit::IsUnder(c->gameObject(), probe->self);
    if (!near) return;
    const GameObject* self = probe->self;
    const auto scenery = [self](const RaycastHit& h) {
        return kit::IsSolidScenery(h.collider) && !kit::IsUnder(h.gameObject(), self);
    };
    // One wall per pass, deepest first; a corner takes two passes.
    for (int pass = 0; pass < 3; ++pass) {
        Vec3 push(0);
        if (DeepestPress(*probe, feet, heights, capsuleRadius, scenery, push) <= 1e-5f) return;
        feet += push;
    }
}

float PlayerController::PressFrom(const GameObject& mover) const {
    auto probe = MakeProbe(*this);
    if (!probe) return 0;
    // The mover was posed after this frame's first query.
    probe->physics.SyncTransforms();
    const GameObject* self = probe->self;
    const auto fromMover = [self, &mover](const RaycastHit& h) {
        return kit::IsSolidScenery(h.collider) && kit::IsUnder(h.gameObject(), &mover) &&
               !kit::IsUnder(h.gameObject(), self);
    };
    Vec3 push(0);
    return DeepestPress(*probe, transform()->position(), WallHeights(*this), capsuleRadius,
                        fromMover, push);
}

void PlayerController::MoveVertically(Vec3& feet, const Vec3& before, bool stayedGrounded,
                                      float dt) {
    auto probe = MakeProbe(*this);
    if (!probe) {
        feet.y += velocity_.y * dt;
        return;
    }
    const float half = capsuleHeight * 0.5f;
    float dy = velocity_.y * dt;
    if (dy > 0) {
        const Vec3 centre = feet + Vec3(0, half, 0);
        if (auto ceiling = probe->Cast(centre, Vec3(0, 1, 0), half + dy + kSkin)) {
            dy = std::max(0.f, ceiling->distance - half - kSkin);
            velocity_.y = 0;
        }
    }
    feet.y += dy;
    if (velocity_.y > 0) {
        grounded_ = false;
        return;
    }

    // From the higher of the two centres, so a fast fall cannot pass the floor between steps.
    const float top = std::max(before.y, feet.y) + half;
    const float snap = stayedGrounded ? stepHeight : 0.f;
    const Vec3 origin(feet.x, top, feet.z);
    auto ground = probe->Cast(origin, Vec3(0, -1, 0), top - feet.y + snap + kSkin);
    if (!ground) {
        grounded_ = false;
        return;
    }
    const float groundY = ground->point.y;
    if (groundY > std::max(before.y, feet.y) + stepHeight + kSkin) {
        // Something higher than a step under the axis: it is a wall, not a floor.
        feet.x = before.x;
        feet.z = before.z;
        return;
    }
    feet.y = groundY;
    grounded_ = true;
    if (!stayedGrounded) Land(-velocity_.y);
    velocity_.y = 0;
}

void PlayerController::Land(float speed) {
    fallSpeed_ = std::max(0.f, speed);
    if (fallSpeed_ <= safeLandingSpeed) return;
    const float damage = (fallSpeed_ - safeLandingSpeed) * fallDamagePerSpeed;
    if (PlayerHealth* health = kit::FindOnPlayer<PlayerHealth>(gameObject()))
        health->ApplyDamage(damage, nullptr, false);
}

// ---- input switch ---------------------------------------------------------------------------

namespace {
struct ChosenLook {
    LookSettings settings;
};
}  // namespace

void LookSettings::Set(Engine& engine, const LookSettings& settings) {
    ChosenLook* c = engine.Get<ChosenLook>();
    if (!c) c = engine.Install(std::make_shared<ChosenLook>());
    c->settings = settings;
    if (!std::isfinite(c->settings.mouseScale) || c->settings.mouseScale < 0)
        c->settings.mouseScale = 1;
}

LookSettings LookSettings::Of(const Engine& engine) {
    const ChosenLook* c = engine.Get<ChosenLook>();
    return c ? c->settings : LookSettings{};
}

bool PlayerInputEnabled(const GameObject* anyPartOfPlayer) {
    const PlayerInput* input = kit::FindOnPlayer<PlayerInput>(anyPartOfPlayer);
    return !input || input->enabled();
}

// ---- look -----------------------------------------------------------------------------------

void CameraControl::LateUpdate() {
    GameObject* player = playerObj.Get();
    if (!player) {
        Handle& reported = kit::Reports::Of(engine()).lookWithoutPlayer;
        if (!(reported == GetHandle())) {
            reported = GetHandle();
            log::EngineWarning(Path() + ": no playerObj; mouse look is off");
        }
        return;
    }
    if (!PlayerInputEnabled(player)) return;
    // Steering the view wants the mouse; a stopped clock (a popup that stops play) lets it go.
    if (Time::timeScale(engine()) > 0) engine().input().RequestMouseLook();
    const PlayerInput* input = kit::FindOnPlayer<PlayerInput>(player);
    const LookSettings chosen = LookSettings::Of(engine());
    const float sensitivity = (input ? input->lookSensitivity : 0.15f) * chosen.mouseScale;
    // The right stick turns at a rate, not by a distance: as many mouse pixels a second as a
    // full tilt is worth, at the player's own pad speed (apart from the mouse's).
    constexpr float kPadLookPixelsPerSecond = 1200;
    const Vec2 stick = engine().input().stick(PadStick::Right);
    const float padRate =
        kPadLookPixelsPerSecond * chosen.padScale / std::max(chosen.mouseScale, 0.01f);
    const Vec2 delta = engine().input().mouseDelta() +
                       stick * (padRate * std::max(Time::deltaTime(engine()), 0.f));
    if (delta.x == 0 && delta.y == 0) return;

    // Yaw turns the whole body, so walking follows the view; pitch only tilts the camera.
    Transform* body = player->transform();
    body->SetRotation(glm::angleAxis(glm::radians(delta.x * sensitivity), Vec3(0, 1, 0)) *
                      body->rotation());
    const float pitchDelta = delta.y * sensitivity * (chosen.invertY ? -1.f : 1.f);
    pitch_ = std::clamp(pitch_ + pitchDelta, minPitch, maxPitch);
    transform()->localRotation = FromEuler(Vec3(pitch_, 0, 0));
}

}  // namespace sh
