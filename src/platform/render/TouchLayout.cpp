#include "platform/render/TouchLayout.h"

#include <algorithm>
#include <cmath>

namespace sh {

float SaneDpi(float reported) {
    if (!std::isfinite(reported) || reported < 50.f || reported > 1200.f) return kDefaultDpi;
    return reported;
}

TouchLayout LayOutTouchButtons(int width, int height, float dpi, float canvasScale) {
    TouchLayout out;
    const float w = float(std::max(width, 1));
    (void)height;
    const float scale = canvasScale > 0 ? canvasScale : 1.f;
    // The HUD's Pick up and Hold to throw buttons: 200 units wide, 40 from the right edge,
    // from 65 to 265 units up (the scene's anchors).
    out.hud = {w - 240 * scale, 65 * scale, 200 * scale, 200 * scale};
    const float size = std::max(kTouchButtonMm / 25.4f * SaneDpi(dpi), 48.f);
    const float gap = size * 0.25f;
    // Left of the HUD's column, so the thumb that throws reaches them too; the jump lowest.
    float x = out.hud.x - gap - size;
    // Never into the stick's half, however narrow the screen.
    x = std::max(x, w / 2 + gap);
    out.jump = {x, out.hud.y, size, size};
    out.action = {x, out.jump.y + size + gap, size, size};
    if (out.action.Overlaps(out.hud) || out.jump.Overlaps(out.hud)) {
        // Too narrow for a column beside the HUD's: stack above it instead.
        x = w - gap - size;
        out.jump = {x, out.hud.y + out.hud.h + gap, size, size};
        out.action = {x - gap - size, out.jump.y, size, size};
    }
    return out;
}

}  // namespace sh
