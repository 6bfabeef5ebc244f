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

    void OnEnable() override;
};
