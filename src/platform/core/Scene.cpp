/*
 * Turns scene JSON into trees of game objects and decides when the running scene is swapped for
 * another. SceneLoader walks a document depth first, collecting problems in a LoadContext instead
 * of stopping, and runs deferred work once the objects it may refer to exist. SceneManager keeps
 * the build list and a requested index, plus a queue of asynchronous loads whose reading and
 * parsing may happen on a worker thread. ProcessPending is where both kinds of request take
 * effect, on the calling thread, and Switch destroys the old scene's objects before it hands over
 * the new roots.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldKinds.h"
#include "platform/core/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sh {

namespace {
// Roots are at depth 0, so depth 64 is still built and 65 is refused. Placing a piece also costs a
// level, which bounds nesting across files as well as within one.
constexpr int kMaxDepth = 64;

std::string SceneDir(Assets& assets) {
    return assets.FullPath("scenes");
}
}  // namespace

// ---- loader -------------------------------------------------------------------------------

BuiltScene SceneLoader::BuildFile(const std::string& path) {
    BuiltScene out;
    Json doc;
    std::string error;
    if (!ReadJsonFile(path, doc, error)) {
        out.problems.push_back(SceneProblem{path, "", "", "", error});
        return out;
    }
    return Build(doc, path);
}

// Builds what it can and returns the rest as problems. Roots come first, then deferred work, then
// the problem list is taken, because deferred work can still add to it.
BuiltScene SceneLoader::Build(const Json& doc, const std::string& file) {
    BuiltScene out;
    LoadContext ctx(file, &assets_);
    if (!doc.is_object()) {
        ctx.Problem("expected a scene object {name, objects}, got " + JsonKind(doc));
        out.problems = ctx.problems;
        return out;
    }
    if (doc.contains("name") && doc["name"].is_string()) out.name = doc["name"].get<std::string>();
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "name" && it.key() != "objects")
            ctx.Problem("unknown scene key '" + it.key() + "'");
    // Walked in place: a copy of a hostile document would recurse as deep as it is nested.
    static const Json kNoObjects = Json::array();
    const auto found = doc.find("objects");
    // Both arms are const Json lvalues, so this binds a reference. A temporary array in place of
    // kNoObjects would make the expression copy the document's array.
    const Json& objects = found == doc.end() ? kNoObjects : *found;
    if (!objects.is_array()) {
        ctx.Problem("'objects' must be an array");
    } else {
        for (const auto& o : objects)
            if (auto built = BuildObject(o, ctx, "", 0)) out.roots.push_back(std::move(built));
    }
    // Raw pointers stay good when out.roots is moved to the caller, since the objects themselves
    // live on the heap and only their owners move.
    std::vector<GameObject*> roots;
    for (auto& r : out.roots) roots.push_back(r.get());
    // The first segment picks a root and the rest is searched below it: "Canvas/Panel/Ok" finds
    // root "Canvas", then asks it for "Panel/Ok". Roots may share a name, so a failed search below
    // one goes on to the next. A path without a slash returns the first root of that name.
    ctx.resolve = [roots](std::string_view path) -> GameObject* {
        const size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            if (GameObject* f = r->Find(path.substr(slash + 1))) return f;
        }
        return nullptr;
    };
    // Runs after the last root is built, so a reference can name an object that stands later in
    // the document.
    ctx.RunDeferred();
    out.problems = std::move(ctx.problems);
    return out;
}

// Returns null when the object is left out, with the reason already in ctx. The caller drops that
// entry and goes on with its siblings. A "piece" entry takes its own branch and returns there;
// anything else is built from its keys, then its components, then its children.
std::unique_ptr<GameObject> SceneLoader::BuildObject(const Json& o, LoadContext& ctx,
                                                     const std::string& parentPath, int depth) {
    // The name is not known yet, so problems found before it is read are placed at "?" or, under a
    // parent, at "Canvas/?". Component and field are cleared because the context is shared with
    // whatever was built before.
    ctx.objectPath = parentPath.empty() ? "?" : parentPath + "/?";
    ctx.component.clear();
    ctx.field.clear();
    if (!o.is_object()) {
        ctx.Problem("expected an object description, got " + JsonKind(o));
        return nullptr;
    }
    if (depth > kMaxDepth) {
        ctx.Problem("hierarchy deeper than " + std::to_string(kMaxDepth));
        return nullptr;
    }

    // A piece is an object kept in its own file (assets/pieces/NAME.json), placed here; the keys
    // written beside it override its own.
    if (o.contains("piece")) {
        if (!o["piece"].is_string()) {
            ctx.Problem("'piece' must be a name");
            return nullptr;
        }
        const std::string name = o["piece"].get<std::string>();
        std::string error;
        // Resolve serves as a check on the name here: an empty result refuses it and error
        // supplies the reason. The path that is opened is put together separately, under pieces/.
        const std::string file = assets_.Resolve(name, error).empty()
                                     ? std::string()
                                     : assets_.FullPath("pieces/" + name + ".json");
        if (file.empty()) {
            ctx.Problem("piece '" + name + "': " + error);
            return nullptr;
        }
        // The chain holds the pieces now being placed, not those already finished, so the same
        // piece may stand twice side by side. If A places B and B places A, the report reads "A ->
        // B -> A".
        if (std::find(pieceChain_.begin(), pieceChain_.end(), name) != pieceChain_.end()) {
            std::string chain;
            for (const std::string& p : pieceChain_) chain += p + " -> ";
            ctx.Problem("piece '" + name + "' places itself: " + chain + name);
            return nullptr;
        }
        Json piece;
        if (!ReadJsonFile(file, piece, error) || !piece.is_object()) {
            ctx.Problem("piece '" + name + "' is missing or not a valid object (" + file +
                        (error.empty() ? "" : ": " + error) + ")");
            return nullptr;
        }
        // The piece gets its own context so that its problems name its own file and its references
        // resolve inside it, not against the scene that places it.
        LoadContext sub(file, &assets_);
        // Push and pop must enclose just this call. A name left behind would make a later,
        // harmless placement of the same piece look like a cycle.
        pieceChain_.push_back(name);
        auto built = BuildObject(piece, sub, "", depth + 1);
        pieceChain_.pop_back();
        if (!built) {
            // The sub-context dies with this return, so its problems have to be handed over first
            // or the reason for the missing piece would be lost.
            ctx.problems.insert(ctx.problems.end(), sub.problems.begin(), sub.problems.end());
            return nullptr;
        }
        GameObject* pieceRoot = built.get();
        // Paths in a piece are relative to its root, and an empty path or "." means the root
        // itself. This differs from a scene, where the first segment names a root.
        sub.resolve = [pieceRoot](std::string_view path) -> GameObject* {
            return path.empty() || path == "." ? pieceRoot : pieceRoot->Find(path);
        };
        // Must come before the problems are copied to the outer context, since resolving can
        // report more of them.
        sub.RunDeferred();
        ctx.problems.insert(ctx.problems.end(), sub.problems.begin(), sub.problems.end());
        const Json& desc = o;
        if (desc.contains("components") || desc.contains("children"))
            ctx.Problem("a placed piece takes no components or children of its own");
        // Apply the overrides below on the piece's root.
        std::unique_ptr<GameObject> obj = std::move(built);
        if (desc.contains("name") && desc["name"].is_string())
            obj->SetName(desc["name"].get<std::string>());
        // The path uses the name after any override, so problems with the keys below point at the
        // object as it is called in this scene.
        ctx.objectPath = parentPath.empty() ? obj->name() : parentPath + "/" + obj->name();
        LoadContext& c = ctx;
        c.field = "";
        if (desc.contains("active")) {
            if (desc["active"].is_boolean())
                obj->SetActiveSelfForCopy(desc["active"].get<bool>());
            else
                c.Problem("'active' must be a bool");
        }
        // A key that is absent leaves the piece's own value alone: a piece with scale 2, placed
        // with just a "position", keeps scale 2.
        if (desc.contains("position"))
            OpsFor<Vec3>()->Load(&obj->transform()->localPosition, desc["position"], c);
        if (desc.contains("rotation"))
            OpsFor<Quat>()->Load(&obj->transform()->localRotation, desc["rotation"], c);
        if (desc.contains("scale"))
            OpsFor<Vec3>()->Load(&obj->transform()->localScale, desc["scale"], c);
        return obj;
    }

    std::string name = "GameObject";
    if (o.contains("name")) {
        if (o["name"].is_string())
            name = o["name"].get<std::string>();
        else
            ctx.Problem("'name' must be text");
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.objectPath = path;
    // Pieces placing pieces multiply: one placing another twice, sixty levels down, would ask
    // for 2^60 objects. The depth limit cannot see that; a count can.
    if (++objectsBuilt_ > objectLimit_) {
        // Equality makes this report appear once. With a limit of 1,000,000 the object numbered
        // 1,000,001 reports it, and those after it return null silently. The counter belongs to
        // the loader, so objects inside pieces count too.
        if (objectsBuilt_ == objectLimit_ + 1) {
            ctx.Problem("more than " + std::to_string(objectLimit_) +
                        " objects; the rest are left out");
        }
        return nullptr;
    }
    auto obj = std::make_unique<GameObject>(name);

    // Walks the keys present instead of asking for known ones, so that a misspelt key is reported.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        ctx.field = key;
        // The name was read above; components and children wait until the object's own settings
        // are in place.
        if (key == "name" || key == "components" || key == "children") continue;
        if (key == "tag") {
            if (v.is_string())
                obj->SetTag(v.get<std::string>());
            else
                ctx.Problem("expected text, got " + JsonKind(v));
        } else if (key == "layer") {
            // The integer test comes first, so 3.5 or text is refused before any conversion. The
            // range is tested at 64 bits, where a large number cannot be narrowed into 0..31 by
            // accident.
            if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31)
                obj->SetLayer(v.get<int>());
            else
                ctx.Problem("expected a layer 0..31, got " + JsonKind(v));
        } else if (key == "active") {
            if (v.is_boolean())
                obj->SetActiveSelfForCopy(v.get<bool>());
            else
                ctx.Problem("expected bool, got " + JsonKind(v));
        } else if (key == "position") {
            OpsFor<Vec3>()->Load(&obj->transform()->localPosition, v, ctx);
        } else if (key == "rotation") {
            OpsFor<Quat>()->Load(&obj->transform()->localRotation, v, ctx);
        } else if (key == "scale") {
            OpsFor<Vec3>()->Load(&obj->transform()->localScale, v, ctx);
        } else {
            ctx.Problem("unknown object key");
        }
    }
    ctx.field.clear();

    if (o.contains("components")) {
        if (!o["components"].is_array()) {
            ctx.Problem("'components' must be an array");
        } else {
            for (const auto& c : o["components"]) {
                ctx.objectPath = path;
                BuildComponent(*obj, c, ctx);
            }
        }
    }
    // BuildComponent leaves its type name in the context. Without this reset, a problem with the
    // children would be blamed on the last component.
    ctx.component.clear();
    if (o.contains("children")) {
        if (!o["children"].is_array()) {
            ctx.objectPath = path;
            ctx.Problem("'children' must be an array");
        } else {
            // The recursion overwrites ctx.objectPath, which is why the parent's path is passed
            // from the local copy. A child that comes back null is skipped and the others are
            // still adopted.
            for (const auto& ch : o["children"])
                if (auto child = BuildObject(ch, ctx, path, depth + 1))
                    obj->AdoptChild(std::move(child));
        }
    }
    return obj;
}

// Adds one component and fills its fields through the type registry. A bad description or type
// adds nothing; once the component exists, a bad field is reported and the remaining ones are
// still loaded.
void SceneLoader::BuildComponent(GameObject& object, const Json& c, LoadContext& ctx) {
    ctx.component.clear();
    ctx.field.clear();
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        ctx.Problem("expected a component {type, fields...}, got " + Excerpt(c));
        return;
    }
    const std::string typeName = c["type"].get<std::string>();
    ctx.component = typeName;
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->isComponent) {
        ctx.Problem("unknown component type");
        return;
    }
    if (!type->create) {
        ctx.Problem("component type cannot be created (abstract)");
        return;
    }
    // The object takes ownership before the fields are read, and comp is a borrowed pointer from
    // then on.
    Component* comp = object.AdoptComponentForCopy(type->create());
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "type") continue;
        ctx.field = it.key();
        // Handled ahead of the field lookup, so "enabled" goes through SetEnabled and is not
        // looked for among the type's fields.
        if (it.key() == "enabled") {
            if (it.value().is_boolean())
                comp->SetEnabled(it.value().get<bool>());
            else
                ctx.Problem("expected bool, got " + JsonKind(it.value()));
            continue;
        }
        const FieldInfo* f = type->FindField(it.key());
        if (!f) {
            ctx.Problem("unknown field");
            continue;
        }
        // access gives the address of the field inside this component, and ops knows how to read
        // JSON into that field's type.
        f->ops->Load(f->access(comp), it.value(), ctx);
    }
    ctx.field.clear();
}

// ---- scene manager ----------------------------------------------------------------------

struct SceneManager::AsyncLoad {
    int index = -1;
    std::string file;
    std::shared_ptr<AsyncOperation> op;
    std::thread worker;
    std::atomic<float> progress{0};
    std::atomic<bool> parsed{false};
    int frames = 0;
    int step = 0;
    std::string text;
    Json doc;
    std::string error;
    // Destroying a joinable std::thread ends the program, so a load dropped early waits here for
    // its worker.
    ~AsyncLoad() {
        if (worker.joinable()) worker.join();
    }
    // The read is one step; parsing, the second, ends the load's share at 0.9. The worker runs
    // both at once; a load on the main thread runs one a frame.
    void Step() {
        if (step == 0) {
            step = 1;
            if (!ReadTextFile(file, text, error)) {
                // A failed read skips the parse step, and progress stays at 0. The flag is set
                // last, here and below, so whoever sees it also sees the finished error and doc.
                parsed = true;
                return;
            }
            progress = 0.6f;
        } else if (step == 1) {
            step = 2;
            std::string why;
            // The reason goes through a local so that this step sets error on failure alone:
            // ProcessPending takes a non-empty error as a failed load.
            if (!ParseJson(text, doc, why)) error = why;
            text.clear();
            progress = 0.9f;
            parsed = true;
        }
    }
    // Blocks until the parse is done. A worker's load is complete after the join; one on the main
    // thread runs its remaining steps here at once.
    void Finish() {
        if (worker.joinable()) worker.join();
        while (!parsed) Step();
    }
};

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

// Reads the list of playable scenes. An unreadable or misshapen file leaves the previous list in
// place, while bad entries are skipped one by one. It returns true if at least one entry is
// usable.
bool SceneManager::LoadBuildList() {
    const std::string file = engine_.assets().FullPath("scenes/build.json");
    Json doc;
    std::string error;
    buildListError_.clear();
    buildListProblems_.clear();
    // A refused entry still lets the rest play, but a check of the build must not pass it.
    auto refuse = [&](std::string message) {
        log::EngineError(file + ": " + message);
        buildListProblems_.push_back(SceneProblem{file, "", "", "", std::move(message)});
    };
    if (!ReadJsonFile(file, doc, error)) {
        buildListError_ = file + ": cannot read the build list: " + error;
        log::EngineError(buildListError_);
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        buildListError_ = file + ": expected {\"scenes\": [{\"name\", \"file\"}, ...]}";
        log::EngineError(buildListError_);
        return false;
    }
    build_.clear();
    for (const auto& s : doc["scenes"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            refuse("a scene entry needs a name: " + Excerpt(s));
            continue;
        }
        SceneInfo info;
        info.name = s["name"].get<std::string>();
        // The file defaults to the name, so {"name": "Splash"} loads "Splash.json".
        info.file = info.name + ".json";
        if (s.contains("file")) {
            if (!s["file"].is_string()) {
                refuse("scene '" + info.name +
                       "' has a file that is not text: " + Excerpt(s["file"]));
                continue;
            }
            info.file = s["file"].get<std::string>();
        }
        if (engine_.assets().Resolve(info.file, error).empty()) {
            refuse("scene '" + info.name + "': " + error);
            continue;
        }
        build_.push_back(info);
    }
    if (build_.empty()) buildListError_ = file + ": no usable scene in the build list";
    return !build_.empty();
}

// With duplicate names the first entry wins; -1 means there is none.
int SceneManager::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return int(i);
    return -1;
}

// The index must already have been checked against the list.
std::string SceneManager::FileOf(int index) const {
    return (std::filesystem::path(SceneDir(engine_.assets())) / build_[size_t(index)].file)
        .string();
}

bool SceneManager::LoadScene(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) {
        log::EngineError("LoadScene: no scene named '" + std::string(name) + "' in the build list");
        return false;
    }
    return LoadScene(index);
}

bool SceneManager::LoadScene(int index) {
    if (index < 0 || size_t(index) >= build_.size()) {
        log::EngineError("LoadScene: no scene with build index " + std::to_string(index));
        return false;
    }
    // Only notes the request; a second call before the switch replaces the first.
    pendingIndex_ = index;
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0) {
        log::EngineError("LoadSceneAsync: no scene named '" + std::string(name) +
                         "' in the build list");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
    if (index < 0 || size_t(index) >= build_.size()) {
        log::EngineError("LoadSceneAsync: no scene with build index " + std::to_string(index));
        return nullptr;
    }
    auto load = std::make_shared<AsyncLoad>();
    load->index = index;
    load->file = FileOf(index);
    load->op = std::make_shared<AsyncOperation>();
    if (!loadsOnMainThread_) {
        // The worker gets a plain pointer, not a share. The queue keeps the load alive and its
        // destructor joins, whereas a share released last by the worker would make that thread
        // join itself.
        AsyncLoad* raw = load.get();
        load->worker = std::thread([raw] {
            while (!raw->parsed) raw->Step();
        });
    }
    async_.push_back(load);
    return load->op;
}

std::vector<SceneProblem> SceneManager::LoadNow(std::string_view name) {
    const int index = IndexOf(name);
    if (index < 0)
        return {SceneProblem{std::string(name), "", "", "", "no such scene in the build list"}};
    return LoadNow(index);
}

std::vector<SceneProblem> SceneManager::LoadNow(int index) {
    if (index < 0 || size_t(index) >= build_.size())
        return {SceneProblem{std::to_string(index), "", "", "", "no such build index"}};
    SceneLoader loader(engine_.assets());
    BuiltScene built = loader.BuildFile(FileOf(index));
    // Copied before built is moved into Switch, because the caller needs the problems too.
    auto problems = built.problems;
    Switch(index, std::move(built));
    return problems;
}

// The new scene is complete before the old one goes. Index and name are updated between the two,
// so they already describe the new scene when its roots enter the engine.
void SceneManager::Switch(int index, BuiltScene built) {
    for (const auto& p : built.problems) log::EngineError(p.Format());
    engine_.DestroySceneObjects();
    activeIndex_ = index;
    activeName_ = build_[size_t(index)].name;
    log::EngineInfo("scene " + activeName_ + " (build index " + std::to_string(index) + ")");
    engine_.AddRoots(std::move(built.roots));
}

void SceneManager::ProcessPending() {
    for (auto& load : async_) {
        ++load->frames;
        if (loadsOnMainThread_ && !load->parsed) load->Step();
        // Paced progress follows the frame count: on frame 10 of 30 it is 0.3. The smaller of this
        // and the real progress is reported, so neither can run ahead of the other.
        const float paced = pacedFrames_ > 0
                                ? std::min(0.9f, 0.9f * float(load->frames) / float(pacedFrames_))
                                : 1.f;
        load->op->ReportProgress(std::min<float>(load->progress, paced));
    }
    // Asynchronous loads switch in the order they were started, each once its parse is done
    // (or, when paced, once its frames have passed; the parse is waited for then).
    while (!async_.empty() && (pacedFrames_ > 0 ? async_.front()->frames >= pacedFrames_
                                                : bool(async_.front()->parsed))) {
        // Taken out of the queue before switching, since a switch may lead to new loads being
        // queued; the local share keeps this one alive meanwhile.
        auto load = async_.front();
        async_.erase(async_.begin());
        load->Finish();
        if (!load->error.empty()) {
            log::EngineError(load->file + ": " + load->error);
            // A failed load also completes its operation, and the current scene stays.
            load->op->Complete();
            continue;
        }
        SceneLoader loader(engine_.assets());
        Switch(load->index, loader.Build(load->doc, load->file));
        load->op->Complete();
    }
    if (pendingIndex_ >= 0) {
        const int index = pendingIndex_;
        // Cleared before loading, so that a LoadScene made during the switch is kept for the next
        // pass. Coming after the asynchronous loads, this request decides the final scene when
        // both fall in one frame.
        pendingIndex_ = -1;
        LoadNow(index);
    }
}

// Builds each listed scene and lets it go again without touching the active one.
std::vector<SceneProblem> SceneManager::CheckAll() {
    std::vector<SceneProblem> all = buildListProblems_;
    SceneLoader loader(engine_.assets());
    for (size_t i = 0; i < build_.size(); ++i) {
        BuiltScene built = loader.BuildFile(FileOf(int(i)));
        all.insert(all.end(), built.problems.begin(), built.problems.end());
    }
    return all;
}

}  // namespace sh
