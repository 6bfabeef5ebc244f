// Assets referenced from scene files by path under the assets folder (sprites, clips, texts).
// Each room registers a loader for its own asset kind; loaded assets are shared and cached.
#pragma once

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

class Assets {
public:
    explicit Assets(std::string root);
    const std::string& root() const { return root_; }
    std::string FullPath(const std::string& relative) const;
    // The one rule for every path a content file names (a sprite, a text, a scene of the build
    // list, a piece): relative, inside the assets folder, no ".." part, no backslash. Returns the
    // full path, or empty with `error` saying why it was refused.
    std::string Resolve(const std::string& relative, std::string& error) const;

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
