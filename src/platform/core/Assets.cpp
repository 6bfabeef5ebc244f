#include "platform/core/Assets.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sh {

namespace {
// Width and height from a PNG header; 0 when the file is not a PNG.
void ReadPngSize(const std::string& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return;
    if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return;
    auto be = [&](int o) {
        return int(uint32_t(header[o]) << 24 | uint32_t(header[o + 1]) << 16 |
                   uint32_t(header[o + 2]) << 8 | uint32_t(header[o + 3]));
    };
    w = be(16);
    h = be(20);
}
}  // namespace

Assets::Assets(std::string root) : root_(std::move(root)) {
    RegisterLoader<Sprite>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            if (!std::filesystem::is_regular_file(full)) {
                error = "no such sprite file";
                return nullptr;
            }
            auto s = std::make_shared<Sprite>();
            ReadPngSize(full, s->width, s->height);
            return s;
        });
    RegisterLoader<TextAsset>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            std::ifstream in(full, std::ios::binary);
            if (!in) {
                error = "no such text resource";
                return nullptr;
            }
            std::ostringstream ss;
            ss << in.rdbuf();
            auto t = std::make_shared<TextAsset>();
            t->text = ss.str();
            return t;
        });
}

std::string Assets::FullPath(const std::string& relative) const {
    return (std::filesystem::path(root_) / relative).string();
}

void Assets::RegisterLoader(std::type_index type, Loader loader) {
    loaders_[type] = std::move(loader);
}

std::shared_ptr<const Asset> Assets::Load(std::type_index type, const std::string& path,
                                          std::string& error) {
    auto key = std::make_pair(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) {
        error = "no loader for this asset kind";
        return nullptr;
    }
    if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/')) {
        error = "asset paths stay inside the assets folder";
        return nullptr;
    }
    std::shared_ptr<Asset> asset = loader->second(FullPath(path), error);
    if (!asset) return nullptr;
    asset->path = path;
    cache_[key] = asset;
    return asset;
}

}  // namespace sh
