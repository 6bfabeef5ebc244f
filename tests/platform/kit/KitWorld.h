// Small scenes for the kit's tests, built in code over a real physics world: floors and walls,
// a player rig (input, controller, health, capsule, camera), characters and a neighbour.
#pragma once

#include "platform/core/Core.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Neighbour.h"
#include "platform/physics/Physics.h"
#include "support/EngineErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sh::test {

// Counts the calls of each kit hook, and the order they came in.
struct HookLog {
    int damaged = 0, died = 0, killed = 0, headHits = 0;
    std::vector<std::string> order;

    void Install(Engine& engine) {
        KitHooks& hooks = KitHooks::Of(engine);
        hooks.playerDamaged = [this] {
            ++damaged;
            order.push_back("damaged");
        };
        hooks.playerDied = [this] {
            ++died;
            order.push_back("died");
        };
        hooks.characterKilled = [this](CharacterDamage&) {
            ++killed;
            order.push_back("killed");
        };
        hooks.headHit = [this] {
            ++headHits;
            order.push_back("head");
        };
    }
};

struct PlayerRig {
    GameObject* root = nullptr;
    PlayerController* controller = nullptr;
    PlayerHealth* health = nullptr;
    PlayerInput* input = nullptr;
    GameObject* camera = nullptr;  // the rig's first child, tagged MainCamera
    CameraControl* look = nullptr;
    Vec3 feet() const { return root->transform()->position(); }
};

class KitWorld : public EngineErrorCheck {
public:
    KitWorld() : engine_(std::make_unique<Engine>()) {
        engine_->logger().SetEcho(false);
        engine_->logger().StartCapture();
        PhysicsSystem::Install(*engine_);
    }
    ~KitWorld() {
        CheckEngineErrors(engine_->logger());
        engine_.reset();
    }
    KitWorld(const KitWorld&) = delete;
    KitWorld& operator=(const KitWorld&) = delete;

    Engine& engine() { return *engine_; }

    // Objects are filled in while hidden, so their components wake up with their final values.
    template <class Fill>
    GameObject* Make(const std::string& name, Vec3 position, Fill fill,
                     GameObject* parent = nullptr) {
        GameObject* o = engine_->CreateObject(name, parent ? parent->transform() : nullptr);
        o->SetActive(false);
        o->transform()->SetPosition(position);
        fill(*o);
        o->SetActive(true);
        return o;
    }

    GameObject* Box(const std::string& name, Vec3 centre, Vec3 size) {
        return Make(name, centre,
                    [&](GameObject& o) { o.AddComponent<BoxCollider>()->size = size; });
    }
    // A door-sized leaf across z on the layer ordinary rays pass, as doors and windows are;
    // tagged as glass when `glass`.
    GameObject* Pane(Vec3 centre, bool glass) {
        return Make(glass ? "Glass" : "Leaf", centre, [&](GameObject& o) {
            o.SetLayer(int(kIgnoreRaycastLayer));
            if (glass) o.SetTag("Glass");
            o.AddComponent<BoxCollider>()->size = Vec3(1.3f, 2.1f, 0.06f);
        });
    }
    // A 30 x 30 m floor whose top is at y.
    GameObject* Floor(float y = 0) { return Box("Floor", Vec3(0, y - 0.5f, 0), Vec3(30, 1, 30)); }
    // A wall along x from x0 to x1 at depth z, of this height and thickness, standing on y = 0.
    GameObject* WallAlongX(float x0, float x1, float z, float height, float thickness = 0.2f) {
        return Box("Wall", Vec3((x0 + x1) / 2, height / 2, z), Vec3(x1 - x0, height, thickness));
    }

    // The player's rig, facing +z with its feet at `feet`.
    PlayerRig Player(Vec3 feet, float yawDegrees = 0) {
        PlayerRig rig;
        rig.root = Make("Player", feet, [&](GameObject& o) {
            o.SetTag("Player");
            o.SetLayer(int(kPlayerLayer));
            o.transform()->SetRotation(FromEuler(Vec3(0, yawDegrees, 0)));
            rig.input = o.AddComponent<PlayerInput>();
            rig.controller = o.AddComponent<PlayerController>();
            rig.health = o.AddComponent<PlayerHealth>();
            o.AddComponent<Rigidbody>()->isKinematic = true;
            auto* capsule = o.AddComponent<CapsuleCollider>();
            capsule->radius = rig.controller->capsuleRadius;
            capsule->height = rig.controller->capsuleHeight;
            capsule->center = Vec3(0, capsule->height / 2, 0);
        });
        rig.camera = Make(
            "Camera", feet + Vec3(0, 1.6f, 0),
            [&](GameObject& o) {
                o.SetTag("MainCamera");
                rig.look = o.AddComponent<CameraControl>();
                rig.look->playerObj = rig.root;
            },
            rig.root);
        return rig;
    }

    // A character with a body box and a head sphere on top, each a BodyPart.
    struct Character {
        GameObject* root;
        CharacterDamage* damage;
        BodyPart* body;
        BodyPart* head;
    };
    Character Enemy(Vec3 feet, float hitPoints = 100) {
        Character c{};
        c.root = Make("Enemy", feet, [&](GameObject& o) {
            c.damage = o.AddComponent<CharacterDamage>();
            c.damage->hitPoints = hitPoints;
        });
        Make(
            "Body", feet + Vec3(0, 0.8f, 0),
            [&](GameObject& o) {
                o.AddComponent<BoxCollider>()->size = Vec3(0.5f, 1.2f, 0.3f);
                c.body = o.AddComponent<BodyPart>();
                c.body->character = c.damage;
            },
            c.root);
        Make(
            "Head", feet + Vec3(0, 1.6f, 0),
            [&](GameObject& o) {
                o.AddComponent<SphereCollider>()->radius = 0.15f;
                c.head = o.AddComponent<BodyPart>();
                c.head->character = c.damage;
                c.head->damageMultiplier = 3;
                c.head->isHead = true;
            },
            c.root);
        return c;
    }

    template <class Fill>
    Neighbour* MakeNeighbour(Vec3 feet, float yawDegrees, Fill fill) {
        Neighbour* n = nullptr;
        Make("Neighbour", feet, [&](GameObject& o) {
            o.transform()->SetRotation(FromEuler(Vec3(0, yawDegrees, 0)));
            n = o.AddComponent<Neighbour>();
            fill(*n);
        });
        return n;
    }
    Neighbour* MakeNeighbour(Vec3 feet, float yawDegrees = 0) {
        return MakeNeighbour(feet, yawDegrees, [](Neighbour&) {});
    }
    Transform* Waypoint(Vec3 at) {
        return Make("Waypoint", at, [](GameObject&) {})->transform();
    }

    void Hold(KeyCode k) { engine_->input().PressKey(k); }
    void Release(KeyCode k) { engine_->input().ReleaseKey(k); }
    // Whole frames of 1/60 s for this long.
    void Run(double seconds) { engine_->RunFor(seconds); }
    void Step() { engine_->Frame(Time::fixedDeltaTime(*engine_)); }

    // Game and engine lines written so far.
    std::vector<std::string> Log() const { return engine_->logger().CapturedTexts(true); }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : Log()) n += line == text;
        return n;
    }

private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace sh::test
