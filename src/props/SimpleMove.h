// Slides its UI element to `finalPosition` each time it is shown, after waiting as long as the
// slide takes; hiding it puts the element back where it began. It also drives the tweens.
#pragma once

#include "platform/core/Core.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"

class SimpleMove : public sh::TweenDriver {
    SH_COMPONENT(SimpleMove, sh::TweenDriver)

    sh::Ref<sh::RectTransform> Panel;
    sh::Vec3 finalPosition{0, 0, 0};
    float time = 0;
    sh::Ease easeType = sh::Ease::NotUsed;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    sh::Vec3 startPosition{0, 0, 0};
    // On screen a UI element stands at its anchored position, so that is put back too.
    sh::Vec2 startAnchored_{0, 0};
};
