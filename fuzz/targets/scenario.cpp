// The scenario parser and its argument readers: any line is carried out or refused with a
// message. Lines that would only run frames for a long time are left out, so each input stays
// quick; what is left still reaches every command's argument parsing.
#include "main/scenario/Scenario.h"

#include "FuzzSupport.h"
#include "main/Game.h"

#include <sstream>

namespace {

bool Slow(std::string_view line) {
    for (std::string_view word : {"wait", "walk-to", "turn-to", "load", "screenshot"}) {
        if (line.find(word) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    static sh::Game* game = [] {
        sh::GameOptions options;
        options.assetsDir = SH_FUZZ_ASSETS_DIR;
        options.writesFiles = false;
        options.echoLog = false;
        options.dataDir = "/nonexistent/sh-fuzz";
        return new sh::Game(options);
    }();
    std::string text;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line);) {
        if (!Slow(line)) text += line + "\n";
    }
    std::ostringstream out;
    sh::Scenario scenario(*game, out);
    scenario.RunText(text, "fuzz");
    return 0;
}
