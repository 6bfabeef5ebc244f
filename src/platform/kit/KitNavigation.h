// The walkable surface of the loaded scene for the neighbours: baked once from the scene's
// static box and mesh colliders the first time it is asked for, again after a scene change.
#pragma once

#include "platform/core/Core.h"
#include "platform/kit/NavMesh.h"

#include <string>
#include <vector>

namespace sh {

class Collider;

// The scene's solid, unmoving geometry as the triangle soup the baker takes: every enabled,
// solid BoxCollider and MeshCollider of an active object that no simulated Rigidbody moves and
// no Animation (on it or above it) swings.
// Box faces are wound to face outwards, so box tops are floor.
struct SceneGeometry {
    NavMeshInput input;
    std::vector<Ref<Collider>> sources;
};
SceneGeometry CollectSceneGeometry(Engine& engine, const NavAgentSettings& agent = {});

// One per engine (an engine service).
class KitNavigation {
public:
    static KitNavigation& Of(Engine& engine);

    // The mesh of the loaded scene, baked now when the scene changed since the last bake.
    const NavMesh& Mesh();
    // Bakes again at the next Mesh() (after the game moved or added scenery).
    void Invalidate() { stale_ = true; }
    int bakeCount() const { return bakes_; }
    NavAgentSettings agent;

private:
    explicit KitNavigation(Engine& engine) : engine_(engine) {}
    bool Stale() const;

    Engine& engine_;
    NavMesh mesh_;
    std::vector<Ref<Collider>> sources_;
    std::string scene_;
    bool stale_ = true;
    int bakes_ = 0;
};

}  // namespace sh
