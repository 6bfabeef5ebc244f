#include "main/Game.h"

#include "menus/Settings.h"
#include "platform/app/App.h"
#include "platform/core/Paths.h"
#include "platform/locale/Language.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/PrefsStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifndef SH_DEFAULT_LOCALE_DIR
#define SH_DEFAULT_LOCALE_DIR "locale"
#endif
#ifndef SH_DEFAULT_ASSETS_DIR
#define SH_DEFAULT_ASSETS_DIR "assets"
#endif

namespace sh {

// The installed folder beside the executable comes before the source tree's, so an installed
// game never reads a checkout that happens to sit at the path it was built from.
std::string Game::DefaultAssetsDir() {
    if (const char* env = std::getenv("SH_ASSETS_DIR"); env && *env) return env;
    if (!InstalledPath("scenes/build.json").empty()) return InstalledPath("");
    return SH_DEFAULT_ASSETS_DIR;
}

std::string Game::DefaultLocaleDir() {
    if (const char* env = std::getenv("SH_LOCALE_DIR"); env && *env) return env;
    if (!InstalledPath("locale/en.mo").empty()) return InstalledPath("locale");
    return SH_DEFAULT_LOCALE_DIR;
}

namespace {

// Every write to the store is kept the frame it happens, so a process that dies without its quit
// save (a lost display, a kill) loses at most that frame; the frame's writes make one save.
class FrameEndSaver : public EngineSystem {
public:
    explicit FrameEndSaver(PrefsStore& store) : store_(store) {}
    void OnEndOfFrame(Engine&) override { store_.SaveIfDirty(); }

private:
    PrefsStore& store_;
};

// What the game itself writes into its data folder; --fresh-data removes these and nothing else.
bool IsGameFile(const std::string& name) {
    auto starts = [&](std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
    return name == "prefs.json" || name == "prefs.json.bak" || name == "prefs.lock" ||
           starts("prefs.json.tmp-") || starts("prefs.corrupt-") || name == "sneakhouse.log" ||
           starts("sneakhouse.log.");
}

}  // namespace

bool Game::WipeDataDir(const std::string& dir, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(dir, ec);
    if (status.type() == fs::file_type::not_found) return true;
    if (status.type() != fs::file_type::directory) {
        why = dir + " is not a folder" +
              std::string(status.type() == fs::file_type::symlink ? " (a symbolic link)" : "");
        return false;
    }
    std::vector<fs::path> ours;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A folder bearing one of our names is not something the game wrote either.
        if (!IsGameFile(name) || it->symlink_status().type() == fs::file_type::directory) {
            why = dir + " holds " + name + ", which the game did not write; nothing was removed";
            return false;
        }
        ours.push_back(it->path());
    }
    if (ec) {
        why = "cannot list " + dir + ": " + ec.message();
        return false;
    }
    for (const fs::path& path : ours) {
        // remove() takes a symbolic link itself away, never what it points at.
        if (!fs::remove(path, ec) && ec) {
            why = "cannot remove " + path.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool Game::Refuse(int status, std::string why) {
    startStatus_ = status;
    startError_ = std::move(why);
    return false;
}

Game::Game(GameOptions options) : options_(std::move(options)) {
    if (options_.assetsDir.empty()) options_.assetsDir = DefaultAssetsDir();
    if (options_.freshData && options_.dataDir.empty()) {
        Refuse(2, "--fresh-data needs --data-dir: it would delete your saved progress");
        return;
    }
    if (options_.dataDir.empty()) options_.dataDir = PrefsStore::DefaultDataDir();
    if (options_.freshData) {
        std::string why;
        if (!WipeDataDir(options_.dataDir, why)) {
            Refuse(2, "--fresh-data: " + why);
            return;
        }
    }

    EngineConfig config;
    config.assetsDir = options_.assetsDir;
    config.frameTime = options_.frameTime;
    config.seed = options_.seed;
    engine_ = std::make_unique<Engine>(config);
    engine_->logger().SetEcho(options_.echoLog);
    if (options_.writesFiles) {
        if (options_.logFile.empty()) options_.logFile = Logger::DefaultFile();
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        std::filesystem::create_directories(std::filesystem::path(options_.logFile).parent_path(),
                                            ec);
        engine_->logger().SetFile(options_.logFile);
        lock_ = std::make_unique<DataFolderLock>();
        std::string why;
        switch (lock_->Take(options_.dataDir, why)) {
            case DataFolderLock::Outcome::Taken:
                break;
            case DataFolderLock::Outcome::HeldElsewhere:
                engine_.reset();
                Refuse(1, why + "; close it first");
                return;
            case DataFolderLock::Outcome::Failed:
                // Playing on unlocked lets a second copy in, and whichever saves last throws the
                // other's progress away.
                engine_.reset();
                Refuse(1, "cannot keep a second copy of the game off the data folder " +
                              options_.dataDir + " (" + why +
                              "); remove what is there or choose another folder with --data-dir");
                return;
        }
    }

    store_ = std::make_unique<PrefsStore>(options_.dataDir);
    store_->Load();
    PrefsStore::Install(*engine_, store_.get());
    Language::Of(*engine_).Start(DefaultLocaleDir(), store_.get(),
                                 options_.preferredLocales.empty() ? Language::EnvironmentLocales()
                                                                   : options_.preferredLocales);
    if (options_.writesFiles) {
        // Unsaved writes (task progress, the first-time and rated flags, save slots) must
        // survive.
        store_->SetBatchedSaves(true);
        saver_ = std::make_unique<FrameEndSaver>(*store_);
        engine_->AddSystem(saver_.get());
        engine_->AddPauseListener([this](bool paused) {
            if (paused) store_->SaveIfDirty();
        });
        engine_->AddQuitListener([this] {
            if (store_->SaveIfDirty(SaveAttempt::Last)) return;
            lastSaveFailed_ = true;
            // The log file may sit on the same full disk, and --quiet keeps it off the terminal.
            if (!options_.echoLog)
                std::fprintf(stderr, "sneakhouse: %s\n", store_->lastError().c_str());
        });
    }

    auto app = std::make_shared<App>();
    app->LoadSettings(engine_->assets().FullPath("settings.json"));
    // A developer's own settings over the built ones (scripts/sheet-server writes one).
    if (const char* extra = std::getenv("SH_SETTINGS"); extra && *extra) app->LoadSettings(extra);
    app->SetRecordOnly(options_.headless);
    App::Install(*engine_, app);

    InstallRooms();
    // Before the window opens: it reads the picture settings, and the first frame is heard at
    // the chosen volumes.
    ApplySettings(*engine_, store_.get());

    if (options_.headless) engine_->scenes().SetPacedLoads(10);
    if (!engine_->scenes().LoadBuildList()) {
        log::EngineError("no build list: nothing to play");
        return;
    }
    if (options_.startFirstScene) startProblems_ = engine_->scenes().LoadNow(0);
}

Game::~Game() {
    Shutdown();
    engine_.reset();
}

App& Game::app() {
    return App::Of(*engine_);
}
HostBridge* Game::host() {
    return HostBridge::Of(*engine_);
}

bool Game::Shutdown() {
    if (engine_) engine_->Shutdown();
    return !lastSaveFailed_;
}

}  // namespace sh
