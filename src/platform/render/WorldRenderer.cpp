/*
 * Draws a frame of the 3D scene with OpenGL: picks a camera, sorts the visible mesh renderers into
 * static, opaque and see-through work, then issues draws that are merged where possible. Init must
 * succeed with a current GL context before Render is called. Render gathers first, then fills the
 * shadow map, then draws opaque geometry, the sky and see-through geometry, in that order. Meshes
 * and textures are loaded on first use and cached by path, failures included. Merged geometry is
 * in world space with its colour and tiling handed to Append, so it is drawn with an identity
 * matrix and a white material.
 */
#include "platform/render/WorldRenderer.h"

#include "platform/core/Picture.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shaders.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace sh {

// Uniform locations are looked up once per name and kept beside the program they belong to, so
// linking a new program into an id would also require clearing its map.
struct WorldRenderer::Programs {
    struct Program {
        GLuint id = 0;
        std::unordered_map<std::string, GLint> locations;
        GLint operator[](const char* name) {
            auto it = locations.find(name);
            if (it != locations.end()) return it->second;
            // A name the shader doesn't have gives -1, which is cached like any other location; GL
            // silently ignores uniform calls on -1.
            return locations[name] = glGetUniformLocation(id, name);
        }
    };
    Program world, shadow, sky;
};

// Picks the enabled camera with the greatest depth. On equal depth a MainCamera tag beats an
// untagged camera, and otherwise the first one met stays: with depths 0, 1 and 1, where only the
// last is tagged, the last wins. Returns null when no camera is enabled.
Camera* RenderingCamera(const Engine& engine) {
    Camera* best = nullptr;
    engine.ForEachComponent<Camera>([&](Camera& c) {
        if (!c.enabled()) return;
        if (!best || c.depth > best->depth ||
            (c.depth == best->depth && c.CompareTag("MainCamera") &&
             !best->CompareTag("MainCamera")))
            best = &c;
    });
    return best;
}

// Vectors are columns, so the right-hand matrix applies first: world to view, then view to clip
// space.
Mat4 CameraViewProjection(const Camera& camera, float aspect) {
    return camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
}

// Conservative test: false means the box is surely outside, while true can also come back for a
// box that lies just beyond a corner of the frustum. The box must be in the space the matrix maps
// from, which is world space for the callers here.
bool BoxInFrustum(const Mat4& m, const Vec3& mn, const Vec3& mx) {
    // Gribb-Hartmann planes from the rows of the matrix; a box is out when all of its corners
    // are behind one plane.
    const Vec4 row[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
    // A clip-space point is inside when -w <= x, y, z <= w, and each inequality becomes one plane.
    // The z pair assumes a depth range of -w to w, the same convention as the orthoLH_NO
    // projection of the shadow pass.
    const Vec4 planes[6] = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                            row[3] - row[1], row[3] + row[2], row[3] - row[2]};
    for (const Vec4& p : planes) {
        // Only the corner farthest along the plane's normal needs testing; if that one is behind,
        // so are the other seven. For a normal with signs (+, -, +) it is (mx.x, mn.y, mx.z).
        const Vec3 positive(p.x >= 0 ? mx.x : mn.x, p.y >= 0 ? mx.y : mn.y, p.z >= 0 ? mx.z : mn.z);
        if (glm::dot(Vec3(p), positive) + p.w < 0) return false;
    }
    return true;
}

std::vector<MeshRenderer*> ShownRenderers(const Engine& engine) {
    // In the hierarchy's order: the sort by distance keeps ties as it finds them, so the draw
    // order of see-through ones depends on it.
    std::vector<MeshRenderer*> out;
    engine.ForEachComponent<MeshRenderer>([&](MeshRenderer& m) {
        if (m.enabled()) out.push_back(&m);
    });
    return out;
}

