/*
 * Brings up the HUD's hint button on a trigger and drives the HUD's two hint popups. The asking
 * popup leads to a reward, from the chest panel or a rewarded video, and both rewards call
 * RewardHint, which swaps the asking popup for the hint popup and fills in the text of the
 * lowest-numbered open task.
 */
#include "gameplay/ShowHint.h"

#include "ads/AdEmpty.h"
#include "ads/AdModule/AdModuleManager.h"
#include "gameplay/GameplaySupport.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "platform/locale/Language.h"

SH_REFLECT(ShowHint, "ShowHint") {
    r.Field("HintTextForEachTask", &ShowHint::HintTextForEachTask);
    r.Method("ShowHintPopup", &ShowHint::ShowHintPopup);
    r.Method("btnGetHint", &ShowHint::btnGetHint);
    r.Method("ClosePopup", &ShowHint::ClosePopup);
    r.Method("_ShowHint", &ShowHint::_ShowHint);
}

namespace {
constexpr float kChestDelay = 0.5f;

// Looked up on each call, not kept. Callers must check for null, but need not log it again.
UIController* Hud(const ShowHint& hint) {
    UIController* hud = UIController::instence.Get();
    if (!hud) sh::log::EngineError(hint.Path() + ": no HUD for the hint popups");
    return hud;
}
}  // namespace

void ShowHint::OnTriggerEnter(sh::Collider*) {
    if (UIController* hud = Hud(*this))
        gameplay::SetShown(hud->hintButton, true, *hud, "hintButton");
}

void ShowHint::ShowHintPopup() {
    if (UIController* hud = Hud(*this))
        gameplay::SetShown(hud->popupAskHint, true, *hud, "popupAskHint");
    sh::log::Info("ShowHintPopup");
    auto& chest = Orvane::AdModule::AdModuleManager::Instance();
    // The reward is registered before the panel is shown. The hint itself waits for the callback.
    chest.AddChestPanelReward(sh::Callback(this, &ShowHint::RewardHint), SH_TEXT("恭喜你获得提示"));
    chest.ShowChestPanel(kChestDelay);
}

void ShowHint::btnGetHint() {
    AdEmpty* ads = AdEmpty::Instance.Get();
    if (!ads) {
        sh::log::EngineError(Path() + ": no advert facade to ask for a rewarded video");
        return;
    }
    ads->ShowRewardPanel("", sh::Callback(this, &ShowHint::RewardHint));
}

void ShowHint::ClosePopup() {
    if (UIController* hud = Hud(*this)) {
        gameplay::SetShown(hud->popupAskHint, false, *hud, "popupAskHint");
        gameplay::SetShown(hud->popupHint, false, *hud, "popupHint");
    }
}

void ShowHint::_ShowHint() {
    UIController* hud = Hud(*this);
    if (!hud) return;
    gameplay::SetShown(hud->popupAskHint, false, *hud, "popupAskHint");
    gameplay::SetShown(hud->popupHint, true, *hud, "popupHint");
    TaskManager* registry = TaskManager::instance.Get();
    // A missing registry gives the same -1 as a finished list, so both leave at the return below,
    // with the hint popup already shown.
    const int next = registry ? registry->FindNextTaskIndex() : -1;
    if (!registry) sh::log::EngineError(Path() + ": no task registry to ask for the next task");
    if (next < 0) return;  // every task is done: the label keeps what it showed
    sh::Text* label = hud->HintText.Get();
    if (!label) {
        sh::log::EngineWarning(hud->Path() + ": 'HintText' is not set");
    } else if (size_t(next) >= HintTextForEachTask.size()) {
        sh::log::EngineWarning(Path() + ": no hint text for task " + std::to_string(next));
    } else {
        label->text = HintTextForEachTask[size_t(next)];
    }
}

void ShowHint::RewardHint() {
    _ShowHint();
    sh::log::Info("显示提示");
}
