// Pulses its UI element's size to `finalSize` and back, without end, from each showing.
#pragma once

#include "platform/core/Core.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

class SimpleScale : public sh::Component {
    SH_COMPONENT(SimpleScale, sh::Component)

    sh::Ref<sh::RectTransform> Panel;
    sh::Vec3 finalSize{0, 0, 0};
    float time = 0;
    sh::Ease easeType = sh::Ease::NotUsed;

    void OnEnable() override;
};
