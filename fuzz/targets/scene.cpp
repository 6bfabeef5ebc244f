// Scene files and pieces: any bytes parse and build into a report, never a crash or a hang.
#include "FuzzSupport.h"
#include "platform/core/Core.h"
#include "platform/core/JsonFile.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    // Pieces placed by a fuzzed scene come from the game's own pieces folder.
    static sh::Engine engine(sh::EngineConfig{.assetsDir = SH_FUZZ_ASSETS_DIR});
    sh::Json doc;
    std::string error;
    if (!sh::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), doc, error)) {
        return 0;
    }
    sh::SceneLoader loader(engine.assets());
    loader.SetObjectLimit(2000);
    sh::BuiltScene built = loader.Build(doc, "fuzz.json");
    for (const sh::SceneProblem& p : built.problems) (void)p.Format();
    return 0;
}
