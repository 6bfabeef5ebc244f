// Triangle meshes on the CPU side: the built-in primitives (unit sized, centred on the origin)
// and meshes read from .glb and .gltf files. A mesh file is outside input: its JSON's depth is
// checked before the glTF library parses it, its node tree is walked once per node, its
// external files come through the asset reader and its pictures through the one decoder.
#pragma once

#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/render/RenderComponents.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// More than any mesh of ours holds; a file past either is refused rather than walked.
inline constexpr size_t kMaxMeshNodes = 4096;
inline constexpr size_t kMaxMeshVertices = size_t{1} << 22;

// Reads a file a mesh names by its uri (an external buffer or picture): true with its bytes.
using MeshFileReader =
    std::function<bool(const std::string& uri, std::string& bytes, std::string& error)>;

// Reads every triangle primitive of every mesh of a .glb (or, when the bytes do not start as
// one, a .gltf) in the file's node placement. False with `error` set when the file is damaged,
// too deep, names a node twice or holds no triangles.
bool LoadMesh(std::string_view bytes, const MeshFileReader& readFile, MeshData& out,
              std::string& error);

// The mesh at `relative` under the assets folder; the files it names are read from its folder
// by the same rules (no "..", nothing absolute).
bool LoadMeshAsset(const Assets& assets, const std::string& relative, MeshData& out,
                   std::string& error);

}  // namespace sh
