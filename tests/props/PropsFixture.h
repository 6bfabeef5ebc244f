// Shared set-up for the prop tests: an engine over a scratch assets folder (short WAV clips and
// animation clips written by the test), the real physics world, the silent audio service, a
// recording app with a fixed clock and a scratch store. Frames are one physics step long.
#pragma once

#include "platform/anim/Animation.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/store/PrefsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace props_test {

class PropsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<sh::PrefsStore>(data.File("data"));
        StartEngine();
    }
    void TearDown() override {
        engine.reset();
        store.reset();
    }

    void StartEngine() {
        engine.reset();
        engine = std::make_unique<sh::Engine>(
            sh::EngineConfig{.assetsDir = assets.path(), .frameTime = 0.02});
        engine->logger().SetEcho(false);
        engine->logger().StartCapture();
        engine->scenes().SetPacedLoads(3);
        sh::PrefsStore::Install(*engine, store.get());
        app = &sh::App::Install(*engine, std::make_shared<sh::App>());
        app->SetRecordOnly(true);
        sh::Audio::Install(*engine);
        sh::InstallAnimationClips(*engine);
        sh::PhysicsSystem::Install(*engine);
    }

    // A clip of `seconds` of silence under the assets folder.
    void WriteClip(const std::string& name, float seconds) {
        const auto bytes = sh::MakeWav(std::vector<float>(size_t(seconds * 8000), 0.f), 1, 8000);
        std::ofstream out(assets.File(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteFile(const std::string& name, const std::string& text) { assets.Write(name, text); }

    void Build(const sh::Json& scene) {
        sh::SceneLoader loader(engine->assets());
        sh::BuiltScene built = loader.Build(scene, "props.json");
        for (const auto& p : built.problems) ADD_FAILURE() << p.Format();
        engine->AddRoots(std::move(built.roots));
    }

    sh::GameObject* Object(const std::string& path) const {
        sh::GameObject* o = engine->FindObject(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o;
    }
    template <class T>
    T& Get(const std::string& path) const {
        T* c = Object(path)->GetComponent<T>();
        if (!c) throw std::runtime_error("no component at " + path);
        return *c;
    }
    bool Shown(const std::string& path) const {
        sh::GameObject* o = engine->FindObject(path);
        return o && o->activeInHierarchy();
    }
    bool Logged(const std::string& text) const {
        for (const auto& line : engine->logger().CapturedTexts(true))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // A key pressed for one frame.
    void Tap(sh::KeyCode key) {
        engine->input().PressKey(key);
        engine->RunFrames(1);
        engine->input().ReleaseKey(key);
        engine->RunFrames(1);
    }

    sh::test::TempDir assets, data;
    std::unique_ptr<sh::PrefsStore> store;
    std::unique_ptr<sh::Engine> engine;
    sh::App* app = nullptr;
};

}  // namespace props_test