namespace {

// Transforms all eight corners, because under rotation the two extreme corners alone don't bound
// the result. A box from -1 to 1 turned 45 degrees about y grows to about -1.41 to 1.41 in x and
// z.
void WorldBounds(const Mat4& model, const Vec3& mn, const Vec3& mx, Vec3& outMin, Vec3& outMax) {
    outMin = Vec3(1e30f);
    outMax = Vec3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose max or min per axis: i = 5 is binary 101, so it takes
        // mx.x, mn.y and mx.z.
        const Vec3 c(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
        const Vec3 w = Vec3(model * Vec4(c, 1));
        outMin = glm::min(outMin, w);
        outMax = glm::max(outMax, w);
    }
}

// Meshes up to this size are merged into the frame's shared draws; bigger ones are cheaper drawn
// from their own buffers than copied every frame.
constexpr size_t kMergeVertexLimit = 4096;
const Color kWhite{1, 1, 1, 1};

Vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Leaves the new texture bound to the active texture unit, so a caller that is about to draw must
// bind its own texture afterwards.
GLuint MakeTexture(int w, int h, const unsigned char* rgba, bool repeat, bool nearest) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    if (nearest) {
        // GL's default minification filter expects mipmaps, and a texture without them would count
        // as incomplete. This branch makes none, so it must set a filter that doesn't use them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    } else {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    return t;
}

}  // namespace

// Orders keys for the maps that group geometry. It must compare the same fields as operator==, or
// equal keys could end up in different groups.
bool WorldRenderer::BatchKey::operator<(const BatchKey& o) const {
    return std::tie(texture, emissive) < std::tie(o.texture, o.emissive);
}

bool WorldRenderer::BatchKey::operator==(const BatchKey& o) const {
    return texture == o.texture && emissive == o.emissive;
}

bool WorldRenderer::Material::operator<(const Material& o) const {
    auto key = [](const Material& m) {
        return std::tie(m.color.r, m.color.g, m.color.b, m.color.a, m.texture, m.tiling.x,
                        m.tiling.y, m.emissive);
    };
    return key(*this) < key(o);
}

WorldRenderer::WorldRenderer() : programs_(std::make_unique<Programs>()) {}

// Needs the GL context to be current still. After an Init that failed partway some names are zero,
// which the GL delete calls ignore and Free skips.
WorldRenderer::~WorldRenderer() {
    if (!programs_->world.id) return;  // never initialised: no context to release into
    for (auto& m : primitives_) Free(m);
    for (auto& [_, m] : glb_) Free(m);
    for (auto& b : static_) Free(b.mesh);
    for (auto& m : stream_) Free(m);
    for (auto& [_, t] : textures_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &whiteTex_);
    glDeleteTextures(1, &placeholderTex_);
    glDeleteTextures(1, &shadowTex_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteProgram(programs_->world.id);
    glDeleteProgram(programs_->shadow.id);
    glDeleteProgram(programs_->sky.id);
}

// Stops at the first program that fails to build, with the reason in error. The world program
// comes first because the destructor takes its id as the sign that there is something to release.
bool WorldRenderer::Init(std::string& error) {
    programs_->world.id = BuildProgram(FindShader("world"), error);
    if (!programs_->world.id) return false;
    programs_->shadow.id = BuildProgram(FindShader("shadow"), error);
    if (!programs_->shadow.id) return false;
    programs_->sky.id = BuildProgram(FindShader("sky"), error);
    if (!programs_->sky.id) return false;

    // The sky is drawn with no vertex buffers, but a core profile still requires some vertex array
    // to be bound for a draw.
    glGenVertexArrays(1, &skyVao_);
    const unsigned char white[4] = {255, 255, 255, 255};
    whiteTex_ = MakeTexture(1, 1, white, true, true);
    // Magenta and black squares: a missing texture is impossible to miss on screen.
    unsigned char checker[8 * 8 * 4];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Squares are two texels wide: (0,0) gives 0 and is magenta, (2,0) gives 1 and is
            // black, (2,2) gives 2 and is magenta again.
            const bool on = ((x / 2) + (y / 2)) % 2 == 0;
            unsigned char* p = checker + (y * 8 + x) * 4;
            p[0] = on ? 255 : 0, p[1] = 0, p[2] = on ? 255 : 0, p[3] = 255;
        }
    placeholderTex_ = MakeTexture(8, 8, checker, true, true);

    MakeShadowMap(shadowSize_);

    // The array is indexed by the enum's value, which MeshFor relies on.
    for (int i = 0; i < 5; ++i) primitives_[i] = Upload(PrimitiveData(PrimitiveMesh(i)));
    return true;
}

