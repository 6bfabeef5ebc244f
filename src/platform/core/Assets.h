// Assets referenced from scene files by path under the assets folder (sprites, clips, texts).
// Each room registers a loader for its own asset kind; loaded assets are shared and cached.
// Every asset's bytes come through one reader (ReadAssetFile), so the path rules, the refusal
// of anything but a regular file and the size caps hold for every kind alike.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace sh {

struct Asset {
    virtual ~Asset() = default;
    std::string path;  // relative to the assets folder
};

template <class T>
using AssetRef = std::shared_ptr<const T>;

// A sprite is an image file; the window decodes it, the headless runner only needs its name.
struct Sprite : Asset {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // row-major RGBA8 when decoded in memory (a download)
};

// A text resource loaded by path.
struct TextAsset : Asset {
    std::string text;
};

// The most one asset file of a kind may hold: far above any file of ours, far below what a
// link to an endless device would cost before it was noticed.
inline constexpr size_t kMaxSoundFileBytes = size_t{64} << 20;
inline constexpr size_t kMaxClipFileBytes = size_t{16} << 20;
inline constexpr size_t kMaxMeshFileBytes = size_t{64} << 20;
inline constexpr size_t kMaxPictureFileBytes = size_t{16} << 20;
inline constexpr size_t kMaxTextFileBytes = size_t{16} << 20;

// Reads an asset file whole: a regular file only (a FIFO, a device or a link to one is refused
// without blocking), at most maxBytes. False with `error` saying why. Loaders, which are handed
// a path Assets::Resolve has passed, read through this.
bool ReadAssetFile(const std::string& fullPath, size_t maxBytes, std::string& out,
                   std::string& error);

class Assets {
public:
    explicit Assets(std::string root);
    const std::string& root() const { return root_; }
    std::string FullPath(const std::string& relative) const;
    // The one rule for every path a content file names (a sprite, a text, a scene of the build
    // list, a piece): relative, inside the assets folder, no ".." part, no backslash. Returns the
    // full path, or empty with `error` saying why it was refused.
    std::string Resolve(const std::string& relative, std::string& error) const;
    // Resolve, then ReadAssetFile: the bytes of the asset at `relative`.
    bool Read(const std::string& relative, size_t maxBytes, std::string& out,
              std::string& error) const;

    using Loader =
        std::function<std::shared_ptr<Asset>(const std::string& fullPath, std::string& error)>;
    void RegisterLoader(std::type_index type, Loader loader);
    template <class T>
    void RegisterLoader(Loader loader) {
        RegisterLoader(std::type_index(typeid(T)), std::move(loader));
    }

    // Null with `error` set when the file is missing or unreadable.
    std::shared_ptr<const Asset> Load(std::type_index type, const std::string& path,
                                      std::string& error);
    template <class T>
    AssetRef<T> Load(const std::string& path, std::string& error) {
        return std::static_pointer_cast<const T>(Load(std::type_index(typeid(T)), path, error));
    }
    template <class T>
    AssetRef<T> Load(const std::string& path) {
        std::string error;
        return Load<T>(path, error);
    }

private:
    std::string root_;
    std::map<std::type_index, Loader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const Asset>> cache_;
};

}  // namespace sh
