// The easing curves at their ends and known midpoints, and the tween engine's timing: delays,
// loops, ping-pong, time scale 0 and real time, start values, and a target that dies.
#include "platform/tween/Tween.h"

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sh {
namespace {

// Checks the pure easing function Evaluate at chosen points, then runs tweens inside a small
// engine and reads the values they write. Each engine test creates its elements, starts tweens
// through chained setters, advances a fixed number of frames and compares alpha, position, scale
// or rotation with the value worked out for that moment. Tweens without an ease set progress
// linearly, so the expected values are simple fractions of the duration. State carries on from one
// RunFrames call to the next within a test, so the frame counts add up.
struct CurvePoint {
    Ease ease;
    float t, expected;
};

TEST(Easing, CurvesHitTheirEndsAndKnownMidpoints) {
    // In-out curves pass through 0.5 at the middle whatever their power, so two are also sampled
    // at 0.25, where they differ: quad gives 2 * 0.25^2 = 0.125 and cubic 4 * 0.25^3 = 0.0625.
    // Back and elastic curves are expected to leave the range 0 to 1.
    const CurvePoint points[] = {
        {Ease::NotUsed, 0.25f, 0.25f},
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 1 - std::cos(float(M_PI) / 4)},
        {Ease::OutSine, 0.5f, std::sin(float(M_PI) / 4)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.5f, 0.5f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},  // the first bounce lands exactly
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << "ease " << int(p.ease) << " at " << p.t);
        // The ends are compared exactly, with no tolerance, so a finished tween can land on its
        // end value without a residue.
        EXPECT_EQ(Evaluate(p.ease, 0), 0);
        EXPECT_EQ(Evaluate(p.ease, 1), 1);
        EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-4);
    }
}

TEST(Easing, EveryInOutCurveIsSymmetricAndClampsOutsideItsRange) {
    // Walks the enum by number, so it relies on NotUsed being the first ease and InOutBounce the
    // last, with no gaps between them.
    for (int e = int(Ease::NotUsed); e <= int(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        const Ease ease = Ease(e);
        EXPECT_EQ(Evaluate(ease, -3), 0);
        EXPECT_EQ(Evaluate(ease, 7), 1);
        EXPECT_FALSE(std::isnan(Evaluate(ease, 0.37f)));
    }
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart,
                   Ease::InOutQuint, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce}) {
        SCOPED_TRACE(int(e));
        // Symmetry about the middle means f(t) + f(1 - t) = 1; for InOutQuad that is 0.18 + 0.82.
        EXPECT_NEAR(Evaluate(e, 0.3f) + Evaluate(e, 0.7f), 1, 1e-5);
    }
}

// An engine at 10 frames a second, so seconds turn into whole frames.
class TweenWorld : public ::testing::Test {
protected:
    Engine engine{EngineConfig{.frameTime = 0.1}};
    // Must stay below engine: members are initialised in order of declaration, and this one is
    // obtained from the engine.
    TweenEngine& tweens = TweenEngine::Of(engine);

    void SetUp() override { engine.logger().SetEcho(false); }

    // Gives the object both a RectTransform and an Image, so that one helper serves move, scale
    // and alpha tweens.
    RectTransform* Element(const char* name) {
        GameObject* o = engine.CreateObject(name);
        auto* rect = o->AddComponent<RectTransform>();
        o->AddComponent<Image>();
        return rect;
    }
    // Reads the Image's own colour only; a CanvasGroup on the same object does not show up here.
    float AlphaOf(RectTransform* r) { return r->GetComponent<Image>()->color.a; }
};