// Replaces the shadow texture and its framebuffer with ones of the given size. On failure
// shadowFbo_ stays 0, which Render reads as no shadows, while shadowSize_ still records the size
// so that Render doesn't retry it every frame.
void WorldRenderer::MakeShadowMap(int size) {
    GLint target = 0;
    // The caller may be drawing into an offscreen target instead of the screen, so its binding is
    // remembered and put back below.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glDeleteTextures(1, &shadowTex_);
    glDeleteFramebuffers(1, &shadowFbo_);
    shadowTex_ = shadowFbo_ = 0;
    shadowSize_ = size;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture is a 2x2 percentage-closer filter for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns the result of testing the reference depth against the
    // stored one instead of the depth itself. Under LEQUAL, a point no farther from the light than
    // the stored surface passes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // The framebuffer has depth only, so colour output is turned off.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    if (!complete) {
        log::EngineWarning("the shadow map's framebuffer is incomplete on this driver; no shadows");
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowFbo_ = 0;
    }
}

WorldRenderer::GpuMesh WorldRenderer::Upload(const MeshData& data) {
    GpuMesh m;
    Fill(m, data, GL_STATIC_DRAW);
    return m;
}

// Creates the GL objects on first use and afterwards only replaces their contents, so one mesh can
// be refilled every frame. The bounds are copied from data as they are, so they must have been
// computed by then if the mesh is to be culled.
void WorldRenderer::Fill(GpuMesh& m, const MeshData& data, unsigned usage) {
    m.count = GLsizei(data.indices.size());
    m.boundsMin = data.boundsMin;
    m.boundsMax = data.boundsMax;
    const bool fresh = m.vao == 0;
    if (fresh) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), usage);
    // The index buffer binding is stored in the vertex array, so that must already be bound here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), usage);
    // The attribute layout is recorded in the vertex array against this vertex buffer and survives
    // new buffer contents, so once is enough. Locations 0 to 3 must match the inputs of the
    // shaders.
    if (fresh) {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    }
    glBindVertexArray(0);
}

// Hands out a separate mesh for each merged draw of a frame. Render resets streamUsed_ to 0, so
// later frames refill the same buffers and the pool grows only when a frame needs more than it
// holds.
const WorldRenderer::GpuMesh& WorldRenderer::Stream(const MeshData& data) {
    if (streamUsed_ == stream_.size()) stream_.emplace_back();
    GpuMesh& m = stream_[streamUsed_++];
    Fill(m, data, GL_STREAM_DRAW);
    return m;
}

void WorldRenderer::Free(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    // Zeroed names make a second Free harmless and make Fill create new objects if the mesh is
    // used again.
    m = {};
}

// Returns the CPU copy of a renderer's geometry, which merging needs. A file that fails goes into
// glbFailed_ and isn't read again; its users get the box. The first failure logs the cause, and
// later ones are logged once per mesh and object.
const MeshData& WorldRenderer::MeshDataFor(const MeshRenderer& r) {
    if (r.mesh.empty()) return PrimitiveData(r.primitive);
    if (auto it = glbData_.find(r.mesh); it != glbData_.end()) return it->second;
    if (glbFailed_.count(r.mesh) == 0) {
        MeshData data;
        std::string error;
        Engine* e = r.gameObject() ? r.gameObject()->engine() : nullptr;
        if (!e) {
            error = "no engine to read its assets";
        } else if (LoadMeshAsset(e->assets(), r.mesh, data, error)) {
            return glbData_[r.mesh] = std::move(data);
        }
        glbFailed_.insert(r.mesh);
        log::EngineError("mesh '" + r.mesh + "' of " + r.gameObject()->Path() + ": " + error +
                         "; drawn as a placeholder box");
    } else if (reported_.insert(r.mesh + "|" + r.gameObject()->Path()).second) {
        log::EngineError("mesh '" + r.mesh + "' of " + r.gameObject()->Path() +
                         " could not be loaded; drawn as a placeholder box");
    }
    return PrimitiveData(PrimitiveMesh::Box);
}

