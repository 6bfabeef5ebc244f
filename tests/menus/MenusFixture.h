// Shared set-up for the menu tests: a scratch folder holding fixture scenes and the player's
// store, an engine over it, and a recording app service.
#pragma once

#include "menus/LoadingGame_Manager.h"
#include "menus/RateUS_Popup.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"
#include "platform/store/PrefsStore.h"
#include "support/EngineErrors.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace menus_test {

namespace fs = std::filesystem;

inline fs::path MakeScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "sh-menus-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("cannot make a scratch folder");
    return fs::path(made);
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The game's real assets folder.
inline fs::path RealAssetsDir() {
    if (const char* env = std::getenv("SH_ASSETS_DIR"); env && *env) return fs::path(env);
    return fs::path(SH_TEST_FIXTURES_DIR) / ".." / "assets";
}

// A scene with a single empty object, enough to tell which scene is loaded.
inline std::string MarkerScene(const std::string& name) {
    return R"({"name": ")" + name + R"(", "objects": [{"name": ")" + name + R"(Marker"}]})";
}

class MenusFixture : public ::testing::Test, public sh::test::EngineErrorCheck {
protected:
    // Scenes written under <scratch>/assets/scenes/ and listed in build order.
    struct SceneFile {
        std::string name;
        std::string json;
    };

    void SetUp() override {
        scratch = MakeScratchDir();
        LoadingGame_Manager::ResetRun();
        RateUS_Popup::instance.Reset();
        store = std::make_unique<sh::PrefsStore>((scratch / "data").string());
    }

    void TearDown() override {
        if (engine) CheckEngineErrors(engine->logger());
        engine.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    // Starts the engine over the scratch assets with these scenes as the build list.
    sh::Engine& StartEngine(const std::vector<SceneFile>& scenes = {}) {
        sh::Json list = {{"scenes", sh::Json::array()}};
        for (const auto& s : scenes) {
            WriteFile(scratch / "assets" / "scenes" / (s.name + ".json"), s.json);
            list["scenes"].push_back({{"name", s.name}, {"file", s.name + ".json"}});
        }
        WriteFile(scratch / "assets" / "scenes" / "build.json", list.dump());
        return StartEngineAt((scratch / "assets").string(), !scenes.empty());
    }

    sh::Engine& StartEngineAt(const std::string& assetsDir, bool loadBuildList) {
        if (engine) CheckEngineErrors(engine->logger());
        engine.reset();  // engines end in the reverse order they began
        engine = std::make_unique<sh::Engine>(sh::EngineConfig{.assetsDir = assetsDir});
        engine->logger().SetEcho(false);
        engine->logger().StartCapture();
        sh::PrefsStore::Install(*engine, store.get());
        app = &sh::App::Install(*engine, std::make_shared<sh::App>());
        app->SetRecordOnly(true);
        sh::Audio::Install(*engine);  // the shop's click sound is loaded with the menu
        if (loadBuildList) {
            EXPECT_TRUE(engine->scenes().LoadBuildList());
        }
        return *engine;
    }

    // Runs frames until `done` holds; asynchronous loads finish on a worker thread, so each
    // frame also gives the worker a moment.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    bool RunUntilScene(const std::string& name) {
        return RunUntil([&] { return engine->scenes().activeSceneName() == name; });
    }

    template <class T>
    std::vector<T*> AllOfType() const {
        std::vector<T*> out;
        std::function<void(sh::GameObject*)> walk = [&](sh::GameObject* o) {
            for (T* c : o->GetComponents<T>()) out.push_back(c);
            for (auto& child : o->children()) walk(child.get());
        };
        for (auto& root : engine->roots()) walk(root.get());
        return out;
    }

    bool LogMentions(const std::string& needle) const {
        for (const auto& line : engine->logger().CapturedTexts(true))
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }

    fs::path scratch;
    std::unique_ptr<sh::PrefsStore> store;
    std::unique_ptr<sh::Engine> engine;
    sh::App* app = nullptr;
};

}  // namespace menus_test
