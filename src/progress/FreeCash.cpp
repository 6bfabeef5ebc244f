/*
 * Runs the popup from question to payout. OnEnable puts it back to the confirmation, and
 * btnViewAdd starts a request and hands the advert facade two callbacks. Rewarded pays and sets
 * paid_; VideoEnded closes the request and reads paid_ to decide whether the "not available" panel
 * is due. The reward therefore has to be reported before the end of the video.
 */
#include "progress/FreeCash.h"

#include "ads/AdEmpty.h"
#include "progress/PrefsManager.h"

#include <string>

SH_REFLECT(FreeCash, "FreeCash") {
    r.Field("reward", &FreeCash::reward);
    r.Field("popupGetReward", &FreeCash::popupGetReward);
    r.Field("popupRewardNotAvailble", &FreeCash::popupRewardNotAvailble);
    r.Field("popupViewAddsConfirmation", &FreeCash::popupViewAddsConfirmation);
    r.Field("cash", &FreeCash::cash);
    r.Method("btnViewAdd", &FreeCash::btnViewAdd);
    r.Method("btnClosePopup", &FreeCash::btnClosePopup);
}

namespace {

void Show(const sh::Ref<sh::GameObject>& object, bool on) {
    if (sh::GameObject* o = object.Get()) o->SetActive(on);
}

}  // namespace

void FreeCash::OnEnable() {
    Show(popupViewAddsConfirmation, true);
    Show(popupRewardNotAvailble, false);
    Show(popupGetReward, false);
    if (sh::Text* label = cash.Get()) label->text = "+" + std::to_string(reward);
}

void FreeCash::btnViewAdd() {
    Show(popupViewAddsConfirmation, false);
    AdEmpty* ads = AdEmpty::Instance.Get();
    if (!ads) {
        sh::log::EngineError(Path() + ": no advert facade to show a rewarded video; no cash paid");
        Show(popupRewardNotAvailble, true);
        return;
    }
    // Both flags are set before the facade is called, so a callback that fires during
    // ShowRewardPanel already finds the new request's state.
    waiting_ = true;
    paid_ = false;
    // Once per popup: a listener left from an earlier request must not run twice.
    ads->RewardVideoEndCallback.Remove(this, &FreeCash::VideoEnded);
    ads->RewardVideoEndCallback.Add(this, &FreeCash::VideoEnded);
    ads->ShowRewardPanel("", sh::Callback(this, &FreeCash::Rewarded));
}

void FreeCash::Rewarded() {
    paid_ = true;
    // Saved at once: a paid video must not be lost to a crash before the next pause.
    PrefsManager::setTotalCash(engine(), reward);
    Show(popupGetReward, true);
}

void FreeCash::VideoEnded() {
    // An end event with no request open, or a second one for the same request, changes nothing on
    // screen.
    if (!waiting_) return;
    waiting_ = false;
    if (!paid_) Show(popupRewardNotAvailble, true);
}

void FreeCash::btnClosePopup() {
    gameObject()->SetActive(false);
}
