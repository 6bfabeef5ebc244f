// Triangle meshes on the CPU side: the built-in primitives (unit sized, centred on the origin)
// and meshes read from .glb files.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/RenderComponents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sh {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    // A material's colour baked in, so objects of different colours share one draw.
    Vec4 color{1, 1, 1, 1};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};

    void ComputeBounds();
    // Appends `other` moved by `transform` (normals by its inverse transpose), its colours
    // multiplied by `tint` and its texture coordinates by `tiling`.
    void Append(const MeshData& other, const Mat4& transform, const Vec4& tint = Vec4(1),
                const Vec2& tiling = Vec2(1));
    void Clear();
};

// A primitive of unit size: a 1x1x1 box, a sphere and a cylinder of diameter 1 and height 1, a
// capsule of diameter 0.5 and height 1 tip to tip (so a size of (0.7, 1.8, 0.7) makes a
// 0.35-radius, 1.8 m capsule as the colliders describe it), a 1x1 plane facing up.
const MeshData& PrimitiveData(PrimitiveMesh kind);

// Reads every triangle primitive of every mesh of a .glb file, in the file's node placement.
// False with `error` set when the file is missing, damaged or holds no triangles.
bool LoadGlb(const std::string& path, MeshData& out, std::string& error);

}  // namespace sh
