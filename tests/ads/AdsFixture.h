// Shared set-up for the advert tests: a scratch store, an engine over the game's assets with an
// app service, the advert facade built from its piece, and two host stand-ins: the desktop
// activity and a scripted one that can lack chosen members.
#pragma once

#include "ads/AdEmpty.h"
#include "platform/app/App.h"
#include "platform/core/Core.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostPump.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/Ui.h"
#include "support/EngineErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ads_test {

// A host activity whose members are chosen by the test; every call is recorded, refused or not.
class ScriptedHost final : public sh::HostBridge {
public:
    std::set<std::string> missingMethods;
    std::map<std::string, std::string> staticStrings;
    std::optional<bool> enableAd;  // nullopt: the activity has no such field
    std::vector<std::string> calls;
    std::vector<std::string> reads;

    sh::HostResult<bool> CallVoid(std::string_view method) override {
        calls.emplace_back(method);
        return Answer(method);
    }
    sh::HostResult<bool> CallVoid(std::string_view method, std::string_view text) override {
        calls.push_back(std::string(method) + ":" + std::string(text));
        return Answer(method);
    }
    sh::HostResult<std::string> GetStaticString(std::string_view field) override {
        reads.emplace_back(field);
        auto it = staticStrings.find(std::string(field));
        if (it == staticStrings.end()) return sh::HostError{"no field " + std::string(field)};
        return it->second;
    }
    sh::HostResult<bool> GetBool(std::string_view field) override {
        reads.emplace_back(field);
        if (field == "EnableAD" && enableAd) return *enableAd;
        return sh::HostError{"no field " + std::string(field)};
    }

private:
    sh::HostResult<bool> Answer(std::string_view method) {
        if (missingMethods.count(std::string(method))) {
            return sh::HostError{"no method " + std::string(method)};
        }
        return true;
    }
};

class AdsFixture : public ::testing::Test, public sh::test::EngineErrorCheck {
protected:
    AdsFixture()
        : store(dir.File("data")), engine(sh::EngineConfig{.assetsDir = sh::test::AssetsDir()}) {
        sh::PrefsStore::Install(engine, &store);
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        app = &sh::App::Install(engine, std::make_shared<sh::App>());
        app->SetRecordOnly(true);
        // The detected store lives for the whole run of the app; each test is a new run.
        AdEmpty::platform = AdEmpty::platformName::VIVO;
    }
    ~AdsFixture() override { sh::PrefsStore::Install(engine, nullptr); }
    void TearDown() override { CheckEngineErrors(engine.logger()); }

    sh::DesktopHost* UseDesktopHost(sh::DesktopHostSettings settings = {}) {
        sh::HostSettings all;
        all.kind = sh::HostKind::Desktop;
        all.desktop = std::move(settings);
        return dynamic_cast<sh::DesktopHost*>(sh::InstallHost(engine, sh::MakeHostBridge(all)));
    }
    ScriptedHost* UseScriptedHost() {
        auto host = std::make_unique<ScriptedHost>();
        return static_cast<ScriptedHost*>(sh::InstallHost(engine, std::move(host)));
    }
    void UseNoneHost() {
        sh::HostSettings none;
        none.kind = sh::HostKind::None;
        sh::InstallHost(engine, sh::MakeHostBridge(none));
    }

    // Builds scene objects from a scene document and adds them to the engine.
    std::vector<sh::GameObject*> AddScene(const sh::Json& doc) {
        sh::SceneLoader loader(engine.assets());
        sh::BuiltScene built = loader.Build(doc, "test.json");
        for (const auto& p : built.problems) ADD_FAILURE() << p.Format();
        std::vector<sh::GameObject*> roots;
        for (auto& r : built.roots) roots.push_back(engine.AddRoot(std::move(r)));
        return roots;
    }

    // The facade from its piece, created and started.
    AdEmpty* LoadFacade() {
        const sh::Json doc = {{"objects", sh::Json::array({sh::Json{{"piece", "AdFacade"}}})}};
        auto roots = AddScene(doc);
        engine.RunFrames(1);
        EXPECT_EQ(roots.size(), 1u);
        return roots.empty() ? nullptr : roots[0]->GetComponent<AdEmpty>();
    }

    // Game log lines in order, including those written while the switch was off.
    std::vector<std::string> GameLines() {
        std::vector<std::string> out;
        for (const auto& line : engine.logger().Captured())
            if (line.channel == sh::LogChannel::Game) out.push_back(line.text);
        return out;
    }
    std::vector<std::string> ExceptionLines() {
        std::vector<std::string> out;
        for (const auto& line : engine.logger().Captured())
            if (line.level == sh::LogLevel::Exception) out.push_back(line.text);
        return out;
    }
    void ClearLog() { engine.logger().ClearCapture(); }

    // One frame holding exactly one physics step of 0.02 s at time scale 1.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(0.02);
    }

    static void Press(sh::GameObject* root, const std::string& path) {
        sh::GameObject* o = root ? root->Find(path) : nullptr;
        ASSERT_NE(o, nullptr) << path;
        sh::Button* button = o->GetComponent<sh::Button>();
        ASSERT_NE(button, nullptr) << path;
        button->Press();
    }

    sh::test::TempDir dir;
    sh::PrefsStore store;
    sh::Engine engine;
    sh::App* app = nullptr;
};

// A reward that counts how often it was paid.
struct Counter {
    int runs = 0;
    sh::Callback Action() {
        return sh::Callback(std::function<void()>([this] { ++runs; }));
    }
};

}  // namespace ads_test
