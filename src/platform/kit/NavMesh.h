// Walkable surface of a level, baked from its static geometry, answering the neighbour's
// "how do I get there" questions: corner paths, snapping points to the floor, straight walks.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sh {

// The body that walks the mesh and the voxel grid the mesh is baked on. Lengths in metres.
struct NavAgentSettings {
    float radius = 0.4f;           // walls are kept this far from the walkable area
    float height = 1.8f;           // lower ceilings are not walkable
    float maxClimb = 0.4f;         // steps up to this height are walked over
    float maxSlopeDegrees = 45.f;  // steeper triangles are not floor
    float cellSize = 0.15f;        // horizontal voxel size; finer is slower to bake
    float cellHeight = 0.1f;       // vertical voxel size
    float minRegionArea = 0.5f;    // square metres; smaller walkable scraps are dropped
};

// A triangle soup of the level's static geometry. Triangles are wound counter-clockwise seen
// from their front (as render meshes are), so a floor is walkable only when it faces up.
struct NavMeshInput {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    NavAgentSettings agent;
    std::string name = "level";  // named in log lines about this input
    // Only the floor inside this box (across x and z; all heights) is baked: a planner baking
    // again after every change needs the floor round the house, not the whole landscape.
    glm::vec3 keepMin{-3.0e38f};
    glm::vec3 keepMax{3.0e38f};
};

// Not thread-safe: queries share one search buffer.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces any earlier mesh. On failure an engine error names the input and the reason,
    // and the mesh is left empty (every query then answers "nothing").
    bool Build(const NavMeshInput& input);
    bool IsBuilt() const;
    int polygonCount() const;

    // Corners of the straight path from start to end, both snapped to the mesh first (the
    // first corner is the snapped start, the last the snapped end). Empty when either end is
    // off the mesh or the end cannot be reached from the start.
    std::vector<glm::vec3> FindPath(const glm::vec3& start, const glm::vec3& end) const;
    bool IsReachable(const glm::vec3& start, const glm::vec3& end) const;

    // Nearest point on the walkable surface within searchHalfExtents of p.
    std::optional<glm::vec3> ClosestPoint(const glm::vec3& p, const glm::vec3& searchHalfExtents = {
                                                                  1.f, 2.f, 1.f}) const;

    // True when walking straight from `from` towards `to` leaves the walkable surface (a wall,
    // a drop, the mesh edge); hitPoint then receives where. Also true when `from` is off the
    // mesh. Cheaper than FindPath for "can I just walk there".
    bool Raycast(const glm::vec3& from, const glm::vec3& to, glm::vec3* hitPoint = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sh
