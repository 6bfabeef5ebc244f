#include "menus/PopIn.h"

SH_REFLECT(PopIn, "PopIn") {
    r.Field("fromScale", &PopIn::fromScale);
    r.Field("time", &PopIn::time);
    r.Field("easeType", &PopIn::easeType);
    r.Field("ignoreTimeScale", &PopIn::ignoreTimeScale);
}

void PopIn::Awake() {
    ownScale_ = transform()->localScale;
}

void PopIn::OnEnable() {
    // Shown at the small size at once, so the first frame does not flash the full window.
    transform()->localScale = fromScale;
    tween_ = sh::TweenEngine::Of(engine())
                 .Scale(transform(), ownScale_, time)
                 .SetFrom(fromScale)
                 .SetEase(easeType)
                 .SetIgnoreTimeScale(ignoreTimeScale)
                 .id();
}

void PopIn::OnDisable() {
    sh::TweenEngine::Of(engine()).Cancel(tween_);
    transform()->localScale = ownScale_;
}
