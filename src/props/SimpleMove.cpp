/*
 * Awake records where the element stands, each enabling starts a delayed tween towards
 * finalPosition, and each disabling restores the recorded place.
 */
#include "props/SimpleMove.h"

SH_REFLECT(SimpleMove, "SimpleMove") {
    r.Field("Panel", &SimpleMove::Panel);
    r.Field("finalPosition", &SimpleMove::finalPosition);
    r.Field("time", &SimpleMove::time);
    r.Field("easeType", &SimpleMove::easeType);
}

void SimpleMove::Awake() {
    Panel = GetComponent<sh::RectTransform>();
    startPosition = transform()->position();
    if (sh::RectTransform* rect = Panel.Get()) startAnchored_ = rect->anchoredPosition;
}

// The time field serves as both delay and duration: at 2, the slide starts after 2 seconds and
// ends at 4.
void SimpleMove::OnEnable() {
    // Panels slide in on the wall clock: the menus that use them open with time stopped.
    sh::TweenEngine::Of(engine())
        .Move(Panel.Get(), finalPosition, time)
        .SetEase(easeType)
        .SetDelay(time)
        .SetIgnoreTimeScale();
}

void SimpleMove::OnDisable() {
    transform()->SetPosition(startPosition);
    if (sh::RectTransform* rect = Panel.Get()) rect->anchoredPosition = startAnchored_;
}