// Returns the GPU counterpart of MeshDataFor.
const WorldRenderer::GpuMesh& WorldRenderer::MeshFor(const MeshRenderer& r) {
    if (r.mesh.empty()) return primitives_[int(r.primitive)];
    if (auto it = glb_.find(r.mesh); it != glb_.end()) return it->second;
    // This call must precede the check below, since it is what loads the file and fills
    // glbFailed_.
    const MeshData& data = MeshDataFor(r);
    if (glbFailed_.count(r.mesh)) return primitives_[0];
    return glb_[r.mesh] = Upload(data);
}

// An empty path means untextured and gives the white texture. A failed file is cached as 0 with
// its reason kept in textureErrors_, so it is read once but still reported once for each object
// path that asks for it.
GLuint WorldRenderer::TextureFor(const std::string& path, const MeshRenderer& owner) {
    if (path.empty()) return whiteTex_;
    auto it = textures_.find(path);
    if (it == textures_.end()) {
        Engine* e = owner.gameObject() ? owner.gameObject()->engine() : nullptr;
        std::string bytes, error = "no engine to read its assets";
        Picture picture;
        GLuint t = 0;
        if (e && e->assets().Read(path, kMaxPictureFileBytes, bytes, error) &&
            DecodePicture(bytes, picture, error))
            t = MakeTexture(picture.width, picture.height, picture.rgba.data(), true, false);
        it = textures_.emplace(path, t).first;
        if (!t) textureErrors_[path] = error;
    }
    if (it->second) return it->second;
    if (reported_.insert(path + "|" + owner.gameObject()->Path()).second)
        log::EngineError("texture '" + path + "' of " + owner.gameObject()->Path() +
                         " could not be loaded (" + textureErrors_[path] +
                         "); drawn with a placeholder pattern");
    return placeholderTex_;
}

// Bakes the static renderers into one mesh per combination of texture, emissive flag and shadow
// casting. Casting is part of the key because the shadow pass takes or skips a batch as a whole:
// ten crates sharing a texture, three of them casting nothing, make two batches.
void WorldRenderer::RebuildStatic(const std::vector<MeshRenderer*>& renderers) {
    for (auto& b : static_) Free(b.mesh);
    static_.clear();
    std::map<std::pair<BatchKey, bool>, MeshData> groups;
    for (MeshRenderer* r : renderers)
        groups[{{r->texture, r->emissive}, r->castShadows}].Append(
            MeshDataFor(*r), r->MeshToWorld(), ToVec4(r->color), r->tiling);
    for (auto& [key, data] : groups) {
        // Must come before Upload, which copies the bounds that both passes cull with.
        data.ComputeBounds();
        static_.push_back(
            {{kWhite, key.first.texture, {1, 1}, key.first.emissive}, Upload(data), key.second});
    }
}

// Expects the world program to be in use and the texture already bound through bindTexture; it
// sets only the per-object uniforms.
void WorldRenderer::DrawMesh(const GpuMesh& mesh, const Mat4& model, const Material& m) {
    auto& p = programs_->world;
    glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, glm::value_ptr(model));
    glUniform4f(p["uColor"], m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1i(p["uEmissive"], m.emissive ? 1 : 0);
    glUniform2f(p["uTiling"], m.tiling.x, m.tiling.y);
    glBindVertexArray(mesh.vao);
    gl::DrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
}

