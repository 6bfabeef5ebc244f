// The touch buttons on a landscape and a portrait phone: big enough for a fingertip, on the
// screen, clear of each other, of the HUD's Pick up and Hold to throw and of the stick's half.
#include "platform/render/TouchLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sh {
namespace {

TEST(TouchLayout, ButtonsFitAFingertipAndKeepClearInBothOrientations) {
    struct Case {
        int width, height;
        float dpi, canvasScale;
    };
    // The canvas scales of a 1280x720 reference: 1 in landscape, 720/1280 in portrait.
    const Case cases[] = {
        {1280, 720, 96, 1.f},     {1280, 720, 160, 1.f},     {1280, 720, 440, 1.f},
        {720, 1280, 96, 0.5625f}, {720, 1280, 160, 0.5625f}, {720, 1280, 440, 0.5625f},
        {720, 1280, 320, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(int(c.dpi)) + " dpi, scale " + std::to_string(c.canvasScale));
        const TouchLayout l = LayOutTouchButtons(c.width, c.height, c.dpi, c.canvasScale);
        const float nineMm = 9.f / 25.4f * c.dpi;
        for (const TouchRect* r : {&l.action, &l.jump}) {
            EXPECT_GE(r->w, nineMm);
            EXPECT_GE(r->h, nineMm);
            EXPECT_GE(r->x, float(c.width) / 2) << "in the stick's half";
            EXPECT_LE(r->x + r->w, float(c.width));
            EXPECT_GE(r->y, 0.f);
            EXPECT_LE(r->y + r->h, float(c.height));
            EXPECT_FALSE(r->Overlaps(l.hud)) << "covers Pick up or Hold to throw";
        }
        EXPECT_FALSE(l.action.Overlaps(l.jump));
    }
}

TEST(TouchLayout, AnUnknownOrAbsurdDensityFallsBackToTheDefault) {
    for (const float reported : {0.f, -1.f, 5.f, 1e6f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(SaneDpi(reported), kDefaultDpi) << reported;
    EXPECT_EQ(SaneDpi(401.f), 401.f);
    const TouchLayout l = LayOutTouchButtons(1280, 720, 0.f, 1.f);
    EXPECT_GE(l.jump.w, 9.f / 25.4f * kDefaultDpi);
}

}  // namespace
}  // namespace sh
