// Shared set-up for the gameplay tests: a scratch store, an engine over the game's assets with a
// recording app and the desktop host, and a small play scene (registry, player rig, HUD, advert
// facade, rate-us prompt) read from fixtures/play.json, with helpers to build items in code.
#pragma once

#include "ads/AdEmpty.h"
#include "gameplay/Dropitem.h"
#include "gameplay/GameHooks.h"
#include "gameplay/ShowHint.h"
#include "gameplay/Task.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "gameplay/pickupItem.h"
#include "menus/RateUS_Popup.h"
#include "platform/app/App.h"
#include "platform/core/Core.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostPump.h"
#include "platform/kit/Kit.h"
#include "platform/physics/Physics.h"
#include "platform/store/PrefsStore.h"
#include "progress/LevelsController.h"
#include "support/EngineErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gameplay_test {

inline sh::Json ReadFixture(const std::string& name) {
    std::ifstream in(std::string(SH_TEST_FIXTURES_DIR) + "/gameplay/fixtures/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return sh::Json::parse(text.str());
}

// The fixture's object description at a path of names ("HUD/Drop").
inline sh::Json& Describe(sh::Json& scene, const std::string& path) {
    sh::Json* list = &scene["objects"];
    sh::Json* found = nullptr;
    std::stringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        if (found) list = &found->at("children");
        found = nullptr;
        for (auto& o : *list)
            if (o.value("name", "") == name) found = &o;
        if (!found) throw std::runtime_error("no fixture object " + path);
    }
    return *found;
}

class PlayFixture : public ::testing::Test, public sh::test::EngineErrorCheck {
protected:
    void SetUp() override {
        store = std::make_unique<sh::PrefsStore>(dir.File("data"));
        LevelsController::isGameOver = false;
        LevelsController::isLevelComplete = false;
    }

    void TearDown() override {
        if (engine) CheckEngineErrors(engine->logger());
        engine.reset();
        store.reset();
    }

    sh::Engine& StartEngine(uint64_t seed = 5489u, bool physics = true,
                            std::string assetsDir = {}) {
        if (engine) CheckEngineErrors(engine->logger());
        engine.reset();
        if (assetsDir.empty()) assetsDir = sh::test::AssetsDir();
        engine =
            std::make_unique<sh::Engine>(sh::EngineConfig{.assetsDir = assetsDir, .seed = seed});
        engine->logger().SetEcho(false);
        engine->logger().StartCapture();
        // Background loads finish after a fixed number of frames, however busy the machine is.
        engine->scenes().SetPacedLoads(5);
        sh::PrefsStore::Install(*engine, store.get());
        app = &sh::App::Install(*engine, std::make_shared<sh::App>());
        app->SetRecordOnly(true);
        host = static_cast<sh::DesktopHost*>(
            sh::InstallHost(*engine, std::make_unique<sh::DesktopHost>()));
        if (physics) sh::PhysicsSystem::Install(*engine);
        return *engine;
    }

    // Builds a scene description into the running engine; it must load without a problem.
    void Build(const sh::Json& scene) {
        sh::SceneLoader loader(engine->assets());
        sh::BuiltScene built = loader.Build(scene, "play.json");
        for (const auto& p : built.problems) ADD_FAILURE() << p.Format();
        for (auto& root : built.roots) engine->AddRoot(std::move(root));
    }

    // The fixture play scene, run up to its first frame (every Awake and Start done).
    void StartPlay(const std::function<void(sh::Json&)>& edit = {}, uint64_t seed = 5489u) {
        StartEngine(seed);
        sh::Json scene = ReadFixture("play.json");
        if (edit) edit(scene);
        Build(scene);
        engine->RunFrames(1);
    }

    sh::GameObject* Object(const std::string& path) const {
        sh::GameObject* o = engine->FindObject(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o;
    }
    bool Shown(const std::string& path) const {
        sh::GameObject* o = Object(path);
        return o && o->activeInHierarchy();
    }
    std::string TextOf(const std::string& path) const {
        sh::GameObject* o = Object(path);
        sh::Text* t = o ? o->GetComponent<sh::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }

    TaskManager& Registry() const { return *TaskManager::instance; }
    UIController& Hud() const { return *UIController::instence; }
    pickupItem& PickButton() const { return *Object("HUD/Pickup")->GetComponent<pickupItem>(); }
    Dropitem& DropButton() const { return *Object("HUD/Drop")->GetComponent<Dropitem>(); }
    sh::GameObject* Hand() const { return Object("Player/CameraRig/Camera/Hand"); }

    void MarkDone(std::initializer_list<int> tasks) {
        for (int t : tasks) store->SetInt(TaskManager::TaskKey(t), 1);
    }

    int HostCalls(const std::string& name) const {
        int n = 0;
        for (const auto& c : host->calls()) n += c == name;
        return n;
    }

    bool Logged(const std::string& text) const {
        for (const auto& line : engine->logger().CapturedTexts(true))
            if (line == text) return true;
        return false;
    }

    // An object made hidden, given its parts, then shown, so its Awake sees the finished set-up.
    sh::GameObject* Make(const std::string& name, sh::Vec3 position,
                         const std::function<void(sh::GameObject&)>& parts) {
        sh::GameObject* o = sh::GameObject::Create(*engine, name);
        o->SetActive(false);
        o->transform()->SetPosition(position);
        parts(*o);
        o->SetActive(true);
        return o;
    }

    // A throwable task item: a small solid ball with a rigid body, carried when picked up.
    sh::GameObject* MakeItem(const std::string& name, sh::Vec3 position, int taskNumber = 3) {
        return Make(name, position, [&](sh::GameObject& o) {
            o.AddComponent<sh::SphereCollider>()->radius = 0.1f;
            auto* body = o.AddComponent<sh::Rigidbody>();
            body->useGravity = false;
            auto* task = o.AddComponent<Task>();
            task->taskNumber = taskNumber;
            task->picupItem = true;
            task->showItemOnPlayerHand = true;
        });
    }

    // Offers the item to the pick-up button and presses it, as a touch and a tap would.
    void PickUp(sh::GameObject* item, bool carry = true) {
        PickButton().SetItemToPic(item, carry);
        Object("HUD/Pickup")->SetActive(true);
        PickButton().btnPickupItem();
    }

    sh::test::TempDir dir;
    std::unique_ptr<sh::PrefsStore> store;
    std::unique_ptr<sh::Engine> engine;
    sh::App* app = nullptr;
    sh::DesktopHost* host = nullptr;
};

}  // namespace gameplay_test
