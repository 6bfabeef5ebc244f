// What a scene load knows while it sets fields: where it is (file, object path, component,
// field) for problem reports, the deferred reference fix-ups, path lookup and the assets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class Assets;
class GameObject;

struct SceneProblem {
    std::string file, objectPath, component, field, message;
    std::string Format() const;
};

class LoadContext {
public:
    LoadContext(std::string file, Assets* assets) : file(std::move(file)), assets(assets) {}

    std::string file;
    std::string objectPath, component, field;
    Assets* assets = nullptr;
    std::vector<SceneProblem> problems;
    // Looks an object up by its path from the scene root (or a piece's root).
    std::function<GameObject*(std::string_view)> resolve;

    void Problem(std::string message);
    GameObject* Resolve(std::string_view path) const { return resolve ? resolve(path) : nullptr; }

    // References are resolved once every object of the load exists; the location of the field
    // is kept for the report.
    void Defer(std::function<void(LoadContext&)> fn);
    void RunDeferred();

private:
    struct Deferred {
        std::string objectPath, component, field;
        std::function<void(LoadContext&)> fn;
    };
    std::vector<Deferred> deferred_;
};

}  // namespace sh
