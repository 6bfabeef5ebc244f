// A gamepad's side of the binding table, the shape of its sticks, and which device the
// prompts name.
#include "platform/core/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sh::test {
namespace {

TEST(PadInput, EachPadButtonFeedsItsActionAndNoOther) {
    const struct {
        KeyCode button;
        InputAction action;
        const char* label;
    } cases[] = {
        {KeyCode::PadA, InputAction::Jump, "A"},
        {KeyCode::PadX, InputAction::Interact, "X"},
        {KeyCode::PadX, InputAction::PickUp, "X"},
        {KeyCode::PadB, InputAction::Drop, "B"},
        {KeyCode::PadRightTrigger, InputAction::Throw, "RT"},
        {KeyCode::PadY, InputAction::Tasks, "Y"},
        {KeyCode::PadStart, InputAction::Pause, "Start"},
        {KeyCode::PadBack, InputAction::Hint, "Back"},
        {KeyCode::PadLeftShoulder, InputAction::Run, "LB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KeyName(c.button));
        EXPECT_TRUE(IsPadKey(c.button));
        EXPECT_EQ(KeyLabel(c.button), c.label);
        Input in;
        in.PressKey(c.button);
        in.BeginFrame();
        for (int a = 0; a < int(InputAction::Count); ++a) {
            const auto action = InputAction(a);
            const bool bound = action == c.action ||
                               (c.button == KeyCode::PadX && action == InputAction::PickUp) ||
                               (c.button == KeyCode::PadX && action == InputAction::Interact);
            EXPECT_EQ(in.GetActionDown(action), bound) << InputActionName(action);
        }
    }
    // The d-pad walks the UI's focus, not the player: it is bound to no action.
    for (KeyCode k : {KeyCode::PadUp, KeyCode::PadDown, KeyCode::PadLeft, KeyCode::PadRight})
        for (const Binding& b : DefaultBindings()) EXPECT_NE(b.key, k) << KeyName(k);
    // Pad names round-trip, as the scenario commands and the log spell them.
    for (int k = int(KeyCode::PadA); k <= int(KeyCode::PadRight); ++k)
        EXPECT_EQ(KeyFromName(KeyName(KeyCode(k))), KeyCode(k));
}

TEST(PadInput, PromptsNameThePadOnlyWhileThePadWasTheLastInput) {
    Input in;
    EXPECT_EQ(in.PromptKeyFor(InputAction::Interact), KeyCode::Q);
    in.PressKey(KeyCode::PadA);
    EXPECT_EQ(in.PromptKeyFor(InputAction::Interact), KeyCode::PadX);
    EXPECT_EQ(in.PromptKeyFor(InputAction::PickUp), KeyCode::PadX);
    // The keyboard's key is still what the help and the touch stick name.
    EXPECT_EQ(in.KeyFor(InputAction::PickUp), KeyCode::E);
    in.PressKey(KeyCode::E);
    EXPECT_EQ(in.PromptKeyFor(InputAction::PickUp), KeyCode::E);
    in.SetStick(PadStick::Right, Vec2(0.5f, 0));
    EXPECT_EQ(in.PromptKeyFor(InputAction::Jump), KeyCode::PadA);
    in.AddMouseDelta(Vec2(2, 0));
    EXPECT_EQ(in.PromptKeyFor(InputAction::Jump), KeyCode::Space);
    // A stick at rest says nothing about which device is in use.
    in.SetStick(PadStick::Left, Vec2(0, 0));
    EXPECT_EQ(in.PromptKeyFor(InputAction::Jump), KeyCode::Space);
}

TEST(PadInput, TheStickHasADeadZoneACurveAndKeepsItsDirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        Vec2 raw;
        Vec2 shaped;
    } cases[] = {
        {"at rest", {0, 0}, {0, 0}},
        {"drift inside the dead zone", {0.15f, -0.1f}, {0, 0}},
        {"just at the dead zone's edge", {0.2f, 0}, {0, 0}},
        // Past the edge the range starts again at 0: (0.6-0.2)/0.8 = 0.5, squared 0.25.
        {"half way past the edge", {0.6f, 0}, {0.25f, 0}},
        {"half way, straight back", {0, -0.6f}, {0, -0.25f}},
        {"full tilt", {0, 1}, {0, 1}},
        // A square pad's corner is longer than 1: still full speed, not more.
        {"a corner", {1, 1}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
        {"a broken reading", {nan, 0.5f}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 s = ShapeStick(c.raw, kPadStickDeadZone, kPadStickCurve);
        EXPECT_NEAR(s.x, c.shaped.x, 1e-5f);
        EXPECT_NEAR(s.y, c.shaped.y, 1e-5f);
    }
    // Small tilts aim finer than large ones, and the curve never runs backwards.
    float last = 0;
    for (float r = 0.21f; r <= 1.0f; r += 0.01f) {
        const float s = ShapeStick(Vec2(r, 0), kPadStickDeadZone, kPadStickCurve).x;
        EXPECT_GE(s, last);
        EXPECT_LE(s, (r - kPadStickDeadZone) / (1 - kPadStickDeadZone) + 1e-6f);
        last = s;
    }
}

}  // namespace
}  // namespace sh::test
