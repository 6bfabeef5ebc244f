// Mesh files (.glb and .gltf): any bytes load to triangles within the bounds or to a clear
// error, without a crash or a walk that never ends. Files a mesh names are refused here, as
// they would be outside the assets folder.
#include "platform/render/Mesh.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    const sh::MeshFileReader refuse = [](const std::string&, std::string&, std::string& error) {
        error = "no files beside a fuzzed mesh";
        return false;
    };
    sh::MeshData mesh;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (sh::LoadMesh(bytes, refuse, mesh, error)) {
        if (mesh.indices.empty() || mesh.indices.size() % 3 != 0 ||
            mesh.vertices.size() > sh::kMaxMeshVertices + (size_t{1} << 20))
            std::abort();
        for (uint32_t i : mesh.indices)
            if (i >= mesh.vertices.size()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
