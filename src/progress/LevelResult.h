// The popup that ends a level: complete or failed and why, the stars kept, the time taken and
// the cash earned, with retry, next level and menu. It freezes the world behind it.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"
#include "progress/LevelsController.h"

#include <string>
#include <vector>

class LevelResult : public sh::Component {
    SH_COMPONENT(LevelResult, sh::Component)

    sh::Ref<sh::Text> title;
    sh::Ref<sh::Text> reason;
    std::vector<sh::Ref<sh::GameObject>> stars;  // lit in order
    sh::Ref<sh::Text> timeText;
    sh::Ref<sh::Text> rewardText;
    sh::Ref<sh::GameObject> nextButton;

    void Show(LevelEnd end, int starsKept, int seconds, int reward, bool hasNext);

    void OnClickRetry();
    void OnClickNext();
    void OnClickMenu();

    // "1:05"
    static std::string Clock(int seconds);
    // The popup's line for how the level ended, in Chinese and English.
    static std::string ReasonText(LevelEnd end);
};
