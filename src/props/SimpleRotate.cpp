/*
 * Each enabling points Panel at the component's own object and starts a ping-pong turn of 90
 * degrees about (0, 1, 0).
 */
#include "props/SimpleRotate.h"

SH_REFLECT(SimpleRotate, "SimpleRotate") {
    r.Field("Panel", &SimpleRotate::Panel);
    r.Field("time", &SimpleRotate::time);
    r.Field("easeType", &SimpleRotate::easeType);
}

namespace {
constexpr float kSwingDegrees = 90;
}

void SimpleRotate::OnEnable() {
    Panel = gameObject();
    sh::TweenEngine::Of(engine())
        .RotateAround(Panel.Get(), sh::Vec3(0, 1, 0), kSwingDegrees, time)
        .SetEase(easeType)
        .SetLoopPingPong();
}
