// Builds a running game around the engine: the saved store, the app services, the host bridge,
// audio, UI events and physics; loads the build list and starts at build index 0. The windowed
// and headless front ends and the tests all start the game through here.
#pragma once

#include "platform/core/Core.h"
#include "platform/host/HostBridge.h"

#include <memory>
#include <optional>
#include <string>

namespace sh {

class PrefsStore;
class App;
class DataFolderLock;
class EngineSystem;

struct GameOptions {
    std::string assetsDir;   // empty: SH_ASSETS_DIR from the environment, else the built-in path
    std::string dataDir;     // empty: the user data directory
    std::string logFile;     // empty: the user state directory's sneakhouse.log
    bool freshData = false;  // start from an empty store (scenario runs)
    bool headless = true;
    double frameTime = 1.0 / 60.0;
    uint64_t seed = 5489u;
    HostSettings host;
    bool echoLog = true;
    bool startFirstScene = true;
    // False for a validation run (--check-scenes): no data folder, log file, lock or save.
    bool writesFiles = true;
    // The system's language wishes, most wanted first; empty: the environment's.
    std::vector<std::string> preferredLocales;
};

class Game {
public:
    explicit Game(GameOptions options);
    ~Game();

    Engine& engine() { return *engine_; }
    PrefsStore& store() { return *store_; }
    App& app();
    HostBridge* host();
    const GameOptions& options() const { return options_; }

    // Problems of the first scene (empty when it loaded cleanly).
    const std::vector<SceneProblem>& startProblems() const { return startProblems_; }

    // Why the game could not start at all (another copy on the data folder, a --fresh-data that
    // would delete what is not ours), with the exit status for it; the engine is absent then.
    const std::string& startError() const { return startError_; }
    int startStatus() const { return startStatus_; }

    // Runs the quit path: saves the store, runs quit listeners. False when the last save failed,
    // so this run's progress is lost (already said on standard error).
    bool Shutdown();

    // --fresh-data: removes only the files the game writes in `dir`; refuses (false, `why`) when
    // the folder holds anything else or is no real folder, and never follows a symbolic link.
    static bool WipeDataDir(const std::string& dir, std::string& why);

    static std::string DefaultAssetsDir();
    // Where the compiled catalogues are: SH_LOCALE_DIR, else installed beside the assets, else
    // the build tree's.
    static std::string DefaultLocaleDir();

private:
    // Installs every room's services and systems (Rooms.cpp).
    void InstallRooms();

    bool Refuse(int status, std::string why);

    GameOptions options_;
    std::unique_ptr<DataFolderLock> lock_;
    std::unique_ptr<PrefsStore> store_;
    std::unique_ptr<EngineSystem> saver_;  // saves the frame's writes at its end
    std::unique_ptr<Engine> engine_;
    std::vector<SceneProblem> startProblems_;
    std::string startError_;
    int startStatus_ = 0;
    bool lastSaveFailed_ = false;
};

}  // namespace sh
