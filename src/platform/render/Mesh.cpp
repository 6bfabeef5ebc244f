/*
 * Builds triangle meshes in memory, either from formulas for the built-in shapes or from the bytes
 * of a .gltf or .glb file. A load first checks size and nesting, then lets tinygltf parse with
 * files and pictures fetched through callbacks, and last walks the scene's nodes, baking their
 * placement into one shared vertex and index list. The cylinder and the loaded meshes are joined
 * by Append, which leaves the bounds alone, so ComputeBounds has to run after the last piece is
 * in. Load failures come back as false with a text in `error`.
 */
#include "platform/render/Mesh.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Picture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace sh {

// Starts from the first vertex rather than from zero, so a mesh that lies away from the origin
// does not get a box stretched to reach it. An empty mesh keeps the bounds it had.
void MeshData::ComputeBounds() {
    if (vertices.empty()) return;
    boundsMin = boundsMax = vertices[0].position;
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

// Copies `other` in with its placement, tint and tiling baked into the vertices. The bounds are
// not touched; call ComputeBounds once all parts are in.
void MeshData::Append(const MeshData& other, const Mat4& transform, const Vec4& tint,
                      const Vec2& tiling) {
    // Taken before any vertex is added: the incoming indices count from 0 in their own mesh. With
    // 24 vertices already here, index 2 of `other` becomes 26.
    const auto base = uint32_t(vertices.size());
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling,
    // where the plain matrix would tilt them. Only the 3x3 part is used, since moving a mesh does
    // not turn its normals.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    vertices.reserve(vertices.size() + other.vertices.size());
    for (const auto& v : other.vertices) {
        MeshVertex w = v;
        w.position = Vec3(transform * Vec4(v.position, 1));
        const Vec3 n = normalMatrix * v.normal;
        // Normalizing a zero vector would divide by zero, so a normal with no length after the
        // transform keeps its untransformed value.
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

// Adds one flat face with four vertices of its own, so neighbouring faces share no normals and
// edges stay sharp. The corners run origin, +du, +du+dv, +dv, which is counter-clockwise seen from
// the side where du x dv points; callers choose du and dv so that this matches `normal`.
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

// A one by one square in the XZ plane, facing up; seen from below its triangles wind clockwise.
MeshData Plane() {
    MeshData m;
    Quad(m, {-0.5f, 0, 0.5f}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    return m;
}

// A surface of revolution around Y from a profile of (radius, height) points, bottom to top.
MeshData Revolve(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int slices) {
    // Needs at least two profile points, since v divides by rings - 1, and a normal for every
    // point. Each ring has slices + 1 vertices: the last repeats the first one's place with u = 1
    // instead of 0, so a texture does not run backwards across the seam.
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
            // `a` is on the lower ring and `b` straight above it, one ring of slices + 1 vertices
            // further on. With 20 slices, r = 1 and s = 0 give a = 21 and b = 42. The order a, b,
            // a + 1 winds counter-clockwise seen from outside for a profile running bottom to top.
            // Where a ring has radius 0, one triangle of each pair has no area.
            const auto a = uint32_t(r * (slices + 1) + s), b = a + uint32_t(slices + 1);
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
    return m;
}

MeshData Sphere() {
    std::vector<Vec2> p, n;
    const int stacks = 12;
    for (int i = 0; i <= stacks; ++i) {
        // The angle runs from -90 to 90 degrees, pole to pole. On a sphere the unit normal and the
        // position differ only by the radius, so i = 6 gives normal (1, 0) and point (0.5, 0).
        const float t = -kPi / 2 + kPi * float(i) / float(stacks);
        n.push_back({std::cos(t), std::sin(t)});
        p.push_back(n.back() * 0.5f);
    }
    return Revolve(p, n, 20);
}

MeshData Capsule() {
    // Radius 0.25 against a height of 1, the proportions of a standing figure's capsule.
    std::vector<Vec2> p, n;
    // `half` is the distance from the middle to each cap's centre: 0.5 - 0.25 = 0.25, so the caps
    // end at exactly -0.5 and 0.5.
    const float r = 0.25f, half = 0.5f - r;
    const int cap = 6;
    for (int i = 0; i <= cap; ++i) {
        const float t = -kPi / 2 + (kPi / 2) * float(i) / float(cap);
        n.push_back({std::cos(t), std::sin(t)});
        p.push_back(Vec2(r * n.back().x, -half + r * n.back().y));
    }
    // The lower cap ended at (0.25, -0.25) and this one starts at (0.25, 0.25), both with a
    // sideways normal. Revolve joins those two rings like any others, and that band is the
    // straight wall.
    for (int i = 0; i <= cap; ++i) {
        const float t = (kPi / 2) * float(i) / float(cap);
        n.push_back({std::cos(t), std::sin(t)});
        p.push_back(Vec2(r * n.back().x, half + r * n.back().y));
    }
    return Revolve(p, n, 16);
}

// The wall and the two ends are separate surfaces, because the rim needs a sideways normal for one
// and an upright normal for the other. The bottom's profile runs from the centre out and the top's
// from the rim in; swapping either would turn its triangles to face inwards.
MeshData Cylinder() {
    MeshData side = Revolve({{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}}, 20);
    MeshData caps = Revolve({{0, -0.5f}, {0.5f, -0.5f}}, {{0, -1}, {0, -1}}, 20);
    MeshData top = Revolve({{0.5f, 0.5f}, {0, 0.5f}}, {{0, 1}, {0, 1}}, 20);
    side.Append(caps, Mat4(1));
    side.Append(top, Mat4(1));
    return side;
}

// Finds element `i` of an accessor inside the raw buffer, or null when it would not fit whole. The
// accessor must have passed ValidAccessor, as its buffer view is used here unchecked. The pointer
// leads into the model's own bytes and lives no longer than they do.
template <class T>
const T* Element(const tinygltf::Model& model, const tinygltf::Accessor& acc, size_t i) {
    const auto& view = model.bufferViews[size_t(acc.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return nullptr;
    const auto& buffer = model.buffers[size_t(view.buffer)];
    const size_t size = buffer.data.size();
    // Interleaved data has a stride wider than one element; without a usable stride the elements
    // are taken as packed.
    const size_t stride = acc.ByteStride(view) > 0 ? size_t(acc.ByteStride(view)) : sizeof(T);
    // Each part is checked on its own so no sum of claimed offsets can wrap around.
    if (view.byteOffset > size || acc.byteOffset > size || i > size / stride) return nullptr;
    const size_t offset = view.byteOffset + acc.byteOffset + i * stride;
    // Testing the offset first keeps size - offset from wrapping. With 36 bytes of packed vec3, i
    // = 2 starts at 24 and just fits, while i = 3 starts at 36 with nothing left and gives null.
    if (offset > size || sizeof(T) > size - offset) return nullptr;
    return reinterpret_cast<const T*>(buffer.data.data() + offset);
}

// Also turns down -1, which tinygltf uses for an index the file does not give, so a primitive
// without indices and an accessor without a buffer view both fail here.
bool ValidAccessor(const tinygltf::Model& model, int index) {
    return index >= 0 && size_t(index) < model.accessors.size() &&
           model.accessors[size_t(index)].bufferView >= 0 &&
           size_t(model.accessors[size_t(index)].bufferView) < model.bufferViews.size();
}

Mat4 NodeMatrix(const tinygltf::Node& node) {
    // A full matrix wins over separate parts. glTF stores it column by column, as glm does, so the
    // 16 numbers copy straight across.
    if (node.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(node.matrix[size_t(i)]);
        return m;
    }
    // Multiplying in this order makes the scale act first, then the rotation, then the
    // translation: with scale 2 and translation (1, 0, 0), the point (1, 0, 0) lands on (3, 0, 0).
    // glTF writes a quaternion as x, y, z, w, while Quat's constructor takes w first.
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
        // A mode of -1 means none was set, and glTF's default is triangles. Strips, fans, lines
        // and points are skipped.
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
        // Gathered apart from `out` so indices can be checked against this primitive's own
        // vertices; Append then shifts them into place.
        MeshData part;
        for (size_t i = 0; i < pa.count; ++i) {
            const auto* p = Element<glm::vec3>(model, pa, i);
            // The accessor's count is only a claim: the loop ends with the buffer, keeping the
            // vertices read so far.
            if (!p) break;
            // The normal points up and the uv is zero until the file supplies them; a normal or uv
            // that cannot be read leaves these values for that vertex alone.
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
                // Each index width is read through its own type, since Element falls back on the
                // type's size for the stride and uses it for the end check.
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
            // Integer division drops a tail that makes no whole triangle: 8 indices become 6.
            part.indices.resize(part.indices.size() / 3 * 3);
        } else {
            // Without indices, each three vertices in a row form a triangle. Seven vertices give
            // two, and the last one is left unused.
            for (uint32_t i = 0; i + 2 < part.vertices.size(); i += 3)
                for (uint32_t k = 0; k < 3; ++k) part.indices.push_back(i + k);
        }
        out.Append(part, placement);
    }
}

// A node may hang under one parent only: a tree whose nodes list one another more than once
// would be walked once per path through it, and such paths double at every level.
struct NodeWalk {
    const tinygltf::Model& model;
    MeshData& out;
    // One flag per node of the model, shared by all roots of the scene, so a node listed under two
    // roots is refused as well as a loop.
    std::vector<bool> seen;
    std::string error;
};

bool AddNode(NodeWalk& walk, int index, const Mat4& parent, int depth) {
    const auto& model = walk.model;
    if (index < 0 || size_t(index) >= model.nodes.size()) return true;
    // Bounds the recursion. Roots are at depth 0, so 65 levels pass and the next is refused.
    if (depth > 64) {
        walk.error = "the node tree is deeper than 64";
        return false;
    }
    if (walk.seen[size_t(index)]) {
        walk.error = "node " + std::to_string(index) + " is reached twice";
        return false;
    }
    // Marked before the children are visited: if node 0 lists 1 and 1 lists 0, the second visit to
    // 0 is caught.
    walk.seen[size_t(index)] = true;
    const auto& node = model.nodes[size_t(index)];
    const Mat4 m = parent * NodeMatrix(node);
    if (node.mesh >= 0 && size_t(node.mesh) < model.meshes.size())
        AddMesh(model, model.meshes[size_t(node.mesh)], m, walk.out);
    // Checked after each node, because many nodes may place the same mesh and a small file can
    // grow large here. The total can pass the limit by one node's mesh before the walk stops.
    if (walk.out.vertices.size() > kMaxMeshVertices) {
        walk.error = "the mesh places more than " + std::to_string(kMaxMeshVertices) + " vertices";
        return false;
    }
    for (int child : node.children)
        if (!AddNode(walk, child, m, depth + 1)) return false;
    return true;
}

// Putting the number together byte by byte works on any host byte order and at any alignment. Each
// byte is widened before its shift so the top one cannot land in an int's sign bit.
uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The JSON a .glb carries in its first chunk; empty with `error` set when the header is not
// a .glb's.
bool GlbJson(std::string_view bytes, std::string_view& json, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    // Twenty bytes are the 12-byte file header and the first chunk's length and type. The size is
    // tested first, so the reads at 12 and 16 stay inside.
    if (bytes.size() < 20 || Little32(d + 16) != 0x4E4F534Au) {
        error = "not a .glb file: no JSON chunk after the header";
        return false;
    }
    const size_t length = Little32(d + 12);
    if (length > bytes.size() - 20) {
        error = "the .glb file is cut short: its JSON chunk claims " + std::to_string(length) +
                " bytes where " + std::to_string(bytes.size() - 20) + " are left";
        return false;
    }
    // A view into `bytes`, not a copy: it is good only while the caller's data is.
    json = bytes.substr(20, length);
    return true;
}

// What tinygltf hands back to ReadMeshFile as its user pointer. It only points at the caller's
// reader, so both must outlive the parse.
struct LoadCallbacks {
    const MeshFileReader* readFile;
};

bool ReadMeshFile(std::vector<unsigned char>* out, std::string* err, const std::string& uri,
                  void* user) {
    const auto* callbacks = static_cast<const LoadCallbacks*>(user);
    std::string bytes, error;
    // Both a null pointer and an empty function count as having no reader; a mesh that needs no
    // other file loads without one.
    if (!callbacks->readFile || !*callbacks->readFile ||
        !(*callbacks->readFile)(uri, bytes, error)) {
        if (err) *err += "file '" + uri + "': " + (error.empty() ? "not readable" : error) + "\n";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

bool DecodeMeshPicture(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                       const unsigned char* bytes, int size, void*) {
    Picture picture;
    std::string error;
    // The size is tested before the cast, where a negative int would become a huge size_t.
    if (size <= 0 ||
        !DecodePicture(std::string_view(reinterpret_cast<const char*>(bytes), size_t(size)),
                       picture, error)) {
        if (err) *err += "picture '" + image->name + "': " + error + "\n";
        return false;
    }
    image->width = picture.width;
    image->height = picture.height;
    // Describes the picture's `rgba` bytes to tinygltf: four channels of eight bits each.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(picture.rgba);
    return true;
}

}  // namespace

// The first call builds all the shapes, whichever was asked for, and later calls return the same
// objects, so callers may keep the reference. C++ guards the building of function statics against
// several threads arriving at once.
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
        // Box shares the return below the switch, so a value outside the enum also gets a box.
        case PrimitiveMesh::Box:
            break;
    }
    return box;
}

bool LoadMesh(std::string_view bytes, const MeshFileReader& readFile, MeshData& out,
              std::string& error) {
    // Cleared before the first check, so an early failure does not leave an earlier mesh in `out`.
    out = {};
    // tinygltf takes the length as an unsigned int; a larger size would be cut down silently by
    // the casts below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = "the mesh file is too large";
        return false;
    }
    // The first four bytes decide the format, not a file name, which this function never sees.
    const bool binary = bytes.size() >= 4 && bytes.substr(0, 4) == "glTF";
    std::string_view json = bytes;
    if (binary && !GlbJson(bytes, json, error)) return false;
    // The glTF library's JSON reader recurses, as does its copy of every extras value.
    if (!JsonDepthWithinLimit(json, error)) return false;

    LoadCallbacks callbacks{&readFile};
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string&, void*) { return true; };  // the read says why not
    fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
    fs.ReadWholeFile = &ReadMeshFile;
    fs.WriteWholeFile = [](std::string* err, const std::string&, const std::vector<unsigned char>&,
                           void*) {
        if (err) *err = "meshes are never written";
        return false;
    };
    fs.user_data = &callbacks;
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(fs);
    loader.SetImageLoader(&DecodeMeshPicture, nullptr);
    tinygltf::Model model;
    std::string warn;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool loaded =
        binary ? loader.LoadBinaryFromMemory(&model, &error, &warn, data,
                                             static_cast<unsigned int>(bytes.size()), "")
               : loader.LoadASCIIFromString(&model, &error, &warn, bytes.data(),
                                            static_cast<unsigned int>(bytes.size()), "");
    // tinygltf and the callbacks end their messages with a line break; those are trimmed so the
    // text fits in the caller's own line, and a failure without any text gets a general one.
    if (!loaded) {
        while (!error.empty() && error.back() == '\n') error.pop_back();
        if (error.empty())
            error = binary ? "not a readable .glb file" : "not a readable .gltf file";
        return false;
    }
    // Comes before the walk, whose `seen` list takes one entry per node.
    if (model.nodes.size() > kMaxMeshNodes) {
        error = "the mesh has " + std::to_string(model.nodes.size()) + " nodes, more than " +
                std::to_string(kMaxMeshNodes);
        return false;
    }
    // With no default scene named, the first one is used. If that number has no scene behind it,
    // the branch further down places each mesh once, untransformed.
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (size_t(sceneIndex) < model.scenes.size()) {
        NodeWalk walk{model, out, std::vector<bool>(model.nodes.size()), {}};
        for (int n : model.scenes[size_t(sceneIndex)].nodes) {
            if (!AddNode(walk, n, Mat4(1), 0)) {
                // Nodes visited before the failure have already added vertices; drop them rather
                // than hand back half a mesh.
                out = {};
                error = walk.error;
                return false;
            }
        }
    } else {
        for (const auto& mesh : model.meshes) {
            AddMesh(model, mesh, Mat4(1), out);
            if (out.vertices.size() > kMaxMeshVertices) {
                out = {};
                error =
                    "the mesh holds more than " + std::to_string(kMaxMeshVertices) + " vertices";
                return false;
            }
        }
    }
    // Reached when the file holds only lines or points, or when no usable position or index was
    // left.
    if (out.indices.empty()) {
        error = "the file holds no triangles";
        return false;
    }
    out.ComputeBounds();
    return true;
}

// Loads a mesh from the assets folder along with the files it names. The byte limit holds for each
// file on its own, not for their sum.
bool LoadMeshAsset(const Assets& assets, const std::string& relative, MeshData& out,
                   std::string& error) {
    std::string bytes;
    if (!assets.Read(relative, kMaxMeshFileBytes, bytes, error)) return false;
    // Files named by a mesh are looked up beside it: "props/chair.gltf" gives the folder "props/",
    // so "chair.bin" is read as "props/chair.bin". A path without a slash adds nothing in front.
    const size_t slash = relative.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
    // Captures locals by reference, which holds because LoadMesh calls it only while this function
    // is still running.
    const MeshFileReader readFile = [&](const std::string& uri, std::string& data,
                                        std::string& why) {
        // An absolute uri would be joined under the folder and so read as a relative one.
        if (!uri.empty() && uri[0] == '/') {
            why = "'" + uri + "' is absolute; asset paths stay inside the assets folder";
            return false;
        }
        return assets.Read(folder + uri, kMaxMeshFileBytes, data, why);
    };
    return LoadMesh(bytes, readFile, out, error);
}

}  // namespace sh
