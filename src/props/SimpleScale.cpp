/*
 * Each enabling takes the component's own RectTransform as Panel and starts a ping-pong scale
 * tween towards finalSize on it.
 */
#include "props/SimpleScale.h"

SH_REFLECT(SimpleScale, "SimpleScale") {
    r.Field("Panel", &SimpleScale::Panel);
    r.Field("finalSize", &SimpleScale::finalSize);
    r.Field("time", &SimpleScale::time);
    r.Field("easeType", &SimpleScale::easeType);
}

void SimpleScale::OnEnable() {
    Panel = GetComponent<sh::RectTransform>();
    sh::TweenEngine::Of(engine())
        .Scale(Panel.Get(), finalSize, time)
        .SetEase(easeType)
        .SetLoopPingPong();
}
