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

void SimpleMove::OnEnable() {
    sh::TweenEngine::Of(engine())
        .Move(Panel.Get(), finalPosition, time)
        .SetEase(easeType)
        .SetDelay(time);
}

void SimpleMove::OnDisable() {
    transform()->SetPosition(startPosition);
    if (sh::RectTransform* rect = Panel.Get()) rect->anchoredPosition = startAnchored_;
}