TEST_F(TweenWorld, FadeRunsFromItsStartValueToItsEndAndThenEnds) {
    RectTransform* panel = Element("Panel");
    // Five frames are 0.5 s of 2 s, hence 0.25; fifteen more reach the end exactly. The handle may
    // still be asked after the tween has gone, and then reports that it is not alive.
    TweenHandle h = tweens.Alpha(panel, 1, 2).SetFrom(0).SetDelay(0).SetEase(Ease::NotUsed);
    engine.RunFrames(5);
    EXPECT_NEAR(AlphaOf(panel), 0.25f, 1e-5);
    engine.RunFrames(15);
    EXPECT_FLOAT_EQ(AlphaOf(panel), 1);
    EXPECT_FALSE(h.alive());
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenWorld, FadePrefersTheCanvasGroupOverTheGraphic) {
    RectTransform* panel = Element("Panel");
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    tweens.Alpha(panel, 0, 1);
    engine.RunFrames(5);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-5);
    // The Image keeps its full alpha: the fade goes to the group alone, not to both.
    EXPECT_FLOAT_EQ(AlphaOf(panel), 1);
}

TEST_F(TweenWorld, WithoutAStartValueATweenStartsWhereTheTargetIsAfterTheDelay) {
    RectTransform* panel = Element("Panel");
    panel->anchoredPosition = Vec2(10, 0);
    tweens.Move(panel, Vec3(110, 50, 0), 1).SetDelay(1);
    // The delay lasts ten frames, and the panel is moved in the middle of it. The start is read
    // when the delay ends, so half-way x is 55, between 0 and 110; a start taken at creation, from
    // 10, would give 60.
    engine.RunFrames(5);
    panel->anchoredPosition = Vec2(0, 0);  // moved by something else while the tween waits
    engine.RunFrames(5);
    EXPECT_EQ(panel->anchoredPosition, Vec2(0, 0));
    engine.RunFrames(5);
    EXPECT_NEAR(panel->anchoredPosition.x, 55, 1e-3);
    EXPECT_NEAR(panel->anchoredPosition.y, 25, 1e-3);
    // Five frames would be enough; the surplus shows that the tween stops on its target and does
    // not run past it.
    engine.RunFrames(10);
    EXPECT_EQ(panel->anchoredPosition, Vec2(110, 50));
}

TEST_F(TweenWorld, LoopsRestartAndPingPongComesBack) {
    RectTransform* looped = Element("Looped");
    RectTransform* swung = Element("Swung");
    RectTransform* twice = Element("Twice");
    tweens.Scale(looped, Vec3(2), 1).SetFrom(Vec3(1)).SetLoop();
    tweens.Scale(swung, Vec3(2), 1).SetFrom(Vec3(1)).SetLoopPingPong();
    // The argument counts round trips, so this tween takes 2 s: one out and one back.
    tweens.Scale(twice, Vec3(2), 1).SetFrom(Vec3(1)).SetLoopPingPong(1);
    engine.RunFrames(15);  // 1.5 s: half-way into the second cycle
    // At 1.5 s both tweens are at 1.5, one rising and one falling, so only the check at 1.9 s
    // tells restart and ping-pong apart.
    EXPECT_NEAR(looped->transform()->localScale.x, 1.5f, 1e-4);
    EXPECT_NEAR(swung->transform()->localScale.x, 1.5f, 1e-4);
    engine.RunFrames(4);  // 1.9 s: nearly back
    EXPECT_NEAR(looped->transform()->localScale.x, 1.9f, 1e-4);
    EXPECT_NEAR(swung->transform()->localScale.x, 1.1f, 1e-4);
    engine.RunFrames(31);  // 5 s
    // A round trip takes 2 s, so 5 s is two and a half of them and the scale is at its far end.
    EXPECT_NEAR(swung->transform()->localScale.x, 2.0f, 1e-4);
    EXPECT_TRUE(tweens.IsTweening(looped->gameObject()));
    // One round trip, then it rests where it began.
    EXPECT_FALSE(tweens.IsTweening(twice->gameObject()));
    EXPECT_FLOAT_EQ(twice->transform()->localScale.x, 1);
}

