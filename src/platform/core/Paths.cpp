// Resolves the game's installed folders and the player's data and state folders.
#include "platform/core/Paths.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace sh {

// Builds folder paths from the environment and from the running executable's location. UserDir
// tries the variable, then HOME, then the password database, then a relative path, while
// InstalledPath starts from ExecutableDir and gives an empty string when that folder or the wanted
// file cannot be found. Nothing here creates a folder.
std::string UserDir(const char* variable, const char* homeRelative) {
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') {
        std::string dir = xdg;
        if (dir.back() != '/') dir.push_back('/');
        return dir + "sneakhouse/";
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
        home = env;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        // getpwuid_r also returns 0 when no entry matches the user, so `found` has to be tested as
        // well.
        if (getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_dir != nullptr) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) {
        log::EngineWarning(std::string("no home folder; using ") + homeRelative +
                           "/sneakhouse under the current folder");
        return std::string(homeRelative) + "/sneakhouse/";
    }
    if (home.back() != '/') home.push_back('/');
    return home + homeRelative + "/sneakhouse/";
}

std::string ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string InstalledPath(const std::string& relative) {
    const std::string dir = ExecutableDir();
    if (dir.empty()) return {};
    const auto path = std::filesystem::path(dir) / ".." / "share" / "sneakhouse" / relative;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    // The path is known to exist by now, so when the '..' cannot be tidied away the untidied path
    // still serves.
    return ec ? path.string() : canonical.string();
}

}  // namespace sh
