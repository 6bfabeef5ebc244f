// The player's body and view: input switch, walking and falling, and mouse look.
#pragma once

#include "platform/core/Core.h"

namespace sh {

// Movement, look and actions read this; disabling it stops all three.
class PlayerInput : public Component {
    SH_COMPONENT(PlayerInput, Component)
    // Degrees of turn per pixel of mouse motion.
    float lookSensitivity = 0.15f;
};

// How the player chose to look, for one engine: kept across scene loads, since the player
// object is made anew by every scene. `mouseScale` multiplies each PlayerInput's sensitivity.
struct LookSettings {
    float mouseScale = 1;
    bool invertY = false;
    float padScale = 1;  // the right stick's turning speed, apart from the mouse's
    static void Set(Engine& engine, const LookSettings& settings);
    static LookSettings Of(const Engine& engine);
};

// Whether the player's input on (or above) this object allows movement, look and actions. An
// object without a PlayerInput anywhere in its hierarchy is never switched off.
bool PlayerInputEnabled(const GameObject* anyPartOfPlayer);

// The player: walks (W A S D), runs (Left Shift with W), jumps (Space), falls under gravity and
// collides with the house through a capsule; landing too fast hurts.
class PlayerController : public Component {
    SH_COMPONENT(PlayerController, Component)

    float walkSpeed = 2.5f;
    float runSpeed = 5.0f;
    float jumpSpeed = 4.5f;
    float gravity = 9.81f;
    float capsuleRadius = 0.35f;
    float capsuleHeight = 1.8f;
    float stepHeight = 0.35f;
    // Landing faster than this (m/s) hurts, by fallDamagePerSpeed per m/s above it.
    float safeLandingSpeed = 9.0f;
    float fallDamagePerSpeed = 8.0f;
    // While set, the neighbour treats the player as not seen.
    bool invisible = false;
    // How far running footsteps carry (metres).
    float runNoiseRadius = 10.0f;

    bool grounded() const { return grounded_; }
    bool running() const { return running_; }
    Vec3 velocity() const { return velocity_; }
    // The downward speed of the last landing (m/s).
    float lastLandingSpeed() const { return fallSpeed_; }

    // Drops all motion at once (death, teleports); gravity takes over from rest.
    void Stop();
    // How deep the solid colliders at or under `mover` reach into the room the capsule keeps
    // around itself, in metres: the distance the body would be pushed out at its next step.
    // 0 when they are clear of it. Something moved by the game rather than the simulation (a
    // door's leaf turned by its clip) asks this to stop at the player instead of shoving it.
    float PressFrom(const GameObject& mover) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void MoveHorizontally(Vec3& feet, Vec3 move);
    void PushOutOfWalls(Vec3& feet);
    void MoveVertically(Vec3& feet, const Vec3& before, bool stayedGrounded, float dt);
    void Land(float speed);

    bool grounded_ = false;
    bool running_ = false;
    bool jumpQueued_ = false;
    Vec3 velocity_{0, 0, 0};
    float fallSpeed_ = 0;
    float sinceFootstep_ = 0;
};

// On the first child of the camera rig: mouse look, and the road back to the player's root.
class CameraControl : public Component {
    SH_COMPONENT(CameraControl, Component)
    Ref<GameObject> playerObj;
    float minPitch = -80, maxPitch = 80;
    void LateUpdate() override;

private:
    float pitch_ = 0;
};

}  // namespace sh
