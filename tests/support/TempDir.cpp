/*
 * Makes a uniquely named folder for one test, writes files into it and deletes it with its
 * contents on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace sh::test {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p =
            base / ("sneakhouse-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        // The call returns false for a folder that already exists, so a taken name leads to
        // another random number.
        if (std::filesystem::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    const auto full = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

std::string AssetsDir() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("SH_ASSETS_DIR"); env && *env) return env;
    return SH_DEFAULT_ASSETS_DIR;
}

}  // namespace sh::test
