// The build list: any bytes give a usable list or a clear refusal.
#include "FuzzSupport.h"
#include "platform/core/Core.h"

#include <filesystem>
#include <fstream>

// Each input overwrites one build.json, in a directory named after the process id so that parallel
// runs keep apart, and a single engine then loads it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    static const std::string root = [] {
        std::string dir = (std::filesystem::temp_directory_path() /
                           ("sh-fuzz-buildlist-" + std::to_string(::getpid())))
                              .string();
        std::filesystem::create_directories(dir + "/scenes");
        return dir;
    }();
    {
        // The enclosing block destroys the stream, flushing the bytes before LoadBuildList runs;
        // trunc drops the previous input's tail.
        std::ofstream out(root + "/scenes/build.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    static sh::Engine engine(sh::EngineConfig{.assetsDir = root});
    engine.scenes().LoadBuildList();
    return 0;
}
