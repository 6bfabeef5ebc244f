// A scroll view: a viewport that shows a window onto a taller content. RectMask clips what its
// object's children draw, and what the pointer can hit among them, to its rect; ScrollRect moves
// its content up and down inside its own rect by drag, mouse wheel and the arrow keys, and shows
// where it is on a scrollbar.
#pragma once

#include "platform/ui/Ui.h"

namespace sh {

class RectMask : public Component {
    SH_COMPONENT(RectMask, Component)
};

// The rects of the enabled masks above `object` (itself excluded), intersected: what of it may
// show and take the pointer. Nothing when there is no mask: `clipped` stays false.
struct MaskClip {
    bool clipped = false;
    Vec4 rect{0, 0, 0, 0};  // canvas pixels, y up
};
MaskClip ClipOf(const GameObject* object);
// The intersection of two rects (x, y, width, height); empty ones have no width or height.
Vec4 Intersect(Vec4 a, Vec4 b);

class ScrollRect : public Component, public IPointerDownHandler {
    SH_COMPONENT(ScrollRect, Component)

    // Anchored to the viewport's top edge; its height is what it holds.
    Ref<RectTransform> content;
    Ref<Scrollbar> verticalScrollbar;
    // The scrollbar's handle, laid out along its track (it may be left unset).
    Ref<RectTransform> handle;
    float scrollSensitivity = 60;  // canvas pixels per notch of the wheel
    float keyStep = 80;            // canvas pixels per press of an arrow key

    // Pixels scrolled from the top, and the most there is to scroll (0 when it all fits).
    float offset() const { return offset_; }
    float MaxOffset() const;
    void SetOffset(float pixels);
    // Brings the content's rect `r` (canvas pixels) fully into view, moving as little as it can.
    void ScrollIntoView(Vec4 r);

    void OnEnable() override;
    // Unscaled: a list opened over a paused game still scrolls.
    void Update() override;
    void OnPointerDown(const PointerEventData& e) override;

private:
    void Apply();

    float offset_ = 0;
    float top_ = 0;  // the content's anchored y at offset 0, taken when first enabled
    bool placed_ = false;
    bool dragging_ = false;
    float dragPointer_ = 0, dragOffset_ = 0;
};

}  // namespace sh
