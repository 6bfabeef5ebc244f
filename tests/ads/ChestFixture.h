// A chest-reward module scene for the tests: the module with a landscape and a portrait panel,
// each with its chest, tap and OK buttons, bar and tip panel, beside the advert facade.
#pragma once

#include "AdsFixture.h"
#include "ads/AdModule/AdModuleManager.h"
#include "ads/AdModule/ChestPanel.h"

#include <string>

namespace ads_test {

using Orvane::AdModule::AdModuleManager;
using Orvane::AdModule::ChestAnimator;
using Orvane::AdModule::ChestPanel;

// Builds one panel as scene data. The ChestPanel component names its parts by full path from the
// scene root, while the children carry only their own names, so renaming a child means changing
// the component's field too, and `at` must follow the object names in ChestScene. For
// ChestPanel_H, openChestButton becomes ChestModule/Canvas/ChestPanel_H/OpenButton. The panel
// starts inactive until ShowChestPanel turns it on.
inline sh::Json PanelObject(const std::string& name) {
    const std::string at = "ChestModule/Canvas/" + name + "/";
    const sh::Json rect = {{"type", "RectTransform"}};
    const auto button = [&](const char* n) {
        return sh::Json{
            {"name", n},
            {"components", sh::Json::array({rect, {{"type", "Image"}}, {{"type", "Button"}}})}};
    };
    // The tip starts hidden with a text of its own. The test that hands over no text compares
    // against this literal, so the two must change together.
    sh::Json tip = {
        {"name", "TipRewardPanel"},
        {"active", false},
        {"components", sh::Json::array({rect, {{"type", "Image"}}})},
        {"children",
         sh::Json::array(
             {sh::Json{{"name", "RewardText"},
                       {"components",
                        sh::Json::array({rect, {{"type", "Text"}, {"text", "恭喜获得奖励"}}})}}})}};
    return sh::Json{
        {"name", name},
        {"active", false},
        {"components", sh::Json::array({rect,
                                        {{"type", "ChestPanel"},
                                         {"chestAnim", at + "Chest"},
                                         {"openChestButton", at + "OpenButton"},
                                         {"okButton", at + "OkButton"},
                                         {"progressBar", at + "Bar"},
                                         {"TipRewardPanel", at + "TipRewardPanel"}}})},
        {"children",
         sh::Json::array(
             {sh::Json{{"name", "Chest"},
                       {"components", sh::Json::array({{{"type", "ChestAnimator"}}})}},
              button("OpenButton"), button("OkButton"),
              sh::Json{
                  {"name", "Bar"},
                  {"components", sh::Json::array({rect, {{"type", "Image"}, {"fillAmount", 0}}})}},
              tip})}};
}

// The module's scene; `settings` are written over the module component's fields.
inline sh::Json ChestScene(const sh::Json& settings = sh::Json::object()) {
    // Both paths must match the names passed to PanelObject below; Build asserts that they
    // resolve.
    sh::Json module = {{"type", "AdModuleManager"},
                       {"chestPanel_H", "ChestModule/Canvas/ChestPanel_H"},
                       {"chestPanel_V", "ChestModule/Canvas/ChestPanel_V"}};
    // Merged after the defaults, so a key in both takes the value from `settings`, and a new one
    // such as EnableAD is added.
    module.update(settings);
    sh::Json canvas = {
        {"name", "Canvas"},
        {"components", sh::Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
        {"children", sh::Json::array({PanelObject("ChestPanel_H"), PanelObject("ChestPanel_V")})}};
    return sh::Json{
        {"objects", sh::Json::array({sh::Json{{"name", "ChestModule"},
                                              {"components", sh::Json::array({module})},
                                              {"children", sh::Json::array({canvas})}}})}};
}

// Build is called by each test or derived SetUp rather than here, so that a host can be installed
// first. The members are plain pointers into the scene and are not cleared when its objects are
// destroyed.
class ChestFixture : public AdsFixture {
protected:
    // Facade first (it must exist when a panel is shown), then the module, both started.
    void Build(const sh::Json& settings = sh::Json::object()) {
        facade = LoadFacade();
        // A failed assertion leaves Build only, not the test that called it.
        ASSERT_NE(facade, nullptr);
        auto roots = AddScene(ChestScene(settings));
        ASSERT_EQ(roots.size(), 1u);
        moduleRoot = roots[0];
        module = moduleRoot->GetComponent<AdModuleManager>();
        ASSERT_NE(module, nullptr);
        panelH = module->chestPanel_H.Get();
        panelV = module->chestPanel_V.Get();
        ASSERT_NE(panelH, nullptr);
        ASSERT_NE(panelV, nullptr);
        engine.RunFrames(1);
    }

    static sh::GameObject* Child(ChestPanel* panel, const char* path) {
        return panel->gameObject()->Find(path);
    }
    // The presses come with no step between them, so the target takes them all before the bar
    // moves: at 0.025 a tap, 12 taps aim it at 0.3.
    static void Tap(ChestPanel* panel, int times) {
        sh::Button* button = panel->openChestButton.Get();
        for (int i = 0; i < times; ++i) button->Press();
    }
    // How often the chest's video was asked for, as the host saw it.
    static int ChestVideos(const std::vector<std::string>& calls) {
        int n = 0;
        // The whole recorded call is compared, method and tag, so a video asked for under another
        // tag does not count.
        for (const auto& c : calls) n += c == "ADShowReward:宝箱激励" ? 1 : 0;
        return n;
    }

    AdEmpty* facade = nullptr;
    sh::GameObject* moduleRoot = nullptr;
    AdModuleManager* module = nullptr;
    ChestPanel* panelH = nullptr;
    ChestPanel* panelV = nullptr;
};

}  // namespace ads_test
