// Where the touch controls' buttons sit: worked out from the screen's size and density alone,
// so the sizes can be checked without a window.
#pragma once

#include "platform/core/Core.h"

namespace sh {

// A rect in drawable pixels, y up, as the UI renderer draws.
struct TouchRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool Overlaps(const TouchRect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

struct TouchLayout {
    TouchRect action;  // opens the door in front, takes what is offered
    TouchRect jump;
    TouchRect hud;  // the HUD's Pick up and Hold to throw column, which the buttons keep clear of
};

// A fingertip is about 9 mm across; anything smaller is missed on a phone.
constexpr float kTouchButtonMm = 9.f;
// Used when the display cannot say its density (a desktop's usual figure, on the large side).
constexpr float kDefaultDpi = 160.f;

// Density as the display reports it, or the default when the figure is missing or absurd.
float SaneDpi(float reported);

// `canvasScale` is the HUD canvas's pixels per canvas unit.
TouchLayout LayOutTouchButtons(int width, int height, float dpi, float canvasScale);

}  // namespace sh
