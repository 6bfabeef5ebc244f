#include "platform/render/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace sh {

void MeshData::ComputeBounds() {
    if (vertices.empty()) return;
    boundsMin = boundsMax = vertices[0].position;
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

void MeshData::Append(const MeshData& other, const Mat4& transform, const Vec4& tint,
                      const Vec2& tiling) {
    const auto base = uint32_t(vertices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    vertices.reserve(vertices.size() + other.vertices.size());
    for (const auto& v : other.vertices) {
        MeshVertex w = v;
        w.position = Vec3(transform * Vec4(v.position, 1));
        const Vec3 n = normalMatrix * v.normal;
        w.normal = glm::length(n) > 0 ? glm::normalize(n) : v.normal;
        w.uv = v.uv * tiling;
        w.color = v.color * tint;
        vertices.push_back(w);
    }
    indices.reserve(indices.size() + other.indices.size());
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

void MeshData::Clear() {
    vertices.clear();
    indices.clear();
    boundsMin = boundsMax = Vec3(0);
}

namespace {

constexpr float kPi = 3.14159265358979f;

void Quad(MeshData& m, Vec3 origin, Vec3 du, Vec3 dv, Vec3 normal) {
    const auto base = uint32_t(m.vertices.size());
    m.vertices.push_back({origin, normal, {0, 0}});
    m.vertices.push_back({origin + du, normal, {1, 0}});
    m.vertices.push_back({origin + du + dv, normal, {1, 1}});
    m.vertices.push_back({origin + dv, normal, {0, 1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    Quad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Quad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    Quad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    Quad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    Quad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    Quad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    return m;
}

MeshData Plane() {
    MeshData m;
    Quad(m, {-0.5f, 0, 0.5f}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    return m;
}

// A surface of revolution around Y from a profile of (radius, height) points, bottom to top.
MeshData Revolve(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int slices) {
    MeshData m;
    const int rings = int(profile.size());
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= slices; ++s) {
            const float a = 2 * kPi * float(s) / float(slices);
            const float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back(
                {{profile[r].x * c, profile[r].y, profile[r].x * sn},
                 glm::normalize(Vec3(normals[r].x * c, normals[r].y, normals[r].x * sn)),
                 {float(s) / float(slices), float(r) / float(rings - 1)}});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < slices; ++s) {
            const auto a = uint32_t(r * (slices + 1) + s), b = a + uint32_t(slices + 1);
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
    return m;
}

MeshData Sphere() {
    std::vector<Vec2> p, n;
    const int stacks = 12;
    for (int i = 0; i <= stacks; ++i) {
        const float t = -kPi / 2 + kPi * float(i) / float(stacks);
        n.push_back({std::cos(t), std::sin(t)});
        p.push_back(n.back() * 0.5f);
    }
    return Revolve(p, n, 20);
}

MeshData Capsule() {
    // Radius 0.25 against a height of 1, the proportions of a standing figure's capsule.
    std::vector<Vec2> p, n;
    const float r = 0.25f, half = 0.5f - r;
    const int cap = 6;
    for (int i = 0; i <= cap; ++i) {
        const float t = -kPi / 2 + (kPi / 2) * float(i) / float(cap);
        n.push_back({std::cos(t), std::sin(t)});
        p.push_back(Vec2(r * n.back().x, -half + r * n.back().y));
    }
    for (int i = 0; i <= cap; ++i) {
        const float t = (kPi / 2) * float(i) / float(cap);
        n.push_back({std::cos(t), std::sin(t)});
        p.push_back(Vec2(r * n.back().x, half + r * n.back().y));
    }
    return Revolve(p, n, 16);
}

MeshData Cylinder() {
    MeshData side = Revolve({{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}}, 20);
    MeshData caps = Revolve({{0, -0.5f}, {0.5f, -0.5f}}, {{0, -1}, {0, -1}}, 20);
    MeshData top = Revolve({{0.5f, 0.5f}, {0, 0.5f}}, {{0, 1}, {0, 1}}, 20);
    side.Append(caps, Mat4(1));
    side.Append(top, Mat4(1));
    return side;
}

template <class T>
const T* Element(const tinygltf::Model& model, const tinygltf::Accessor& acc, size_t i) {
    const auto& view = model.bufferViews[size_t(acc.bufferView)];
    const auto& buffer = model.buffers[size_t(view.buffer)];
    const size_t stride = acc.ByteStride(view) > 0 ? size_t(acc.ByteStride(view)) : sizeof(T);
    const size_t offset = view.byteOffset + acc.byteOffset + i * stride;
    if (offset + sizeof(T) > buffer.data.size()) return nullptr;
    return reinterpret_cast<const T*>(buffer.data.data() + offset);
}

bool ValidAccessor(const tinygltf::Model& model, int index) {
    return index >= 0 && size_t(index) < model.accessors.size() &&
           model.accessors[size_t(index)].bufferView >= 0 &&
           size_t(model.accessors[size_t(index)].bufferView) < model.bufferViews.size();
}

Mat4 NodeMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(node.matrix[size_t(i)]);
        return m;
    }
    Mat4 m(1);
    if (node.translation.size() == 3)
        m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
    if (node.rotation.size() == 4)
        m *= glm::mat4_cast(Quat(float(node.rotation[3]), float(node.rotation[0]),
                                 float(node.rotation[1]), float(node.rotation[2])));
    if (node.scale.size() == 3)
        m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

void AddMesh(const tinygltf::Model& model, const tinygltf::Mesh& mesh, const Mat4& placement,
             MeshData& out) {
    for (const auto& prim : mesh.primitives) {
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end() || !ValidAccessor(model, pos->second)) continue;
        const auto& pa = model.accessors[size_t(pos->second)];
        if (pa.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || pa.type != TINYGLTF_TYPE_VEC3)
            continue;
        auto nrm = prim.attributes.find("NORMAL");
        auto tex = prim.attributes.find("TEXCOORD_0");
        const bool hasN = nrm != prim.attributes.end() && ValidAccessor(model, nrm->second);
        const bool hasT = tex != prim.attributes.end() && ValidAccessor(model, tex->second);
        MeshData part;
        for (size_t i = 0; i < pa.count; ++i) {
            const auto* p = Element<glm::vec3>(model, pa, i);
            if (!p) break;
            MeshVertex v{*p, {0, 1, 0}, {0, 0}};
            if (hasN)
                if (const auto* n =
                        Element<glm::vec3>(model, model.accessors[size_t(nrm->second)], i))
                    v.normal = *n;
            if (hasT)
                if (const auto* t =
                        Element<glm::vec2>(model, model.accessors[size_t(tex->second)], i))
                    v.uv = *t;
            part.vertices.push_back(v);
        }
        if (ValidAccessor(model, prim.indices)) {
            const auto& ia = model.accessors[size_t(prim.indices)];
            for (size_t i = 0; i < ia.count; ++i) {
                uint32_t index = 0;
                if (ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                    const auto* e = Element<uint16_t>(model, ia, i);
                    if (!e) break;
                    index = *e;
                } else if (ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
                    const auto* e = Element<uint32_t>(model, ia, i);
                    if (!e) break;
                    index = *e;
                } else if (ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                    const auto* e = Element<uint8_t>(model, ia, i);
                    if (!e) break;
                    index = *e;
                }
                if (index >= part.vertices.size()) continue;  // a damaged index draws nothing
                part.indices.push_back(index);
            }
            part.indices.resize(part.indices.size() / 3 * 3);
        } else {
            for (uint32_t i = 0; i + 2 < part.vertices.size(); i += 3)
                for (uint32_t k = 0; k < 3; ++k) part.indices.push_back(i + k);
        }
        out.Append(part, placement);
    }
}

void AddNode(const tinygltf::Model& model, int index, const Mat4& parent, MeshData& out,
             int depth) {
    if (index < 0 || size_t(index) >= model.nodes.size() || depth > 64) return;
    const auto& node = model.nodes[size_t(index)];
    const Mat4 m = parent * NodeMatrix(node);
    if (node.mesh >= 0 && size_t(node.mesh) < model.meshes.size())
        AddMesh(model, model.meshes[size_t(node.mesh)], m, out);
    for (int child : node.children) AddNode(model, child, m, out, depth + 1);
}

}  // namespace

const MeshData& PrimitiveData(PrimitiveMesh kind) {
    static const MeshData box = [] {
        MeshData m = Box();
        m.ComputeBounds();
        return m;
    }();
    static const MeshData sphere = [] {
        MeshData m = Sphere();
        m.ComputeBounds();
        return m;
    }();
    static const MeshData capsule = [] {
        MeshData m = Capsule();
        m.ComputeBounds();
        return m;
    }();
    static const MeshData plane = [] {
        MeshData m = Plane();
        m.ComputeBounds();
        return m;
    }();
    static const MeshData cylinder = [] {
        MeshData m = Cylinder();
        m.ComputeBounds();
        return m;
    }();
    switch (kind) {
        case PrimitiveMesh::Sphere:
            return sphere;
        case PrimitiveMesh::Capsule:
            return capsule;
        case PrimitiveMesh::Plane:
            return plane;
        case PrimitiveMesh::Cylinder:
            return cylinder;
        case PrimitiveMesh::Box:
            break;
    }
    return box;
}

bool LoadGlb(const std::string& path, MeshData& out, std::string& error) {
    if (!std::filesystem::is_regular_file(path)) {
        error = "no such mesh file";
        return false;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string warn;
    if (!loader.LoadBinaryFromFile(&model, &error, &warn, path)) {
        if (error.empty()) error = "not a readable .glb file";
        return false;
    }
    out = {};
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (size_t(sceneIndex) < model.scenes.size()) {
        for (int n : model.scenes[size_t(sceneIndex)].nodes) AddNode(model, n, Mat4(1), out, 0);
    } else {
        for (const auto& mesh : model.meshes) AddMesh(model, mesh, Mat4(1), out);
    }
    if (out.indices.empty()) {
        error = "the file holds no triangles";
        return false;
    }
    out.ComputeBounds();
    return true;
}

}  // namespace sh
