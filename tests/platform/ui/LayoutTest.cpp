// Rects follow their anchors, pivot and size at any screen size the canvas is scaled to.
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sh::uitest {
namespace {

void ExpectRect(const RectTransform* r, Vec4 want, const std::string& what) {
    const Vec4 got = r->ScreenRect();
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.z, want.z, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
}

RectTransform* Place(GameObject* o, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* r = o->GetComponent<RectTransform>();
    if (!r) r = o->AddComponent<RectTransform>();
    r->anchorMin = aMin;
    r->anchorMax = aMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}

struct ScreenCase {
    Vec2 screen;
    float match;
    Vec2 canvas;  // expected canvas size in canvas pixels
    sh::ScreenMatchMode mode = sh::ScreenMatchMode::MatchWidthOrHeight;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << "screen " << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

class LayoutAtScreenSize : public UiWorld, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LayoutAtScreenSize, AnchorsPivotAndSizeFollowTheCanvas) {
    const ScreenCase& c = GetParam();
    sh::Canvas::SetScreenSize(engine, c.screen);
    // The canvas object has no rect of its own, as some scene files write it.
    GameObject* root = GameObject::Create(engine, "Canvas");
    auto* canvas = root->AddComponent<sh::Canvas>();
    canvas->matchWidthOrHeight = c.match;
    canvas->screenMatchMode = c.mode;
    const float W = c.canvas.x, H = c.canvas.y;
    EXPECT_NEAR(canvas->CanvasSize().x, W, 0.01f);
    EXPECT_NEAR(canvas->CanvasSize().y, H, 0.01f);
    EXPECT_NEAR(canvas->ScaleFactor() * W, c.screen.x > 0 ? c.screen.x : W, 0.01f);

    auto* corner = Place(GameObject::Create(engine, "Corner", root->transform()), {1, 1}, {1, 1},
                         {1, 1}, {-10, -20}, {100, 50});
    auto* stretch = Place(GameObject::Create(engine, "Panel", root->transform()), {0, 0}, {1, 1},
                          {0.5f, 0.5f}, {0, 0}, {-40, -40});
    auto* centre = Place(GameObject::Create(engine, "Badge", root->transform()), {0.5f, 0.5f},
                         {0.5f, 0.5f}, {0, 0}, {5, 5}, {100, 100});
    auto* half = Place(GameObject::Create(engine, "Half", stretch->transform()), {0, 0}, {0.5f, 1},
                       {0.5f, 0.5f}, {0, 0}, {0, 0});
    // An object without a rect between two rects passes its parent's rect through.
    GameObject* group = GameObject::Create(engine, "Group", stretch->transform());
    auto* inner = Place(GameObject::Create(engine, "Inner", group->transform()), {0, 0}, {1, 0},
                        {0.5f, 0}, {0, 10}, {0, 30});

    ExpectRect(corner, {W - 110, H - 70, 100, 50}, "top-right corner");
    ExpectRect(stretch, {20, 20, W - 40, H - 40}, "stretched panel");
    ExpectRect(centre, {W / 2 + 5, H / 2 + 5, 100, 100}, "pivot at lower-left");
    ExpectRect(half, {20, 20, (W - 40) / 2, H - 40}, "left half of the panel");
    ExpectRect(inner, {20, 30, W - 40, 30}, "bottom strip through a plain object");
    EXPECT_TRUE(corner->Contains({W - 60, H - 45}));
    EXPECT_FALSE(corner->Contains({W - 60, H - 10}));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutAtScreenSize,
    ::testing::Values(ScreenCase{{0, 0}, 0.5f, {1280, 720}},        // headless: the reference
                      ScreenCase{{2560, 1440}, 0.5f, {1280, 720}},  // same shape, twice the pixels
                      ScreenCase{{1600, 1200}, 0.f, {1280, 960}},   // 4:3 keeping the width
                      ScreenCase{{1600, 1200}, 1.f, {960, 720}},    // 4:3 keeping the height
                      ScreenCase{{2560, 720}, 0.5f, {1810.19f, 509.12f}},
                      // Expand keeps the whole reference on screen: portrait grows the height,
                      // a wide phone the width.
                      ScreenCase{{720, 1280}, 0.5f, {1280, 2275.56f}, sh::ScreenMatchMode::Expand},
                      ScreenCase{{2340, 1080}, 0.5f, {1560, 720}, sh::ScreenMatchMode::Expand}));

TEST_F(UiWorld, CanvasRectAndNestedCanvas) {
    sh::Canvas::SetScreenSize(engine, {1920, 1080});
    GameObject* root = Canvas("Canvas");
    ExpectRect(root->GetComponent<RectTransform>(), {0, 0, 1280, 720}, "root canvas");
    // A canvas nested in a panel is laid out as a rect of that panel, not as a second screen.
    GameObject* panel = Rect("Panel", root, 100, 50, 400, 300);
    GameObject* nested = Rect("Nested", panel, 10, 10, 50, 60);
    nested->AddComponent<sh::Canvas>();
    EXPECT_FALSE(nested->GetComponent<sh::Canvas>()->isRootCanvas());
    ExpectRect(nested->GetComponent<RectTransform>(), {110, 60, 50, 60}, "nested canvas");
}

// The player's text size scales the whole canvas: things grow on screen while the canvas,
// counted in its own pixels, shrinks to match, so anchored layouts still fill the screen.
TEST_F(UiWorld, TheChosenUiScaleGrowsEverythingAndKeepsTheLayoutOnScreen) {
    GameObject* root = Canvas("Canvas");
    const sh::Canvas* canvas = root->GetComponent<sh::Canvas>();
    struct Case {
        Vec2 screen;
        float scale;
        Vec2 canvasSize;
        float factor;
    };
    for (const Case& c :
         {Case{{1920, 1080}, 1, {1280, 720}, 1.5f}, Case{{1920, 1080}, 1.5f, {853.33f, 480}, 2.25f},
          // No window (headless): the reference size is the screen.
          Case{{0, 0}, 1.25f, {1024, 576}, 1.25f}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " at " << c.scale);
        sh::Canvas::SetScreenSize(engine, c.screen);
        sh::Canvas::SetUiScale(engine, c.scale);
        EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-3f);
        ExpectRect(root->GetComponent<RectTransform>(), {0, 0, c.canvasSize.x, c.canvasSize.y},
                   "root canvas");
    }
    sh::Canvas::SetUiScale(engine, std::nanf(""));
    EXPECT_FLOAT_EQ(sh::Canvas::UiScale(engine), 1.25f) << "a bad scale is refused";
}

}  // namespace
}  // namespace sh::uitest
