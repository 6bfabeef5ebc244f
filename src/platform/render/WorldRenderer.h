// Draws the world as the rendering camera sees it: sky, a shadow map from the sun, lit opaque
// geometry, then see-through objects back to front. Objects hidden in the engine, and those
// outside the camera's frustum, are skipped. Colours and tiling are baked into the vertices, so
// static objects are merged once into one draw per texture, and small moving ones are merged
// again each frame the same way: a house of a few hundred objects is a few dozen draws.
#pragma once

#include "platform/core/Core.h"
#include "platform/render/Gl.h"
#include "platform/render/Mesh.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sh {

class Camera;
class MeshRenderer;

struct WorldStats {
    int drawCalls = 0;
    int objectsDrawn = 0;
    int objectsCulled = 0;
    int staticBatches = 0;
};

// The camera that renders: the active, enabled one with the highest depth, ties going to the
// "MainCamera" tag and then to hierarchy order. Null when there is none.
Camera* RenderingCamera(const Engine& engine);

// The view-projection of a camera for an aspect, with the engine's axes (+Z forward, +X right).
Mat4 CameraViewProjection(const Camera& camera, float aspect);

// Whether a world-space box is at least partly inside the frustum of a view-projection.
bool BoxInFrustum(const Mat4& viewProj, const Vec3& boundsMin, const Vec3& boundsMax);

// Every shown renderer: active in the hierarchy and enabled.
std::vector<MeshRenderer*> ShownRenderers(const Engine& engine);

class WorldRenderer {
public:
    WorldRenderer();
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Builds the programs; false with the shader's name and the driver's log in `error`.
    bool Init(std::string& error);
    void Render(Engine& engine, int width, int height);
    const WorldStats& stats() const { return stats_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        Vec3 boundsMin{0}, boundsMax{0};
    };
    struct Material {
        Color color;
        std::string texture;
        Vec2 tiling{1, 1};
        bool emissive = false;
        bool operator<(const Material& o) const;
    };
    struct Batch {
        Material material;
        GpuMesh mesh;
        bool castShadows = true;
    };
    // What a merged draw shares: the texture and whether it is lit.
    struct BatchKey {
        std::string texture;
        bool emissive = false;
        bool operator<(const BatchKey& o) const;
        bool operator==(const BatchKey& o) const;
    };
    struct Draw {
        const GpuMesh* mesh;
        const MeshData* data;  // set when small enough to merge
        Mat4 model;
        const Material* material;
        bool castShadows;
        float distance;
    };
    struct Programs;

    GpuMesh Upload(const MeshData& data);
    static void Free(GpuMesh& m);
    const GpuMesh& MeshFor(const MeshRenderer& r);
    const MeshData& MeshDataFor(const MeshRenderer& r);
    GLuint TextureFor(const std::string& path, const MeshRenderer& owner);
    void RebuildStatic(const std::vector<MeshRenderer*>& renderers);
    void DrawMesh(const GpuMesh& mesh, const Mat4& model, const Material& m);
    // Fills the next of this frame's streamed buffers with `data`.
    const GpuMesh& Stream(const MeshData& data);
    static void Fill(GpuMesh& m, const MeshData& data, unsigned usage);
    // (Re)makes the shadow map at `size` texels a side; no shadows when the driver refuses it.
    void MakeShadowMap(int size);

    std::unique_ptr<Programs> programs_;
    GLuint skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    GLuint whiteTex_ = 0, placeholderTex_ = 0;
    int shadowSize_ = 1024;
    GpuMesh primitives_[5];
    std::map<std::string, GpuMesh> glb_;
    std::map<std::string, MeshData> glbData_;
    std::set<std::string> glbFailed_;
    std::map<std::string, GLuint> textures_;
    std::map<std::string, std::string> textureErrors_;  // why a texture of textures_ is 0
    std::set<std::string> reported_;
    std::vector<Batch> static_;
    uint64_t staticKey_ = 0;
    std::vector<Material> dynamicMaterials_;
    std::vector<GpuMesh> stream_;
    size_t streamUsed_ = 0;
    std::map<BatchKey, MeshData> frameGroups_;
    MeshData frameCasters_, frameRun_;
    WorldStats stats_;
};

}  // namespace sh
