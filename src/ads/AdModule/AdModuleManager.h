// The chest-reward module: decides whether the chest panel may be shown (the host's advert
// switch, a show-once flag in the saved store, a cool-down), picks the panel that fits the
// screen's orientation, shows and hides it, and hands the caller's reward to that panel.
#pragma once

#include "platform/app/App.h"
#include "platform/core/Core.h"

#include <string>

namespace Orvane::AdModule {

class ChestPanel;

class AdModuleManager : public sh::Component {
    SH_COMPONENT(AdModuleManager, sh::Component)

    // The saved flag of the show-once rule.
    static constexpr const char* kShownKey = "HasBeenShowChestPanel";
    static constexpr float kGameStartDelay = 3.f;

    // The published module. With none alive it hands out a bare module (initial values, no
    // panels, no scene object) that is never published, so a module made later still is.
    static AdModuleManager& Instance();

    bool showChestOnGameStart = false;
    bool showChestOnlyOnce = false;
    bool showChestHaveCD = false;
    float showChestCD = 300.f;
    bool activeByEnableAD = false;
    bool EnableAD = false;
    sh::Ref<ChestPanel> chestPanel_H;
    sh::Ref<ChestPanel> chestPanel_V;
    sh::Ref<ChestPanel> currentChestPanel;
    bool debugAdTag = false;
    sh::ScreenOrientation debugScreenOrientation = sh::ScreenOrientation::Unknown;
    float chestCDTimer = 0.f;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // Shows now if the gates allow.
    void ShowChestPanel();
    // Tests the gates now and, if they allow, shows after `delayTime` scaled seconds.
    void ShowChestPanel(float delayTime);
    // Hides after the number of scaled seconds written in `para`; at once when it is none or
    // not a number (logged as an exception).
    void HideChestPanel();
    void HideChestPanel(const std::string& para);
    // "true" in any mix of capitals switches adverts on; anything else switches them off.
    void SetEnableAD(const std::string& value);
    // The reward and tip text of the panel for the current orientation; an empty text leaves
    // the tip panel's own text.
    void AddChestPanelReward(sh::Callback action, std::string rewardText = {});
    // The orientation the module goes by: the debug value inside the scene editor.
    sh::ScreenOrientation ScreenOrientation() const;

    // Where the game runs, as the module and its panels see it.
    static bool InSceneEditor(sh::Engine& engine);
    static bool InWindowsEditor(sh::Engine& engine);
    // A phone host that can play videos. The desktop stand-in plays the part of the phone's
    // host, so a desktop build with a real (not none) bridge installed counts as a phone.
    static bool OnPhoneHost(sh::Engine& engine);

private:
    bool GatesOpen() const;
    void Show();
    void SelectPanelByOrientation();
    void HideNow();
    sh::Routine ShowAfter(float seconds);
    sh::Routine HideAfter(float seconds);
    void ResetToInitialValues();

    static sh::Ref<AdModuleManager> instance;
    bool duplicate_ = false;
};

}  // namespace Orvane::AdModule
