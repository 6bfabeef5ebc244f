/*
 * Each enabling starts an alpha tween on the component's own RectTransform, from alphaSizeFrom to
 * alphaSizeTo, with no delay.
 */
#include "props/SimpleFade.h"

SH_REFLECT(SimpleFade, "SimpleFade") {
    r.Field("Panel", &SimpleFade::Panel);
    r.Field("alphaSizeFrom", &SimpleFade::alphaSizeFrom);
    r.Field("alphaSizeTo", &SimpleFade::alphaSizeTo);
    r.Field("time", &SimpleFade::time);
    r.Field("easeType", &SimpleFade::easeType);
    r.Field("ignoreTimeScale", &SimpleFade::ignoreTimeScale);
}

void SimpleFade::OnEnable() {
    // Replaces whatever Panel was set in the scene.
    Panel = GetComponent<sh::RectTransform>();
    sh::TweenEngine::Of(engine())
        .Alpha(Panel.Get(), alphaSizeTo, time)
        .SetFrom(alphaSizeFrom)
        .SetDelay(0)
        .SetEase(easeType)
        .SetIgnoreTimeScale(ignoreTimeScale);
}
