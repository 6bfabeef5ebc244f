/*
 * Scrolls a tall content inside a viewport and works out which rect masks cut an object off. Drag,
 * wheel, arrow keys and ScrollIntoView all end in SetOffset, which stores the wish and leaves
 * Apply to clamp it, move the content and update the scrollbar. Update runs Apply once more each
 * frame. The content moves only after OnEnable has recorded its resting position.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace sh {

SH_REFLECT(RectMask, "RectMask") {}

SH_REFLECT(ScrollRect, "ScrollRect") {
    r.Field("content", &ScrollRect::content);
    r.Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
    r.Field("handle", &ScrollRect::handle);
    r.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    r.Field("keyStep", &ScrollRect::keyStep);
    r.Method("SetOffset", &ScrollRect::SetOffset);
}

Vec4 Intersect(Vec4 a, Vec4 b) {
    // Rects that don't meet get a negative extent, cut to 0: x 0..10 against 20..30 gives x0 = 20,
    // x1 = 10, width 0.
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

MaskClip ClipOf(const GameObject* object) {
    MaskClip clip;
    for (const GameObject* p = object ? object->parent() : nullptr; p; p = p->parent()) {
        const RectMask* mask = p->GetComponent<RectMask>();
        const RectTransform* rt = p->GetComponent<RectTransform>();
        if (!mask || !mask->enabled() || !rt) continue;
        // The first mask sets the rect; intersecting it with the all-zero default would clip
        // everything away.
        clip.rect = clip.clipped ? Intersect(clip.rect, rt->ScreenRect()) : rt->ScreenRect();
        clip.clipped = true;
    }
    return clip;
}

float ScrollRect::MaxOffset() const {
    const RectTransform* view = gameObject()->GetComponent<RectTransform>();
    const RectTransform* c = content.Get();
    if (!view || !c) return 0;
    return std::max(0.f, c->ScreenRect().w - view->ScreenRect().w);
}

void ScrollRect::SetOffset(float pixels) {
    // NaN would pass through std::clamp in Apply and end up in the content's position.
    offset_ = std::isfinite(pixels) ? pixels : 0.f;
    Apply();
}

void ScrollRect::ScrollIntoView(Vec4 r) {
    const RectTransform* view = gameObject()->GetComponent<RectTransform>();
    if (!view) return;
    const Vec4 v = view->ScreenRect();
    // With y up, r.y is the bottom edge and a larger offset raises the content. A row at y -40
    // below a view starting at 0 adds 40. If both edges stick out, the top wins.
    if (r.y + r.w > v.y + v.w)
        SetOffset(offset_ - (r.y + r.w - (v.y + v.w)));
    else if (r.y < v.y)
        SetOffset(offset_ + (v.y - r.y));
}

void ScrollRect::OnEnable() {
    RectTransform* c = content.Get();
    if (!c) {
        log::EngineError(Path() + ": ScrollRect has no content to scroll");
        return;
    }
    // Taken once only: on a later showing the content may still stand scrolled, and that would
    // become the new top.
    if (!placed_) {
        top_ = c->anchoredPosition.y;
        placed_ = true;
    }
    // Each showing starts at the top.
    dragging_ = false;
    SetOffset(0);
}

void ScrollRect::OnPointerDown(const PointerEventData& e) {
    dragging_ = true;
    dragPointer_ = e.position.y;
    dragOffset_ = offset_;
}

void ScrollRect::Update() {
    const Input& in = engine().input();
    const RectTransform* view = gameObject()->GetComponent<RectTransform>();
    // Measured from where the press began, so a drag past the end must come back that far before
    // the content moves again.
    if (dragging_) {
        // The content follows the finger: a drag upwards shows what is below.
        if (in.GetPointer())
            SetOffset(dragOffset_ + (in.pointer().y - dragPointer_));
        else
            dragging_ = false;
    }
    if (in.scroll() != 0 && view && view->Contains(in.pointer()))
        SetOffset(offset_ - in.scroll() * scrollSensitivity);
    if (in.GetKeyDown(KeyCode::DownArrow)) SetOffset(offset_ + keyStep);
    if (in.GetKeyDown(KeyCode::UpArrow)) SetOffset(offset_ - keyStep);
    // The content may have grown or shrunk since (rows added, texts changed).
    Apply();
}

void ScrollRect::Apply() {
    const float most = MaxOffset();
    // Content shrinking from 900 to 400 in a 300 view cuts an offset of 500 to 100.
    offset_ = std::clamp(offset_, 0.f, most);
    if (RectTransform* c = content.Get(); c && placed_) c->anchoredPosition.y = top_ + offset_;
    const RectTransform* view = gameObject()->GetComponent<RectTransform>();
    const RectTransform* c = content.Get();
    const float shown = view && c && c->ScreenRect().w > 0
                            ? std::min(1.f, view->ScreenRect().w / c->ScreenRect().w)
                            : 1.f;
    // 1 at the top, 0 at the bottom, as the scrollbar reads from top to bottom.
    const float value = most > 0 ? 1.f - offset_ / most : 1.f;
    if (Scrollbar* bar = verticalScrollbar.Get()) {
        bar->size = shown;
        // An unchanged value raises no event, so running this each frame is quiet.
        bar->SetValue(value);
        // Nothing to scroll: no bar.
        bar->gameObject()->SetActive(most > 0);
    }
    if (RectTransform* h = handle.Get()) {
        // A quarter shown spans 0.75..1 at the top and 0..0.25 at the bottom.
        const float low = (1.f - shown) * value;
        h->anchorMin = Vec2(h->anchorMin.x, low);
        h->anchorMax = Vec2(h->anchorMax.x, low + shown);
    }
}

}  // namespace sh
