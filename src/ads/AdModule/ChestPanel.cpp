/*
 * Turns taps into a bar that follows a target, and the bar's level into a video request and the
 * chest's opening. OpenChest and SetFillAmountTarget only move fillAmountTarget; FixedUpdate eases
 * the bar toward it, drains it when taps stop and tests both thresholds against the fill. OnEnable
 * clears that state for a new round but leaves the reward and its text, so they can be set before
 * the panel is shown. Opening runs the reward, then a coroutine brings up the tip, and ClosePanel
 * ends the showing.
 */
#include "ads/AdModule/ChestPanel.h"

#include "ads/AdEmpty.h"
#include "ads/AdModule/AdModuleManager.h"

#include <algorithm>

SH_REFLECT(Orvane::AdModule::ChestAnimator, "ChestAnimator") {
    r.Field("speed", &Orvane::AdModule::ChestAnimator::speed);
}

SH_REFLECT(Orvane::AdModule::ChestPanel, "ChestPanel") {
    using P = Orvane::AdModule::ChestPanel;
    r.Field("chestAnim", &P::chestAnim);
    r.Field("openChestButton", &P::openChestButton);
    r.Field("okButton", &P::okButton);
    r.Field("progressBar", &P::progressBar);
    r.Field("TipRewardPanel", &P::TipRewardPanel);
    r.Field("fillAmountTarget", &P::fillAmountTarget);
    r.Field("hitTimer", &P::hitTimer);
    r.Field("chestIsOpen", &P::chestIsOpen);
    r.Field("rewardVideoPlayed", &P::rewardVideoPlayed);
    r.Field("adTag", &P::adTag);
    r.Field("rewardString", &P::rewardString);

    r.Method("OpenChest", &P::OpenChest);
    r.Method("ClosePanel", &P::ClosePanel);
    r.Method("SetFillAmountTarget", &P::SetFillAmountTarget);
}

namespace Orvane::AdModule {

namespace {

// Each bound belongs to the faster step: a fill of exactly 0.25 already plays at 1.5.
float AnimationSpeedFor(float fill) {
    if (fill < 0.25f) return 1.f;
    if (fill < 0.5f) return 1.5f;
    if (fill < 0.75f) return 2.f;
    return 2.5f;
}

}  // namespace

float ChestPanel::fill() const {
    const sh::Image* bar = progressBar.Get();
    return bar ? bar->fillAmount : fill_;
}

void ChestPanel::SetFill(float value) {
    // Kept beside the image so that a panel without a progress bar still fills and opens.
    fill_ = value;
    if (sh::Image* bar = progressBar.Get()) bar->SetFillAmount(value);
}

void ChestPanel::OnEnable() {
    // Listeners set in the scene are replaced, so a panel shown again never taps twice.
    if (sh::Button* button = openChestButton.Get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, &ChestPanel::OpenChest);
    }
    if (sh::Button* button = okButton.Get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, &ChestPanel::ClosePanel);
    }
    SetFill(0);
    chestIsOpen = false;
    rewardVideoPlayed = false;
    fillAmountTarget = 0;
    hitTimer = 0;
    if (AdModuleManager::InSceneEditor(engine())) {
        adTag = AdModuleManager::Instance().debugAdTag;
    } else if (const AdEmpty* facade = AdEmpty::Instance.Get()) {
        adTag = facade->AdTag;
    } else {
        adTag = false;
        sh::log::EngineWarning("ChestPanel: no advert facade when " + Path() +
                               " was shown; it asks for no video");
    }
}

void ChestPanel::OnDestroy() {
    // A panel that leaves with its scene must not hear about later videos.
    if (AdEmpty* facade = AdEmpty::Instance.Get())
        facade->RewardVideoEndCallback.Remove(this, &ChestPanel::SetFillAmountTarget);
}

void ChestPanel::OpenChest() {
    hitTimer = 0;
    // Each tap adds 0.025, so 40 taps without draining bring the target from 0 to 1; the cap keeps
    // further taps from going past full.
    fillAmountTarget = std::min(1.f, fillAmountTarget + kFillPerTap);
}

void ChestPanel::SetFillAmountTarget() {
    fillAmountTarget = 1;
}

void ChestPanel::FixedUpdate() {
    const float dt = sh::Time::deltaTime(engine());

    // At a step of 0.02 s the factor is 0.2, so a bar at 0.1 with target 0.6 moves to 0.2. The cap
    // stops a step longer than 0.1 s from overshooting the target.
    const float factor = std::min(1.f, dt * kFollowRate);
    const float current = fill();
    SetFill(current + (fillAmountTarget - current) * factor);
    const float shown = fill();

    if (ChestAnimator* anim = chestAnim.Get()) anim->speed = AnimationSpeedFor(shown);

    hitTimer += dt;
    // Draining waits for 0.3 s without a tap, then takes 0.01 per second, so one tap's gain lasts
    // 2.5 s. An open chest no longer drains.
    if (hitTimer > kIdleBeforeDrain && !chestIsOpen) {
        fillAmountTarget = std::max(0.f, fillAmountTarget - dt * kDrainRate);
    }

    if (shown >= kVideoThreshold && !rewardVideoPlayed && adTag) {
        if (AdEmpty* facade = AdEmpty::Instance.Get()) {
            // Registered exactly once, however often the panel is shown.
            facade->RewardVideoEndCallback.Remove(this, &ChestPanel::SetFillAmountTarget);
            facade->RewardVideoEndCallback.Add(this, &ChestPanel::SetFillAmountTarget);
            const AdModuleManager& module = AdModuleManager::Instance();
            // The Windows editor asks whatever EnableAD says. With no module published, the bare
            // one reports EnableAD false, so a phone host is not asked.
            if ((AdModuleManager::OnPhoneHost(engine()) && module.EnableAD) ||
                AdModuleManager::InWindowsEditor(engine())) {
                facade->ADShowReward(kAward);
                rewardVideoPlayed = true;
            } else {
                // Adverts off: the player taps the bar full instead.
                sh::log::Info(std::string("未启用广告 EnableAD:") +
                              (module.EnableAD ? "True" : "False"));
            }
        }
    }

    if (shown >= kOpenThreshold && !chestIsOpen) {
        // The fill stays above the threshold on later steps, so this flag is what limits the
        // reward to one per showing. The threshold is 0.99 because easing only creeps up on 1.
        chestIsOpen = true;
        // A copy runs: the reward may hand the panel a new one.
        if (const sh::Callback reward = videoRewardAction) reward();
        StartCoroutine(ShowTipRewardPanel());
    }
}

sh::Routine ChestPanel::ShowTipRewardPanel() {
    co_await sh::WaitForSeconds(kTipDelay);
    sh::GameObject* tip = TipRewardPanel.Get();
    if (!tip) co_return;
    tip->SetActive(true);
    if (!rewardString.empty()) {
        sh::GameObject* label = tip->Find("RewardText");
        if (sh::Text* text = label ? label->GetComponent<sh::Text>() : nullptr) {
            text->text = rewardString;
        } else {
            sh::log::EngineError("ChestPanel: " + tip->Path() + " has no RewardText label");
        }
    }
}

void ChestPanel::ClosePanel() {
    // The tip is switched off separately so that it is not already up when the panel is next
    // shown.
    if (sh::GameObject* tip = TipRewardPanel.Get()) tip->SetActive(false);
    gameObject()->SetActive(false);
}

}  // namespace Orvane::AdModule
