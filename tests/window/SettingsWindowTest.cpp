// The settings in the real window: a bar dragged with SDL's own mouse events sets the effects
// volume the sound sources play at and the store keeps it; a render scale draws the world
// smaller and stretches it over the window.
#include "WindowFixture.h"
#include "menus/SettingsScreen.h"
#include "platform/audio/Audio.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PrefsStore.h"

namespace sh::test {
namespace {

class SettingsWindowTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SettingsWindowTest, ADraggedBarSetsTheEffectsVolume) {
    hostKind_ = HostKind::None;
    {
        const bool portrait = GetParam();
        Start(portrait ? kHeight : kWidth, portrait ? kWidth : kHeight);
        Run("wait 3.1\ntap Canvas/FirstScreen/Consent/Window/AgreeButton\n"
            "tap Canvas/FirstScreen/PlayButton\ntap Canvas/SettingsButton\nwait-frames 2\n");
        const std::string path = "Canvas/SettingsScreen/List/Content/Settings.EffectsVolume/Slider";
        ASSERT_TRUE(Object(path));
        const Vec4 bar = WindowRect(path);
        ASSERT_GT(bar.z, 0);
        const float y = bar.y + bar.w / 2;
        // Pressed at a quarter, dragged past the right end and back to three quarters.
        Mouse(SDL_MOUSEBUTTONDOWN, {bar.x + bar.z * 0.25f, y});
        const Slider* slider = Object(path)->GetComponent<Slider>();
        EXPECT_NEAR(slider->value, 0.25f, 0.02f);
        Mouse(SDL_MOUSEMOTION, {bar.x + bar.z * 1.5f, y + 40});
        EXPECT_FLOAT_EQ(slider->value, 1);
        Mouse(SDL_MOUSEMOTION, {bar.x + bar.z * 0.75f, y});
        Mouse(SDL_MOUSEBUTTONUP, {bar.x + bar.z * 0.75f, y});
        Mouse(SDL_MOUSEMOTION, {bar.x + bar.z * 0.1f, y});
        EXPECT_NEAR(slider->value, 0.75f, 0.02f) << "let go, the pointer no longer moves it";
        EXPECT_NEAR(Audio::EffectsVolume(engine()), 0.75f, 0.02f);
        EXPECT_NEAR(PrefsStore::Of(engine())->GetFloat("Settings.EffectsVolume"), 0.75f, 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(LandscapeAndPortrait, SettingsWindowTest, ::testing::Values(false, true));

class RenderScaleWindowTest : public WindowTest {};

// A render scale below one draws the world into a smaller target and stretches it onto the
// window: the picture still fills the window (a wrong blit leaves it black or in one corner).
TEST_F(RenderScaleWindowTest, TheWorldIsDrawnSmallerAndStillFillsTheWindow) {
    hostKind_ = HostKind::None;
    Start();
    Play();
    const Picture full = Shot();
    EXPECT_EQ(window().sceneDrawnAt(), std::make_pair(kWidth, kHeight));

    RenderSettings chosen = RenderSettings::Of(engine());
    chosen.renderScale = 0.5f;
    RenderSettings::Set(engine(), chosen);
    const Picture half = Shot();
    EXPECT_EQ(window().sceneDrawnAt(), std::make_pair(kWidth / 2, kHeight / 2));
    ASSERT_EQ(half.width, full.width);
    // The sky at the top and the ground at the bottom, in every corner, as at full size.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{kWidth - 5, 5}, std::pair{5, kHeight - 5},
                        std::pair{kWidth - 5, kHeight - 5}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        const Color a = full.At(x, y), b = half.At(x, y);
        EXPECT_NEAR(a.r, b.r, 0.1f);
        EXPECT_NEAR(a.g, b.g, 0.1f);
        EXPECT_NEAR(a.b, b.b, 0.1f);
    }
    EXPECT_GT(half.DistinctColours(), 8);
}

}  // namespace
}  // namespace sh::test
