#include "main/Game.h"

#include <cstdlib>
#include <filesystem>

#include "platform/app/App.h"
#include "platform/store/PrefsStore.h"

#ifndef SH_DEFAULT_ASSETS_DIR
#define SH_DEFAULT_ASSETS_DIR "assets"
#endif

namespace sh {

std::string Game::DefaultAssetsDir() {
    if (const char* env = std::getenv("SH_ASSETS_DIR"); env && *env) return env;
    return SH_DEFAULT_ASSETS_DIR;
}

Game::Game(GameOptions options) : options_(std::move(options)) {
    if (options_.assetsDir.empty()) options_.assetsDir = DefaultAssetsDir();
    if (options_.dataDir.empty()) options_.dataDir = PrefsStore::DefaultDataDir();
    if (options_.freshData) {
        std::error_code ec;
        std::filesystem::remove_all(options_.dataDir, ec);
    }

    EngineConfig config;
    config.assetsDir = options_.assetsDir;
    config.frameTime = options_.frameTime;
    config.seed = options_.seed;
    engine_ = std::make_unique<Engine>(config);
    engine_->logger().SetEcho(options_.echoLog);
    {
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        engine_->logger().SetFile(
            (std::filesystem::path(options_.dataDir) / "sneakhouse.log").string());
    }

    store_ = std::make_unique<PrefsStore>(options_.dataDir);
    store_->Load();
    PrefsStore::SetCurrent(store_.get());
    // Unsaved writes (task progress, the first-time and rated flags, save slots) must survive.
    engine_->AddPauseListener([this](bool paused) {
        if (paused) store_->SaveIfDirty();
    });
    engine_->AddQuitListener([this] { store_->SaveIfDirty(); });

    auto app = std::make_shared<App>();
    app->LoadSettings(engine_->assets().FullPath("settings.json"));
    app->SetRecordOnly(options_.headless);
    engine_->Install(app);

    InstallRooms();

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
    if (PrefsStore::Current() == store_.get()) PrefsStore::SetCurrent(nullptr);
}

App& Game::app() {
    return *engine_->Get<App>();
}
HostBridge* Game::host() {
    return engine_->Get<HostBridge>();
}

void Game::Shutdown() {
    if (engine_) engine_->Shutdown();
}

}  // namespace sh
