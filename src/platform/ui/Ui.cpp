#include "platform/ui/Ui.h"

#include <algorithm>

namespace sh {

SH_ENUM(TextAlignment, {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                        {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
SH_ENUM(FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
SH_ENUM(ImageType, {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});

SH_REFLECT(RectTransform, "RectTransform") {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}
SH_REFLECT(Canvas, "Canvas") {
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("referenceResolution", &Canvas::referenceResolution);
}
SH_REFLECT(Graphic, "Graphic") {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}
SH_REFLECT(Text, "Text") {
    r.Field("text", &Text::text);
    r.Field("fontSize", &Text::fontSize);
    r.Field("alignment", &Text::alignment);
}
SH_REFLECT(Image, "Image") {
    r.Field("sprite", &Image::sprite);
    r.Field("type", &Image::type);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillAmount", &Image::fillAmount);
}
SH_REFLECT(Selectable, "Selectable") { r.Field("interactable", &Selectable::interactable); }
SH_REFLECT(Button, "Button") {
    r.Field("onClick", &Button::onClick);
    r.Method("Press", &Button::Press);
}
SH_REFLECT(Slider, "Slider") {
    r.Field("minValue", &Slider::minValue);
    r.Field("maxValue", &Slider::maxValue);
    r.Field("value", &Slider::value);
    r.Field("wholeNumbers", &Slider::wholeNumbers);
    r.Field("onValueChanged", &Slider::onValueChanged);
    r.Method("SetValue", &Slider::SetValue);
}
SH_REFLECT(Scrollbar, "Scrollbar") {
    r.Field("value", &Scrollbar::value);
    r.Field("size", &Scrollbar::size);
    r.Field("onValueChanged", &Scrollbar::onValueChanged);
    r.Method("SetValue", &Scrollbar::SetValue);
}
SH_REFLECT(CanvasGroup, "CanvasGroup") {
    r.Field("alpha", &CanvasGroup::alpha);
    r.Field("interactable", &CanvasGroup::interactable);
    r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

Vec4 RectTransform::ScreenRect() const {
    Vec4 parentRect(0, 0, 1280, 720);
    GameObject* p = gameObject()->parent();
    RectTransform* pr = p ? p->GetComponent<RectTransform>() : nullptr;
    if (pr && !gameObject()->GetComponent<Canvas>()) {
        parentRect = pr->ScreenRect();
    } else if (Canvas* c = gameObject()->GetComponent<Canvas>()) {
        return Vec4(0, 0, c->referenceResolution.x, c->referenceResolution.y);
    }
    const Vec2 pMin(parentRect.x, parentRect.y);
    const Vec2 pSize(parentRect.z, parentRect.w);
    const Vec2 aMin = pMin + pSize * anchorMin;
    const Vec2 aMax = pMin + pSize * anchorMax;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 anchorRef = aMin + (aMax - aMin) * pivot;
    const Vec2 pivotPos = anchorRef + anchoredPosition;
    const Vec2 lowerLeft = pivotPos - size * pivot;
    return Vec4(lowerLeft.x, lowerLeft.y, size.x, size.y);
}

bool RectTransform::Contains(Vec2 p) const {
    const Vec4 r = ScreenRect();
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w;
}

void Image::SetFillAmount(float v) { fillAmount = std::clamp(v, 0.f, 1.f); }

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (GameObject* o = gameObject(); o; o = o->parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->isActiveAndEnabled() && !g->interactable) return false;
    return true;
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Slider::SetValue(float v) {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.f : (value - minValue) / (maxValue - minValue);
}

void Scrollbar::SetValue(float v) {
    v = std::clamp(v, 0.f, 1.f);
    if (v == value) return;
    value = v;
    onValueChanged.Invoke();
}

}  // namespace sh
