// Mesh files made to break the loader: node trees that list a node twice (a walk of 2^39 paths),
// JSON nested far deeper than any mesh, external buffers outside the assets folder or on a FIFO,
// pictures inside that are not pictures. Each is refused with a reason; good ones load.
#include "platform/render/Mesh.h"
#include "support/HostileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace sh::test {
namespace {

std::string Little32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// One triangle's three positions.
std::string TriangleBytes() {
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(p), sizeof p);
}

std::string Glb(std::string json, std::string bin = {}) {
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin += '\0';
    std::string out = "glTF" + Little32(2) + Little32(0);
    out += Little32(uint32_t(json.size())) + "JSON" + json;
    if (!bin.empty()) out += Little32(uint32_t(bin.size())) + std::string("BIN\0", 4) + bin;
    const std::string total = Little32(uint32_t(out.size()));
    out.replace(8, 4, total);
    return out;
}

// A triangle mesh under `nodes`, its positions in buffer 0 (the file named by `uri`, or the
// .glb's own chunk when it is empty) at the start of `bufferBytes` bytes.
std::string MeshJson(const std::string& nodes, const std::string& uri = "",
                     const std::string& extra = "", int bufferBytes = 36) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":)" + nodes +
           R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36})" +
           extra + R"(],"buffers":[{"byteLength":)" + std::to_string(bufferBytes) +
           (uri.empty() ? std::string() : R"(,"uri":")" + uri + "\"") + "}]}";
}

const std::string kOneNode = R"([{"mesh":0}])";

class MeshFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write("meshes/tri.bin", TriangleBytes());
        dir.Write("outside/tri.bin", TriangleBytes());
        ASSERT_EQ(::mkfifo(dir.File("assets/meshes/fifo.bin").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(dir.File("assets/meshes/fifo.glb").c_str(), 0600), 0);
    }
    // The assets folder is one below the scratch folder, so "../outside" is beside it.
    void Write(const std::string& name, const std::string& bytes) {
        dir.Write("assets/" + name, bytes);
    }
    Assets assets() const { return Assets(dir.File("assets")); }
    TempDir dir;
};

TEST_F(MeshFileTest, HostileMeshFilesAreRefusedWithAReason) {
    // Each node lists the next one twice: the depth stays at 40, the paths number 2^39.
    std::string twice = "[";
    for (int i = 0; i < 40; ++i)
        twice += R"({"children":[)" + std::to_string(i + 1) + "," + std::to_string(i + 1) + "]},";
    twice += R"({"mesh":0}])";
    const std::string tri = TriangleBytes();
    const std::string nested = R"([{"mesh":0,"extras":)" + NestedArrays(200000) + "}]";
    Write("meshes/twice.glb", Glb(MeshJson(twice), tri));
    Write("meshes/deep.glb", Glb(MeshJson(nested), tri));
    Write("meshes/deep.gltf", MeshJson(nested, "tri.bin"));
    Write("meshes/climbs.glb", Glb(MeshJson(kOneNode, "../../outside/tri.bin")));
    Write("meshes/absolute.glb", Glb(MeshJson(kOneNode, dir.File("outside/tri.bin"))));
    Write("meshes/fifo-buffer.glb", Glb(MeshJson(kOneNode, "fifo.bin")));
    // A picture in the file's own chunk, after the positions: the 19-byte PNM header.
    Write("meshes/picture.glb",
          Glb(MeshJson(kOneNode, "",
                       R"(,{"buffer":0,"byteOffset":36,"byteLength":19}],)"
                       R"("images":[{"bufferView":1,"mimeType":"image/png"}],"x":[0)",
                       36 + 19),
              tri + "P5 4096 4096 65535\n"));
    Write("meshes/cut.glb", Glb(MeshJson(kOneNode), tri).substr(0, 40));
    std::string missingBuffer = MeshJson(kOneNode);
    missingBuffer.replace(missingBuffer.find(R"({"buffer":0)"), 11, R"({"buffer":5)");
    Write("meshes/missing-buffer.glb", Glb(missingBuffer, tri));
    const std::string absolute = dir.File("assets/meshes/twice.glb");
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"meshes/twice.glb", "is reached twice"},
        {"meshes/deep.glb", "nested deeper than"},
        {"meshes/deep.gltf", "nested deeper than"},
        {"meshes/climbs.glb", "climbs out with .."},
        {"meshes/absolute.glb", "is absolute"},
        {"meshes/fifo-buffer.glb", "not a regular file"},
        {"meshes/picture.glb", "not a PNG or JPEG"},
        {"meshes/cut.glb", "cut short"},
        {"meshes/missing-buffer.glb", "holds no triangles"},
        {"meshes/fifo.glb", "not a regular file"},
        {"../outside/tri.bin", "climbs out with .."},
        {absolute.c_str(), "is absolute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MeshData data;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LoadMeshAsset(assets(), c.path, data, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(data.vertices.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(MeshFileTest, GoodMeshesLoadWithTheirBuffersInsideOrBesideThem) {
    Write("meshes/inside.glb", Glb(MeshJson(kOneNode), TriangleBytes()));
    Write("meshes/beside.glb", Glb(MeshJson(kOneNode, "tri.bin")));
    Write("meshes/text.gltf", MeshJson(kOneNode, "tri.bin"));
    // A node tree that shares nothing loads, however many levels it has.
    std::string chain = "[";
    for (int i = 0; i < 40; ++i) chain += R"({"children":[)" + std::to_string(i + 1) + "]},";
    chain += R"({"mesh":0}])";
    Write("meshes/chain.glb", Glb(MeshJson(chain), TriangleBytes()));
    for (const char* path :
         {"meshes/inside.glb", "meshes/beside.glb", "meshes/text.gltf", "meshes/chain.glb"}) {
        SCOPED_TRACE(path);
        MeshData data;
        std::string error;
        ASSERT_TRUE(LoadMeshAsset(assets(), path, data, error)) << error;
        EXPECT_EQ(data.vertices.size(), 3u);
        EXPECT_EQ(data.indices.size(), 3u);
        EXPECT_EQ(data.boundsMax, Vec3(1, 1, 0));
    }
}

}  // namespace
}  // namespace sh::test
