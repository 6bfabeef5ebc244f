// A temporary directory removed when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace sh::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const {
        return (std::filesystem::path(path_) / name).string();
    }
    // Writes a file (creating folders) and returns its full path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// The game's real assets folder.
std::string AssetsDir();

}  // namespace sh::test
