// Fades its UI element in (or out) each time it is shown.
#pragma once

#include "platform/core/Core.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

class SimpleFade : public sh::Component {
    SH_COMPONENT(SimpleFade, sh::Component)

    sh::Ref<sh::RectTransform> Panel;
    float alphaSizeFrom = 0;
    float alphaSizeTo = 1;
    float time = 2;
    sh::Ease easeType = sh::Ease::NotUsed;
    // A prompt that can open over a paused game must still fade in.
    bool ignoreTimeScale = false;

    void OnEnable() override;
};
