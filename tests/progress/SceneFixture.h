// A store in a scratch folder and an engine that builds a scene from JSON written in the test.
#pragma once

#include "platform/core/Core.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace progress_test {

// Gives each test a store over a scratch folder and an engine tied to it. Load builds the JSON
// scene, reports build problems as failures, and runs one frame, after which Find, Shown and Press
// work on the result by object path. NewEngine may be called again mid-test: the store stays, so
// the next Load sees what the last engine saved, as after a restart.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<sh::PrefsStore>(dir.Path());
        NewEngine();
    }
    void TearDown() override { engine.reset(); }
    void NewEngine() {
        // The old engine goes before the new one is made; plain assignment would have both alive
        // at once on the same store.
        engine.reset();
        engine = std::make_unique<sh::Engine>();
        sh::PrefsStore::Install(*engine, store.get());
        engine->logger().SetEcho(false);
        engine->logger().StartCapture();
    }
    // Builds the scene and runs its first frame, so every component has started.
    void Load(const sh::Json& scene) {
        sh::SceneLoader loader(engine->assets());
        auto built = loader.Build(scene, "Test.json");
        for (const auto& problem : built.problems) ADD_FAILURE() << problem.message;
        for (auto& root : built.roots) engine->AddRoot(std::move(root));
        engine->Frame();
    }
    sh::GameObject* Find(const std::string& path) const {
        sh::GameObject* o = engine->FindObject(path);
        EXPECT_TRUE(o) << "no object at " << path;
        return o;
    }
    bool Shown(const std::string& path) const {
        sh::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    void Press(const std::string& path) {
        sh::GameObject* o = Find(path);
        ASSERT_TRUE(o);
        auto* button = o->GetComponent<sh::Button>();
        ASSERT_TRUE(button) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
        ASSERT_TRUE(button->IsInteractable()) << path << " takes no press";
        button->Press();
    }

    // The engine holds a bare pointer to the store, so it is declared last and destroyed first.
    sh::test::PrefsDir dir;
    std::unique_ptr<sh::PrefsStore> store;
    std::unique_ptr<sh::Engine> engine;
};

}  // namespace progress_test
