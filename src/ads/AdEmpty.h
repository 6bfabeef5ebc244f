// The game's single advert facade: kept alive from the first scene on, it applies the per-store
// rules on top of the host calls, owns the reward and loop dialogs, pauses the game while a
// video the player accepted plays, and takes the host's video result.
#pragma once

#include "platform/core/Core.h"

#include <optional>
#include <string>

namespace sh {
class Text;
}

class AdEmpty : public sh::Component {
    SH_COMPONENT(AdEmpty, sh::Component)

    // The store build the host reports; anything unrecognised plays by the VIVO rules.
    enum class platformName { VIVO = 0, MI = 1, OPPO = 2 };

    // True from start on; the chest panel asks for its video only while it is set.
    bool AdTag = false;
    static sh::Ref<AdEmpty> Instance;
    // Detected once per run by the published facade.
    static platformName platform;
    sh::Ref<sh::GameObject> loopDialog;
    sh::Ref<sh::GameObject> rewardDialog;
    sh::Ref<sh::GameObject> canvas;
    // The reward paid by the next successful video, whichever request that video answers.
    sh::Callback onReward;
    // Run after every video result, paid or not.
    sh::Action RewardVideoEndCallback;

    void Awake() override;
    void Start() override;

    // Adverts, with the store rules.
    void ADShowKaiPing();
    void ADShowBanner();
    void ADShowReward(const std::string& award);
    void ADShowNative();
    void ADShowNative(bool apply);
    void ADShowNative_IntervalTime();
    void ADShowNative_IntervalNumber();
    void ADShowChaPing();
    void ADShowQuit();
    void ADShowMoreExciting();
    void ADShowMobileType();
    void YinSiZhengCe();

    // Straight to the host, no store rule.
    static void ADShowKaiPing_Static(sh::Engine& engine);
    static void ADShowBanner_Static(sh::Engine& engine);
    static void ADShowNative_Static(sh::Engine& engine);
    static void ADShowNative_IntervalTime_Static(sh::Engine& engine);
    static void ADShowNative_IntervalNumber_Static(sh::Engine& engine);
    static void ADShowChaPing_Static(sh::Engine& engine);
    static void ADShowQuit_Static(sh::Engine& engine);
    static void ADShowMoreExciting_Static(sh::Engine& engine);
    static void ADShowMobileType_Static(sh::Engine& engine);
    static void YinSiZhengCe_Static(sh::Engine& engine);

    // Reward dialog. An empty text asks for the video at once, without a dialog or a pause.
    void ShowRewardPanel(const std::string& dialog, sh::Callback action);
    // Shows the dialog and asks for a video at once; that video pays nothing.
    void ShowRewardPanel(const std::string& dialog);
    void Btn_Yes();
    void Btn_No();

    // Loop dialog.
    void Btn_YesLoop();
    void Btn_NoLoop();

    // The dialogs, found under the published facade and wired on first use; null when missing.
    sh::GameObject* LoopDialog();
    sh::GameObject* RewardDialog();
    sh::Text* DialogText();
    sh::GameObject* m_Canvas();
    platformName CurrentPlatform() const { return platform; }

    void SetAdTagToTrue();
    void Init();
    // Shows a loading panel for two real seconds, paused game or not.
    void Input(sh::GameObject* LoadingPanle);

    // The player's answer to the privacy consent, kept in the store under kConsentKey (1 agreed,
    // 0 declined): nullopt until they answered. Declining asks the host for adverts chosen
    // without a profile of the player.
    static constexpr const char* kConsentKey = "PrivacyConsent";
    static std::optional<bool> StoredConsent(sh::Engine& engine);
    // Stores the answer and tells the host. The first answer ever also brings the splash advert
    // that the start held back while nobody had agreed to anything.
    static void RecordConsent(sh::Engine& engine, bool agreed);
    static void SetNonPersonalizedAds(sh::Engine& engine, bool nonPersonalized);

    // The banner belongs to the menus and stays off in play: the first BannerOn of a run asks
    // for it, later ones show it again after a BannerOff.
    void BannerOn();
    void BannerOff();

    // Host handlers bound to controls.
    void Btn_DisableShowBanner();
    void Btn_EnableShowBanner();
    void Btn_CloseNativeAd();

    // The host's answer to the last video request: "Reward" pays, anything else does not.
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);

private:
    // Reached by name only (a host message or a binding).
    void ShowLoopDialog();

    // Dialog operations act on the published facade whichever facade they were called on.
    AdEmpty& Published();
    void DetectStore();
    sh::GameObject* FindDialog(sh::Ref<sh::GameObject>& cache, const char* path,
                               void (AdEmpty::*onNo)(), void (AdEmpty::*onYes)());
    sh::Routine ShowLoadingPanel(sh::Ref<sh::GameObject> panel);

    bool duplicate_ = false;
    bool bannerAsked_ = false;
    bool bannerUp_ = false;
};