// Draws into whatever framebuffer is bound on entry and leaves it bound. With no enabled camera it
// only clears to black.
void WorldRenderer::Render(Engine& engine, int width, int height) {
    stats_ = {};
    streamUsed_ = 0;
    const int startCalls = gl::DrawCalls();
    // The screen, or the window's smaller scene target when the render scale is below one.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    Camera* camera = RenderingCamera(engine);
    glViewport(0, 0, width, height);
    // Clearing depth obeys the depth mask, so writing must be on before any of the clears below.
    glDepthMask(GL_TRUE);
    if (!camera) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const float aspect = height > 0 ? float(width) / float(height) : 1.f;
    const Mat4 viewProj = CameraViewProjection(*camera, aspect);
    const Vec3 eye = camera->transform()->position();

    // Gather: static opaque objects go into the merged batches, the rest are drawn one by one.
    const auto renderers = ShownRenderers(engine);
    std::vector<MeshRenderer*> statics;
    std::vector<Draw> opaque, transparent;
    dynamicMaterials_.clear();
    // Draws keep pointers into this vector. Reserving one slot per renderer means push_back never
    // reallocates and leaves those pointers dangling.
    dynamicMaterials_.reserve(renderers.size());
    uint64_t key = 1469598103934665603ull;
    for (MeshRenderer* r : renderers) {
        // See-through static objects take the individual path, because they must be sorted by
        // distance each frame.
        if (r->isStatic && !r->IsTransparent()) {
            statics.push_back(r);
            const Handle h = r->GetHandle();
            // An order-dependent hash of which static renderers are shown. It covers handles only,
            // not transforms, colours or textures, so a change to those alone doesn't trigger a
            // rebuild.
            key = (key ^ (uint64_t(h.index) << 32 | h.generation)) * 1099511628211ull;
            continue;
        }
        const GpuMesh& mesh = MeshFor(*r);
        const MeshData& data = MeshDataFor(*r);
        const MeshData* mergeable = data.vertices.size() <= kMergeVertexLimit ? &data : nullptr;
        const Mat4 model = r->MeshToWorld();
        Vec3 mn, mx;
        WorldBounds(model, mesh.boundsMin, mesh.boundsMax, mn, mx);
        if (!BoxInFrustum(viewProj, mn, mx)) {
            ++stats_.objectsCulled;
            // An object out of view can still throw a shadow into it, so it stays in the list with
            // a null material, which the colour pass skips.
            if (r->castShadows) opaque.push_back({&mesh, mergeable, model, nullptr, true, -1});
            continue;
        }
        Color color = r->color;
        // Glass with an opaque colour in the scene file is still see-through.
        if (r->gameObject()->CompareTag("Glass") && color.a > 0.45f) color.a = 0.35f;
        dynamicMaterials_.push_back({color, r->texture, r->tiling, r->emissive});
        Draw d{&mesh,          mergeable,
               model,          &dynamicMaterials_.back(),
               r->castShadows, glm::length(Vec3(model[3]) - eye)};
        (r->IsTransparent() ? transparent : opaque).push_back(d);
    }
    // When the last static object goes, the key changes too, and rebuilding from an empty list
    // drops the old batches.
    if (key != staticKey_ || (static_.empty() && !statics.empty())) {
        RebuildStatic(statics);
        staticKey_ = key;
    }

    // The sun and the point lights nearest the camera.
    Light* sun = nullptr;
    std::vector<Light*> points;
    engine.ForEachComponent<Light>([&](Light& l) {
        if (!l.enabled()) return;
        if (l.type == LightType::Directional) {
            if (!sun) sun = &l;
        } else {
            points.push_back(&l);
        }
    });
    // Only the four point lights nearest the eye are sent to the shader.
    std::sort(points.begin(), points.end(), [&](Light* a, Light* b) {
        return glm::length(a->transform()->position() - eye) <
               glm::length(b->transform()->position() - eye);
    });
    if (points.size() > 4) points.resize(4);
    const Vec3 sunDir =
        sun ? glm::normalize(sun->transform()->forward()) : glm::normalize(Vec3(0.3f, -1.f, 0.4f));

    // Shadow map: an orthographic box around where the camera looks.
    const int chosenShadowSize = ShadowMapSize(RenderSettings::Of(engine).shadows);
    // Switching shadows off keeps the existing map, so turning them on again at the same size
    // allocates nothing.
    if (chosenShadowSize > 0 && chosenShadowSize != shadowSize_) MakeShadowMap(chosenShadowSize);
    const bool shadows = chosenShadowSize > 0 && sun && sun->shadows && shadowFbo_;
    Mat4 lightViewProj(1);
    if (shadows) {
        // The box is 44 units across and centred 13.2 units ahead of the eye. The light's
        // viewpoint sits 60 units back from that centre, so the 1 to 140 depth range reaches from
        // 59 units before it to 80 beyond.
        const float radius = 22;
        const Vec3 focus = eye + camera->transform()->forward() * (radius * 0.6f);
        // A view matrix can't be built when the up vector is parallel to the view direction, so a
        // nearly vertical sun uses z instead.
        const Vec3 up = std::abs(sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        const Mat4 lightView = glm::lookAtLH(focus - sunDir * 60.f, focus, up);
        lightViewProj = glm::orthoLH_NO(-radius, radius, -radius, radius, 1.f, 140.f) * lightView;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that lit surfaces don't shadow
        // themselves in speckles.
        glPolygonOffset(2.f, 4.f);
        auto& p = programs_->shadow;
        glUseProgram(p.id);
        glUniformMatrix4fv(p["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
        const Mat4 identity(1);
        for (const Batch& b : static_) {
            // Culled against the light's box and not the camera's, since casters outside the view
            // matter too.
            if (!b.castShadows || !BoxInFrustum(lightViewProj, b.mesh.boundsMin, b.mesh.boundsMax))
                continue;
            glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, glm::value_ptr(identity));
            glBindVertexArray(b.mesh.vao);
            gl::DrawElements(GL_TRIANGLES, b.mesh.count, GL_UNSIGNED_INT, nullptr);
        }
        // Moving casters go in one streamed draw; only the positions matter here.
        frameCasters_.Clear();
        for (const Draw& d : opaque) {
            if (!d.castShadows) continue;
            if (d.data) {
                frameCasters_.Append(*d.data, d.model);
                continue;
            }
            glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, glm::value_ptr(d.model));
            glBindVertexArray(d.mesh->vao);
            gl::DrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        }
        if (!frameCasters_.indices.empty()) {
            const GpuMesh& m = Stream(frameCasters_);
            glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, glm::value_ptr(identity));
            glBindVertexArray(m.vao);
            gl::DrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
        glViewport(0, 0, width, height);
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);  // planes and panes are seen from both sides
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal, not less: the sky lies at the far plane, where its depth equals the cleared
    // value and would otherwise be rejected.
    glDepthFunc(GL_LEQUAL);
    auto& p = programs_->world;
    glUseProgram(p.id);
    glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p["uLightViewProj"], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    glUniform1i(p["uShadows"], shadows ? 1 : 0);
    glUniform1i(p["uTexture"], 0);
    glUniform1i(p["uShadow"], 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Unit 0 must be active again, because bindTexture and texture loading both work on the active
    // unit and would otherwise replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);
    glUniform3f(p["uSunDir"], sunDir.x, sunDir.y, sunDir.z);
    const Color sc = sun ? sun->color : Color{1, 1, 1, 1};
    const float si = sun ? sun->intensity : 0.8f;
    glUniform3f(p["uSunColor"], sc.r * si, sc.g * si, sc.b * si);
    const Color amb = sun ? sun->ambient : Color{0.45f, 0.45f, 0.5f, 1};
    glUniform3f(p["uAmbient"], amb.r, amb.g, amb.b);
    glUniform1i(p["uPointCount"], int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string n = std::to_string(i);
        const Vec3 pos = points[i]->transform()->position();
        const Color c = points[i]->color;
        const float k = points[i]->intensity;
        glUniform3f(p[("uPointPos[" + n + "]").c_str()], pos.x, pos.y, pos.z);
        glUniform3f(p[("uPointColor[" + n + "]").c_str()], c.r * k, c.g * k, c.b * k);
        glUniform1f(p[("uPointRange[" + n + "]").c_str()], std::max(points[i]->range, 0.01f));
    }

    auto bindTexture = [&](const std::string& path, const MeshRenderer* owner) {
        // A path without an owner is the empty one, so it gets white. The texture is bound after
        // TextureFor returns, as loading one changes the binding.
        const GLuint t = owner ? TextureFor(path, *owner) : whiteTex_;
        glUniform1i(p["uTextured"], t != whiteTex_ ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, t);
    };
    // Texture failures are reported against the first object that uses the file.
    std::map<std::string, const MeshRenderer*> textureOwner;
    for (MeshRenderer* r : renderers)
        if (!r->texture.empty()) textureOwner.emplace(r->texture, r);
    auto ownerOf = [&](const std::string& t) -> const MeshRenderer* {
        auto it = textureOwner.find(t);
        return it == textureOwner.end() ? nullptr : it->second;
    };

    // Near things first, so the depth test spares the shading of what they hide.
    std::sort(opaque.begin(), opaque.end(),
              [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
    const Mat4 identity(1);
    for (const Batch& b : static_) {
        if (!BoxInFrustum(viewProj, b.mesh.boundsMin, b.mesh.boundsMax)) continue;
        bindTexture(b.material.texture, ownerOf(b.material.texture));
        DrawMesh(b.mesh, identity, b.material);
        ++stats_.staticBatches;
    }
    // Small moving objects merge by texture into this frame's draws; big meshes go alone.
    for (auto& [_, g] : frameGroups_) g.Clear();
    for (const Draw& d : opaque) {
        if (!d.material) continue;  // culled; it was only there for the shadow
        ++stats_.objectsDrawn;
        if (d.data) {
            frameGroups_[{d.material->texture, d.material->emissive}].Append(
                *d.data, d.model, ToVec4(d.material->color), d.material->tiling);
            continue;
        }
        bindTexture(d.material->texture, ownerOf(d.material->texture));
        DrawMesh(*d.mesh, d.model, *d.material);
    }
    for (const auto& [key, g] : frameGroups_) {
        if (g.indices.empty()) continue;
        bindTexture(key.texture, ownerOf(key.texture));
        DrawMesh(Stream(g), identity, {kWhite, key.texture, {1, 1}, key.emissive});
    }
    // The sky goes after the opaque geometry, at the far plane, so only the pixels nothing else
    // covered pay for it.
    {
        auto& sp = programs_->sky;
        glUseProgram(sp.id);
        const Mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(sp["uInvViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
        const Color h = camera->backgroundColor, z = camera->skyColor;
        glUniform3f(sp["uHorizon"], h.r, h.g, h.b);
        glUniform3f(sp["uZenith"], z.r, z.g, z.b);
        // The sky only tests depth and writes none.
        glDepthMask(GL_FALSE);
        glBindVertexArray(skyVao_);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        // DrawMesh sets uniforms of the world program without selecting it, so that must be
        // current again for the see-through draws.
        glUseProgram(p.id);
    }
    // Farthest first, because blending mixes each surface over what is already on screen.
    std::sort(transparent.begin(), transparent.end(),
              [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still hidden by opaque ones through the depth test, but leave no
    // depth that could block one another.
    glDepthMask(GL_FALSE);
    // Back to front still holds inside a merged draw: its triangles are drawn in the order they
    // were appended. A run ends where the texture changes or a big mesh comes between.
    BatchKey runKey;
    frameRun_.Clear();
    // Draws the pending run and empties it. With nothing pending it does nothing, so runKey's
    // initial value is never used for a draw.
    auto flushRun = [&] {
        if (frameRun_.indices.empty()) return;
        bindTexture(runKey.texture, ownerOf(runKey.texture));
        DrawMesh(Stream(frameRun_), identity, {kWhite, runKey.texture, {1, 1}, runKey.emissive});
        frameRun_.Clear();
    };
    for (const Draw& d : transparent) {
        ++stats_.objectsDrawn;
        const BatchKey key{d.material->texture, d.material->emissive};
        // Must flush before anything that can't join the run, to keep the order. Small meshes with
        // textures A, A, B, A take three draws; joining the last A to the first two would put it
        // behind B.
        if (!d.data || !(key == runKey)) flushRun();
        if (d.data) {
            runKey = key;
            frameRun_.Append(*d.data, d.model, ToVec4(d.material->color), d.material->tiling);
            continue;
        }
        bindTexture(d.material->texture, ownerOf(d.material->texture));
        DrawMesh(*d.mesh, d.model, *d.material);
    }
    // The last run has no following object to end it.
    flushRun();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // The counter runs on across frames, so this frame's share is the difference.
    stats_.drawCalls = gl::DrawCalls() - startCalls;
}

}  // namespace sh
