// Pops a popup's window in each time it is shown: it grows from a little smaller than its own
// size with a slight overshoot. Hidden half-way, it is put back at its own size, so the next
// showing starts afresh rather than from wherever the last one stopped.
#pragma once

#include "platform/core/Core.h"
#include "platform/tween/Tween.h"

class PopIn : public sh::Component {
    SH_COMPONENT(PopIn, sh::Component)

    sh::Vec3 fromScale{0.85f, 0.85f, 1};
    float time = 0.25f;
    sh::Ease easeType = sh::Ease::OutBack;
    // Prompts also open over a paused game.
    bool ignoreTimeScale = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    sh::Vec3 ownScale_{1, 1, 1};
    sh::TweenId tween_ = 0;
};
