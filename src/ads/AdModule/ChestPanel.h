// One chest panel: the player taps to fill the chest bar, the bar drains when tapping stops, a
// rewarded video is asked for at a quarter, and once full the chest opens, pays the caller's
// reward and shows a tip naming it.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>

namespace Orvane::AdModule {

// The chest's animation playback speed. A stand-in until the animation room has an animator
// the panel can drive instead; scenes name it as the panel's `chestAnim`.
class ChestAnimator : public sh::Component {
    SH_COMPONENT(ChestAnimator, sh::Component)

    float speed = 1.f;
};

class ChestPanel : public sh::Component {
    SH_COMPONENT(ChestPanel, sh::Component)

    static constexpr float kFillPerTap = 0.025f;
    static constexpr float kFollowRate = 10.f;       // per second, as a lerp factor
    static constexpr float kIdleBeforeDrain = 0.3f;  // seconds since the last tap
    static constexpr float kDrainRate = 0.01f;       // per second
    static constexpr float kVideoThreshold = 0.25f;
    static constexpr float kOpenThreshold = 0.99f;
    static constexpr float kTipDelay = 0.5f;  // scaled seconds
    static constexpr const char* kAward = "宝箱激励";

    sh::Ref<ChestAnimator> chestAnim;
    sh::Ref<sh::Button> openChestButton;
    sh::Ref<sh::Button> okButton;
    sh::Ref<sh::Image> progressBar;
    sh::Ref<sh::GameObject> TipRewardPanel;
    float fillAmountTarget = 0.f;
    float hitTimer = 0.f;
    bool chestIsOpen = false;
    bool rewardVideoPlayed = false;
    bool adTag = false;
    sh::Callback videoRewardAction;
    std::string rewardString;

    void OnEnable() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // One tap.
    void OpenChest();
    void ClosePanel();
    // Every video result, paid or not, fills the bar by itself.
    void SetFillAmountTarget();

    // The bar's fill as shown (the bar image's, when there is one).
    float fill() const;

private:
    void SetFill(float value);
    sh::Routine ShowTipRewardPanel();

    float fill_ = 0.f;
};

}  // namespace Orvane::AdModule
