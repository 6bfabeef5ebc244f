// The free-cash popup: the player watches a rewarded video and, when the host reports it was
// watched, the popup's reward is added to the stored cash.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

class FreeCash : public sh::Component {
    SH_COMPONENT(FreeCash, sh::Component)

    int32_t reward = 0;
    sh::Ref<sh::GameObject> popupGetReward;
    sh::Ref<sh::GameObject> popupRewardNotAvailble;
    sh::Ref<sh::GameObject> popupViewAddsConfirmation;
    sh::Ref<sh::Text> cash;  // shows the reward on offer

    void OnEnable() override;

    void btnViewAdd();
    void btnClosePopup();

private:
    void Rewarded();
    void VideoEnded();

    bool waiting_ = false;  // a video was asked for and its result has not come
    bool paid_ = false;
};
