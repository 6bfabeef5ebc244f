/*
 * Turns a path under the assets folder into a shared, cached asset. Load looks in the cache, then
 * finds the loader for the type, has Resolve check the path and hands the full path to the loader.
 * The constructor registers the sprite and text loaders; another kind needs RegisterLoader before
 * its first Load. Read takes the same path check but returns raw bytes and caches nothing.
 */
#include "platform/core/Assets.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Picture.h"

#include <filesystem>

namespace sh {

bool ReadAssetFile(const std::string& fullPath, size_t maxBytes, std::string& out,
                   std::string& error) {
    return ReadTextFile(fullPath, out, error, maxBytes);
}

Assets::Assets(std::string root) : root_(std::move(root)) {
    RegisterLoader<Sprite>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            std::string bytes;
            if (!ReadAssetFile(full, kMaxPictureFileBytes, bytes, error)) {
                error = "no such sprite file (" + error + ")";
                return nullptr;
            }
            // The size is only for layout; the window decodes (and judges) the pixels.
            auto s = std::make_shared<Sprite>();
            std::string ignored;
            // An unreadable size does not fail the load; the sprite then reports 0 by 0.
            if (!ReadPictureSize(bytes, s->width, s->height, ignored)) s->width = s->height = 0;
            return s;
        });
    RegisterLoader<TextAsset>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            std::string text;
            if (!ReadAssetFile(full, kMaxTextFileBytes, text, error)) {
                error = "no such text resource (" + error + ")";
                return nullptr;
            }
            auto t = std::make_shared<TextAsset>();
            t->text = std::move(text);
            return t;
        });
}

// Only joins, with no checks: a path that starts at the root would replace root_ altogether.
// Resolve does the checking first.
std::string Assets::FullPath(const std::string& relative) const {
    return (std::filesystem::path(root_) / relative).string();
}

std::string Assets::Resolve(const std::string& relative, std::string& error) const {
    auto refuse = [&](const char* why) {
        error = "'" + relative + "' " + why + "; asset paths stay inside the assets folder";
        return std::string();
    };
    if (relative.empty()) return refuse("is empty");
    if (relative[0] == '/') return refuse("is absolute");
    if (relative.find('\\') != std::string::npos) return refuse("holds a backslash");
    if (relative.find('\0') != std::string::npos) return refuse("holds a NUL byte");
    // Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes. With no
    // slash left, min turns npos into the length, and the next start lies past the end and stops
    // the loop.
    for (size_t start = 0; start <= relative.size();) {
        const size_t slash = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, slash - start, "..") == 0) return refuse("climbs out with ..");
        start = slash + 1;
    }
    return FullPath(relative);
}

bool Assets::Read(const std::string& relative, size_t maxBytes, std::string& out,
                  std::string& error) const {
    // Cleared first so that a refused path leaves no bytes from an earlier read.
    out.clear();
    const std::string full = Resolve(relative, error);
    return !full.empty() && ReadAssetFile(full, maxBytes, out, error);
}

void Assets::RegisterLoader(std::type_index type, Loader loader) {
    // Replaces an earlier loader of the type; assets already cached stay as they were.
    loaders_[type] = std::move(loader);
}

// The type is part of the key, so one file can be cached both as a sprite and as a text. The path
// is used as written: "a.png" and "./a.png" are loaded separately. Failures are not cached, so a
// later call tries again. The typed Load casts without checking, so a loader must return the kind
// it is registered for.
std::shared_ptr<const Asset> Assets::Load(std::type_index type, const std::string& path,
                                          std::string& error) {
    auto key = std::make_pair(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders_.find(type);
    if (loader == loaders_.end()) {
        error = "no loader for this asset kind";
        return nullptr;
    }
    const std::string full = Resolve(path, error);
    if (full.empty()) return nullptr;
    std::shared_ptr<Asset> asset = loader->second(full, error);
    if (!asset) return nullptr;
    asset->path = path;
    cache_[key] = asset;
    return asset;
}

}  // namespace sh