TEST_F(TweenWorld, TimeScaleZeroHoldsTweensUnlessTheyIgnoreIt) {
    RectTransform* held = Element("Held");
    RectTransform* free = Element("Free");
    tweens.Alpha(held, 0, 1).SetFrom(1);
    tweens.Alpha(free, 0, 1).SetFrom(1).SetIgnoreTimeScale();
    engine.RunFrames(2);
    Time::SetTimeScale(engine, 0);
    engine.RunFrames(5);
    // The held tween saw only the two frames before the stop, while the free one counted all
    // seven.
    EXPECT_NEAR(AlphaOf(held), 0.8f, 1e-5);
    EXPECT_NEAR(AlphaOf(free), 0.3f, 1e-5);
    Time::SetTimeScale(engine, 1);
    engine.RunFrames(1);
    // After the stop, the held tween goes on from 0.8 by a single frame and does not catch up on
    // the time it missed.
    EXPECT_NEAR(AlphaOf(held), 0.7f, 1e-5);
}

TEST_F(TweenWorld, RotateAroundTurnsFromTheObjectsOwnStartAndSwingsBack) {
    GameObject* sign = engine.CreateObject("Sign");
    sign->transform()->localRotation = FromEuler(Vec3(0, 30, 0));
    // The axis is not of unit length: only its direction counts, and the turn is still 90 degrees,
    // from 30 to 120 and back.
    tweens.RotateAround(sign, Vec3(0, 5, 0), 90, 2).SetLoopPingPong();
    engine.RunFrames(20);
    EXPECT_NEAR(sign->transform()->localEulerAngles().y, 120, 1e-2);
    engine.RunFrames(10);
    EXPECT_NEAR(sign->transform()->localEulerAngles().y, 75, 1e-2);
    engine.RunFrames(10);
    EXPECT_NEAR(sign->transform()->localEulerAngles().y, 30, 1e-2);
}

TEST_F(TweenWorld, ZeroDurationLandsAtOnceEvenWhenLooping) {
    RectTransform* a = Element("A");
    RectTransform* b = Element("B");
    tweens.Move(a, Vec3(5, 5, 0), 0);
    // With no duration a loop would have no cycle to wait for, so the tween sets its end value
    // once and is removed like the one that does not loop.
    tweens.Scale(b, Vec3(3), 0).SetLoop();
    engine.RunFrames(1);
    EXPECT_EQ(a->anchoredPosition, Vec2(5, 5));
    EXPECT_EQ(b->transform()->localScale, Vec3(3));
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenWorld, ATweenWhoseTargetDiesIsDroppedUntouched) {
    RectTransform* doomed = Element("Doomed");
    RectTransform* other = Element("Other");
    // An endless ping-pong never finishes by itself, so its disappearance below can only come from
    // the death of its target.
    tweens.Scale(doomed, Vec3(2), 1).SetLoopPingPong();
    tweens.Scale(other, Vec3(2), 1);
    engine.RunFrames(2);
    engine.Destroy(doomed->gameObject());
    engine.RunFrames(2);
    EXPECT_EQ(tweens.Count(), 1u);
    // Four frames in all, before and after the removal, give 1.4: dropping one tween neither skips
    // nor repeats a step of the other.
    EXPECT_NEAR(other->transform()->localScale.x, 1.4f, 1e-4);
    // Missing targets make no tween at all.
    EXPECT_FALSE(tweens.Alpha(nullptr, 1, 1).SetDelay(1).alive());
}

TEST_F(TweenWorld, ADriverMovesTweensInTheUpdatePassOncePerFrame) {
    GameObject* d = engine.CreateObject("Driver");
    d->AddComponent<TweenDriver>();
    // A second driver is there to show that tweens advance once per frame, however many drivers
    // exist. If each driver moved them, three frames would count as 0.6 s and leave the alpha at
    // 0.4 instead of 0.7.
    engine.CreateObject("Second")->AddComponent<TweenDriver>();
    RectTransform* panel = Element("Panel");
    tweens.Alpha(panel, 0, 1).SetFrom(1);
    engine.RunFrames(3);
    EXPECT_NEAR(AlphaOf(panel), 0.7f, 1e-5);
}

}  // namespace
}  // namespace sh
