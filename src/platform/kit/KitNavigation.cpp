/*
 * Turns the scene's colliders into world-space triangles and keeps the navigation mesh baked from
 * them for one engine. CollectSceneGeometry visits the colliders, and Collect drops those that may
 * move and appends the others to the bake input, each with a reference to its collider.
 * KitNavigation::Mesh() hands out the stored mesh while Stale() finds the scene name unchanged and
 * those references alive; otherwise it collects and bakes again inside the call, so the first
 * request after a change pays for the bake.
 */
#include "platform/kit/KitNavigation.h"

#include "platform/anim/Animation.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"

#include <glm/geometric.hpp>

namespace sh {

namespace {

Vec3 ToWorld(const Mat4& m, const Vec3& p) {
    return Vec3(m * Vec4(p, 1));
}

// Vertices are not shared between triangles: with 6 vertices already present, the new triangle
// gets indices 6, 7 and 8.
void AddTriangle(NavMeshInput& in, const Vec3& a, const Vec3& b, const Vec3& c) {
    const auto base = uint32_t(in.vertices.size());
    in.vertices.insert(in.vertices.end(), {a, b, c});
    in.indices.insert(in.indices.end(), {base, base + 1, base + 2});
}

// A face's front is where (b - a) x (c - a) points; each box face must point away from the box.
void AddOutwardQuad(NavMeshInput& in, const Vec3& centre, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const Vec3 normal = glm::cross(b - a, c - a);
    const Vec3 out = (a + b + c + d) * 0.25f - centre;
    // Swapping b and d reverses the winding but keeps the outline and the a-c diagonal. Testing
    // against the centre also covers mirrored transforms, where a fixed corner order would turn
    // faces inwards and box tops would stop being floor.
    if (glm::dot(normal, out) < 0) std::swap(b, d);
    AddTriangle(in, a, b, c);
    AddTriangle(in, a, c, d);
}

void AddBox(NavMeshInput& in, const BoxCollider& box) {
    const Mat4 m = box.transform()->LocalToWorld();
    const Vec3 h = box.size * 0.5f;
    Vec3 p[8];
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the x side, bit 1 the y side and bit 2 the z side: i = 5 (binary 101)
        // is (+h.x, -h.y, +h.z).
        const Vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        p[i] = ToWorld(m, box.center + corner);
    }
    const Vec3 centre = ToWorld(m, box.center);
    // Corners are listed around the rim of each face, hence 0, 1, 3, 2: in the order 0, 1, 2, 3
    // the outline would cross itself.
    AddOutwardQuad(in, centre, p[0], p[1], p[3], p[2]);  // -z
    AddOutwardQuad(in, centre, p[4], p[5], p[7], p[6]);  // +z
    AddOutwardQuad(in, centre, p[0], p[2], p[6], p[4]);  // -x
    AddOutwardQuad(in, centre, p[1], p[3], p[7], p[5]);  // +x
    AddOutwardQuad(in, centre, p[0], p[1], p[5], p[4]);  // -y
    AddOutwardQuad(in, centre, p[2], p[3], p[7], p[6]);  // +y
}

void AddMesh(NavMeshInput& in, const MeshCollider& mesh) {
    if (mesh.indices.size() % 3 != 0)
        log::EngineWarning(
            mesh.Path() + ": " + std::to_string(mesh.indices.size()) +
            " indices is not whole triangles; the rest is left out of the navigation mesh");
    const Mat4 m = mesh.transform()->LocalToWorld();
    const auto count = int64_t(mesh.vertices.size());
    int skipped = 0;
    // The t + 2 bound drops an incomplete last triangle: with 7 indices the loop takes t = 0 and 3
    // and stops at 6.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const int32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        // One bad index drops only its own triangle here; passed on, it would make NavMesh::Build
        // refuse the whole scene.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) {
            ++skipped;
            continue;
        }
        // The collider's own winding is kept, unlike for boxes, so a mesh surface counts as floor
        // only if its triangles face up in the world.
        AddTriangle(in, ToWorld(m, mesh.vertices[size_t(i0)]),
                    ToWorld(m, mesh.vertices[size_t(i1)]), ToWorld(m, mesh.vertices[size_t(i2)]));
    }
    if (skipped > 0)
        log::EngineWarning(
            mesh.Path() + ": " + std::to_string(skipped) +
            " triangles index past the vertex list; left out of the navigation mesh");
}

bool Scenery(const Collider& c) {
    if (c.isTrigger || !c.enabled()) return false;
    const Rigidbody* body = c.attachedRigidbody();
    return !body || body->isKinematic;
}

// An animated part (a door leaf on its hinge) moves out of the way, with all that hangs on it:
// planning around where it stood at the bake would wall up its doorway for good.
bool Animated(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<Animation>()) return true;
    return false;
}

void Collect(Collider& collider, SceneGeometry& out) {
    if (collider.Type().IsA(BoxCollider::StaticType())) {
        const auto& box = static_cast<const BoxCollider&>(collider);
        if (!Scenery(box) || Animated(*box.gameObject())) return;
        AddBox(out.input, box);
        // Kept so that Stale() can notice when this collider is gone.
        out.sources.emplace_back(const_cast<BoxCollider*>(&box));
    } else if (collider.Type().IsA(MeshCollider::StaticType())) {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        if (!Scenery(mesh) || Animated(*mesh.gameObject())) return;
        AddMesh(out.input, mesh);
        out.sources.emplace_back(const_cast<MeshCollider*>(&mesh));
    }
}

}  // namespace

SceneGeometry CollectSceneGeometry(Engine& engine, const NavAgentSettings& agent) {
    SceneGeometry out;
    out.input.agent = agent;
    out.input.name =
        engine.scenes().activeSceneName().empty() ? "scene" : engine.scenes().activeSceneName();
    engine.ForEachComponent<Collider>([&](Collider& c) { Collect(c, out); });
    return out;
}

KitNavigation& KitNavigation::Of(Engine& engine) {
    if (KitNavigation* existing = engine.Get<KitNavigation>()) return *existing;
    // The constructor is private, which std::make_shared could not reach, so the object is created
    // with new here.
    return *engine.Install(std::shared_ptr<KitNavigation>(new KitNavigation(engine)));
}

bool KitNavigation::Stale() const {
    // The name alone would miss a reload of the same scene; the dead references below catch that.
    // Moved colliders or a changed agent are not noticed here and need Invalidate().
    if (stale_ || scene_ != engine_.scenes().activeSceneName()) return true;
    // An unloaded scene takes its colliders with it.
    for (const Ref<Collider>& source : sources_)
        if (!source) return true;
    return false;
}

const NavMesh& KitNavigation::Mesh() {
    if (!Stale()) return mesh_;
    SceneGeometry geometry = CollectSceneGeometry(engine_, agent);
    scene_ = engine_.scenes().activeSceneName();
    sources_ = std::move(geometry.sources);
    // Cleared before the outcome is known, so an empty or failed bake is not repeated on every
    // call. bakes_ counts these attempts, not just successes.
    stale_ = false;
    ++bakes_;
    if (geometry.input.indices.empty()) {
        log::EngineWarning(
            "navigation: scene '" + geometry.input.name +
            "' has no static box or mesh colliders; the neighbours walk straight at their targets");
        // Drops the previous scene's mesh, so queries find nothing instead of answering for a
        // level that is gone.
        mesh_ = NavMesh();
        return mesh_;
    }
    // The result needs no check: a failed Build logs its reason and leaves the mesh empty.
    mesh_.Build(geometry.input);
    return mesh_;
}

}  // namespace sh
