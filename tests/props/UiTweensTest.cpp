// The four UI tween helpers on real UI elements: their ends, their loops and what disabling
// does to each.
#include "PropsFixture.h"
#include "props/SimpleFade.h"
#include "props/SimpleMove.h"
#include "props/SimpleRotate.h"
#include "props/SimpleScale.h"

namespace props_test {
namespace {

using sh::Json;
using sh::Vec3;

class UiTweensTest : public PropsFixture {
protected:
    // Builds a one-element canvas around the component under test. The element sits at (10, 20),
    // which the move test relies on as its starting place, and has an Image for the fade to act
    // on. The returned pointer belongs to the engine.
    sh::GameObject* Element(const std::string& name, const Json& component) {
        Build({{"name", "t"},
               {"objects",
                {{{"name", "Canvas"},
                  {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}},
                  {"children",
                   {{{"name", name},
                     {"components",
                      {{{"type", "RectTransform"}, {"anchoredPosition", {10, 20}}},
                       {{"type", "Image"}},
                       component}}}}}}}}});
        return Object("Canvas/" + name);
    }
    float Alpha(sh::GameObject* o) { return o->GetComponent<sh::Image>()->color.a; }
    sh::Vec2 Anchored(sh::GameObject* o) {
        return o->GetComponent<sh::RectTransform>()->anchoredPosition;
    }
};

// At a steady rate over two seconds, 0.5 s gives 0.25 and 1 s gives 0.5. A frame of 0.02 s adds
// 0.01, so the tolerance allows for two frames.
TEST_F(UiTweensTest, ADefaultFadeGoesFromClearToOpaqueInTwoSecondsLinearly) {
    sh::GameObject* panel = Element("Panel", {{"type", "SimpleFade"}});
    // No frame has run yet: the element must already be clear when it is built, or it would flash
    // at full strength.
    EXPECT_FLOAT_EQ(Alpha(panel), 0);
    engine->RunFor(0.5);
    EXPECT_NEAR(Alpha(panel), 0.25f, 0.02f);
    engine->RunFor(0.5);
    EXPECT_NEAR(Alpha(panel), 0.5f, 0.02f);
    engine->RunFor(1.1);
    EXPECT_FLOAT_EQ(Alpha(panel), 1);
    // Every showing fades again from the start.
    panel->SetActive(false);
    panel->SetActive(true);
    engine->RunFrames(1);
    EXPECT_LT(Alpha(panel), 0.05f);
}

// Here time is the wait before the slide, so nothing has moved at 0.9 s. At 1.5 s x is half-way
// from 10 to 110, and by 2.1 s it has arrived.
TEST_F(UiTweensTest, MoveWaitsItsTimeThenSlidesAndDisablingPutsTheElementBack) {
    sh::GameObject* panel =
        Element("Panel", {{"type", "SimpleMove"}, {"finalPosition", {110, 220, 0}}, {"time", 1}});
    engine->RunFor(0.9);
    EXPECT_EQ(Anchored(panel), sh::Vec2(10, 20));
    engine->RunFor(0.6);
    EXPECT_NEAR(Anchored(panel).x, 60, 3);
    engine->RunFor(0.6);
    EXPECT_EQ(Anchored(panel), sh::Vec2(110, 220));
    // Disabling resets the anchored position but leaves the transform's world position, so the two
    // are checked separately.
    const Vec3 world = panel->transform()->position();
    panel->SetActive(false);
    EXPECT_EQ(Anchored(panel), sh::Vec2(10, 20));
    EXPECT_EQ(panel->transform()->position(), world);
}

// Each quarter turn takes two seconds: yaw is near 90 at 2 s, 0 at 4 s and 90 again at 6 s, which
// shows the loop.
TEST_F(UiTweensTest, ADefaultRotateRocksAQuarterTurnAndBackWithAnElasticEaseWithoutEnd) {
    sh::GameObject* icon = Element("Icon", {{"type", "SimpleRotate"}});
    auto yaw = [&] { return icon->transform()->localEulerAngles().y; };
    engine->RunFor(1);
    // Half-way in time an elastic ease-out has all but arrived.
    EXPECT_NEAR(yaw(), 90 * sh::Evaluate(sh::Ease::OutElastic, 0.5f), 1.5);
    engine->RunFor(1);
    EXPECT_NEAR(yaw(), 90, 1.5);
    engine->RunFor(2);
    EXPECT_NEAR(yaw(), 0, 1.5);
    engine->RunFor(2);
    EXPECT_NEAR(yaw(), 90, 1.5);
    // Hidden and shown again: the first rotation goes on and a second one joins it.
    auto& tweens = sh::TweenEngine::Of(*engine);
    // Disabling does not end the running tween and enabling starts another, so the count goes from
    // one to two.
    EXPECT_EQ(tweens.Count(), 1u);
    icon->SetActive(false);
    icon->SetActive(true);
    engine->RunFrames(1);
    EXPECT_EQ(tweens.Count(), 2u);
}

// Each half of the pulse takes 0.5 s. The button is disabled at 1 s, back at size 1, yet reaches
// 1.2 again at 1.5 s because the tween runs on without it.
TEST_F(UiTweensTest, ScalePulsesToItsSizeAndBackAndKeepsGoingWhenDisabled) {
    sh::GameObject* button =
        Element("Button", {{"type", "SimpleScale"}, {"finalSize", {1.2, 1.2, 1}}, {"time", 0.5}});
    auto size = [&] { return button->transform()->localScale.x; };
    engine->RunFor(0.5);
    EXPECT_NEAR(size(), 1.2f, 0.01f);
    engine->RunFor(0.5);
    EXPECT_NEAR(size(), 1.0f, 0.01f);
    button->SetActive(false);
    engine->RunFor(0.5);
    EXPECT_NEAR(size(), 1.2f, 0.01f);
}

}  // namespace
}  // namespace props_test
