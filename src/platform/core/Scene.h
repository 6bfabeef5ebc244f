// Scene files and the scene manager: the build list (index and name), loading by name or index,
// synchronous (at the end of the frame) or asynchronous with progress; the active scene.
#pragma once

#include "platform/core/AsyncOperation.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Reflection.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sh {

class Engine;
class GameObject;

// Objects built from a scene document, not yet in the engine.
struct BuiltScene {
    std::string name;
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<SceneProblem> problems;
};

class SceneLoader {
public:
    explicit SceneLoader(Assets& assets) : assets_(assets) {}
    // Objects one build may make, pieces included; past it the rest are left out and reported.
    void SetObjectLimit(size_t limit) { objectLimit_ = limit; }
    // Builds the objects of a parsed scene; every problem is reported, none is fatal.
    BuiltScene Build(const Json& doc, const std::string& file);
    // Reads and parses a file; a broken file yields a problem and no objects.
    BuiltScene BuildFile(const std::string& path);

private:
    std::unique_ptr<GameObject> BuildObject(const Json& o, LoadContext& ctx,
                                            const std::string& parentPath, int depth);
    void BuildComponent(GameObject& object, const Json& c, LoadContext& ctx);
    Assets& assets_;
    std::vector<std::string> pieceChain_;  // the pieces being placed, outermost first
    size_t objectsBuilt_ = 0;
    size_t objectLimit_ = 1'000'000;
};

struct SceneInfo {
    std::string name;
    std::string file;  // relative to assets/scenes/
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // assets/scenes/build.json: {"scenes": [{"name": "Splash", "file": "Splash.json"}, ...]}
    bool LoadBuildList();
    // Why the last LoadBuildList failed; a fatal error the front end always shows.
    const std::string& buildListError() const { return buildListError_; }
    void SetBuildList(std::vector<SceneInfo> scenes) { build_ = std::move(scenes); }
    const std::vector<SceneInfo>& buildList() const { return build_; }
    int IndexOf(std::string_view name) const;

    // Takes effect at the end of the frame, replacing every object not kept across loads.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Parses off the main thread; the objects are made on it. Null for an unknown scene.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Switches at once (the first scene, tests); returns the problems.
    std::vector<SceneProblem> LoadNow(int buildIndex);
    std::vector<SceneProblem> LoadNow(std::string_view name);

    const std::string& activeSceneName() const { return activeName_; }
    int activeSceneBuildIndex() const { return activeIndex_; }

    // Headless runs pace asynchronous loads by frames instead of the wall clock: a load then
    // takes exactly this many frames (its parse still runs on the worker), so scenario runs are
    // repeatable. 0 (the default) switches as soon as the parse is done.
    void SetPacedLoads(int frames) { pacedFrames_ = frames; }
    // Where there are no threads (the web build) an asynchronous load reads and parses on the
    // main thread instead, one step a frame, so the frames keep coming and its progress moves.
    void SetLoadsOnMainThread(bool on) { loadsOnMainThread_ = on; }

    // Validates every scene of the build list; returns every problem, the build list's refused
    // entries first.
    std::vector<SceneProblem> CheckAll();

    // The engine calls this at the scene-switch point of the frame.
    void ProcessPending();

private:
    struct AsyncLoad;
    std::string FileOf(int index) const;
    void Switch(int index, BuiltScene built);

    Engine& engine_;
    std::vector<SceneInfo> build_;
    std::string buildListError_;
    std::vector<SceneProblem> buildListProblems_;
    std::string activeName_;
    int activeIndex_ = -1;
    int pendingIndex_ = -1;
    int pacedFrames_ = 0;
    bool loadsOnMainThread_ = false;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
};

}  // namespace sh
