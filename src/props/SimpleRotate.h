// Rocks its object a quarter turn about the up axis and back, without end, from each showing.
#pragma once

#include "platform/core/Core.h"
#include "platform/tween/Tween.h"

class SimpleRotate : public sh::Component {
    SH_COMPONENT(SimpleRotate, sh::Component)

    sh::Ref<sh::GameObject> Panel;
    float time = 2;
    sh::Ease easeType = sh::Ease::OutElastic;

    void OnEnable() override;
};
