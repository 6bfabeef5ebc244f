// The settings screen over the real menu scene: each setting's key, default and range, where
// its change lands in the engine, what a start makes of stored (and damaged) values, and a
// layout that keeps every row's parts apart in landscape and portrait.
#include "menus/SettingsScreen.h"

#include "MenusFixture.h"
#include "menus/Settings.h"
#include "platform/kit/PlayerController.h"
#include "platform/locale/Language.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSettings.h"
#include "platform/text/Text.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace sh::test {
namespace {

using menus_test::MenusFixture;
using menus_test::RealAssetsDir;

// Puts the settings screen under test in the shipped scenes. SetUp starts the engine and names the
// scenes but loads none, so a test can first fill the store or start the language, and only then
// call OpenFromMenu or ApplySettings.
class SettingsScreenTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        StartEngineAt(RealAssetsDir().string(), false);
        engine->scenes().SetBuildList({{"Splash", "Splash.json"}, {"Main", "Main.json"}});
    }

    // Goes the way a player does: stored settings are applied, the menu is loaded and its settings
    // button pressed, with a frame after each of the last two steps. It returns null when the
    // button or the screen is missing, so callers assert on the result. The checks here are
    // EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a value.
    SettingsScreen* OpenFromMenu() {
        ApplySettings(*engine, store.get());
        for (const auto& p : engine->scenes().LoadNow("Main")) ADD_FAILURE() << p.Format();
        engine->Frame();
        GameObject* button = engine->FindObject("Canvas/SettingsButton");
        EXPECT_TRUE(button && button->activeInHierarchy());
        if (!button) return nullptr;
        button->GetComponent<Button>()->Press();
        engine->Frame();
        GameObject* screen = engine->FindObject("Canvas/SettingsScreen");
        EXPECT_TRUE(screen && screen->activeInHierarchy());
        return screen ? screen->GetComponent<SettingsScreen>() : nullptr;
    }
};

float Look(Engine& e) {
    return LookSettings::Of(e).mouseScale;
}

// Walks one row per setting through the same steps: the table's data, the bar's start and range,
// the engine's state before, then a move of the bar and its effect on store and engine. The rows
// share one engine and one store and nothing is reset between them, so earlier changes stay in
// force for later rows.
TEST_F(SettingsScreenTest, EachBarStoresItsSettingAndChangesTheEngine) {
    struct Case {
        SettingId id;
        const char* key;
        float fallback, lo, hi;
        float changed;
        // What the engine (or, for a setting another part reads, the store's reader) holds.
        std::function<float(Engine&, const PrefsStore&)> applied;
        // These are in the engine's terms, not the bar's. A choice's index becomes the value it
        // stands for: anti-aliasing 2 gives 4 samples, and frame cap 2 gives 60.
        float appliedBefore, appliedAfter;
    };
    // The order of the last rows matters. WindowMode turns full screen on before Resolution is
    // tried, because the expected width of 1600 holds in full screen. Until the resolution bar is
    // moved the width is still 0, although the bar already shows its default of 1.
    const std::vector<Case> cases{
        {SettingId::MasterVolume, "Settings.MasterVolume", 1, 0, 1, 0.4f,
         [](Engine& e, const PrefsStore&) { return Audio::MasterVolume(e); }, 1, 0.4f},
        {SettingId::MusicVolume, "Settings.MusicVolume", 0.7f, 0, 1, 0.2f,
         [](Engine&, const PrefsStore& s) { return StoredMusicVolume(&s); }, 0.7f, 0.2f},
        {SettingId::EffectsVolume, "Settings.EffectsVolume", 1, 0, 1, 0.5f,
         [](Engine& e, const PrefsStore&) { return Audio::EffectsVolume(e); }, 1, 0.5f},
        {SettingId::MouseSensitivity, "Settings.MouseSensitivity", 1, 0.25f, 3, 2,
         [](Engine& e, const PrefsStore&) { return Look(e); }, 1, 2},
        {SettingId::TouchSensitivity, "Settings.TouchSensitivity", 1, 0.25f, 3, 0.5f,
         [](Engine&, const PrefsStore& s) { return StoredTouchLookScale(&s); }, 1, 0.5f},
        {SettingId::PadSensitivity, "Settings.PadSensitivity", 1, 0.25f, 3, 1.5f,
         [](Engine&, const PrefsStore& s) { return StoredPadLookScale(&s); }, 1, 1.5f},
        {SettingId::InvertY, "Settings.InvertY", 0, 0, 1, 1,
         [](Engine& e, const PrefsStore&) { return float(LookSettings::Of(e).invertY); }, 0, 1},
        {SettingId::FieldOfView, "Settings.FieldOfView", 60, 50, 90, 75,
         [](Engine& e, const PrefsStore&) { return Camera::ChosenFieldOfView(e); }, 60, 75},
        {SettingId::Shadows, "Settings.Shadows", 2, 0, 2, 0,
         [](Engine& e, const PrefsStore&) {
             // The quality is compared through its shadow map size: the default choice 2 gives
             // 1024, and choice 0 gives 0, which means no map.
             return float(ShadowMapSize(RenderSettings::Of(e).shadows));
         },
         1024, 0},
        {SettingId::RenderScale, "Settings.RenderScale", 1, 0.5f, 1, 0.75f,
         [](Engine& e, const PrefsStore&) { return RenderSettings::Of(e).renderScale; }, 1, 0.75f},
        {SettingId::AntiAliasing, "Settings.AntiAliasing", 0, 0, 2, 2,
         [](Engine& e, const PrefsStore&) { return float(RenderSettings::Of(e).msaaSamples); }, 0,
         4},
        {SettingId::VSync, "Settings.VSync", 1, 0, 1, 0,
         [](Engine& e, const PrefsStore&) { return float(RenderSettings::Of(e).vsync); }, 1, 0},
        {SettingId::FrameCap, "Settings.FrameCap", 0, 0, 3, 2,
         [](Engine& e, const PrefsStore&) { return float(RenderSettings::Of(e).fpsCap); }, 0, 60},
        {SettingId::WindowMode, "Settings.WindowMode", 0, 0, 1, 1,
         [](Engine& e, const PrefsStore&) { return float(RenderSettings::Of(e).fullScreen); }, 0,
         1},
        // In full screen the options' own table picks the mode: 1600x900 for the third.
        {SettingId::Resolution, "Settings.Resolution", 1, 0, 3, 2,
         [](Engine& e, const PrefsStore&) { return float(RenderSettings::Of(e).width); }, 0, 1600},
        {SettingId::TextSize, "Settings.TextSize", 1, 0.8f, 1.4f, 1.2f,
         [](Engine& e, const PrefsStore&) { return Canvas::UiScale(e); }, 1, 1.2f},
    };
    ASSERT_EQ(cases.size(), SettingsTable().size()) << "a setting without a row here";

    SettingsScreen* screen = OpenFromMenu();
    ASSERT_TRUE(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const SettingInfo& info = InfoOf(c.id);
        EXPECT_EQ(info.id, c.id) << "the table is out of the ids' order";
        EXPECT_STREQ(info.key, c.key);
        EXPECT_FLOAT_EQ(info.fallback, c.fallback);
        EXPECT_FLOAT_EQ(info.lo, c.lo);
        EXPECT_FLOAT_EQ(info.hi, c.hi);
        Slider* slider = screen->SliderOf(c.id);
        ASSERT_TRUE(slider);
        // The store starts without these keys, so the bar has to show the table's default.
        EXPECT_FLOAT_EQ(slider->value, c.fallback);
        EXPECT_FLOAT_EQ(slider->minValue, c.lo);
        EXPECT_FLOAT_EQ(slider->maxValue, c.hi);
        EXPECT_NEAR(c.applied(*engine, *store), c.appliedBefore, 1e-5f);
        // Showing a default must not store it. The key stays absent until its own bar moves, even
        // though the rows before this one have already written theirs.
        EXPECT_FALSE(store->HasKey(c.key));

        // A move of the bar takes effect at once: both the store and the engine are read straight
        // after it, with no frame run and the screen still open.
        slider->SetValue(c.changed);
        EXPECT_FLOAT_EQ(store->GetFloat(c.key, -1), c.changed);
        EXPECT_NEAR(c.applied(*engine, *store), c.appliedAfter, 1e-5f);
    }
    // Saved when the screen closes, not at every step of a drag.
    EXPECT_TRUE(store->dirty());
    screen->Close();
    EXPECT_FALSE(store->dirty());
    EXPECT_FALSE(engine->FindObject("Canvas/SettingsScreen")->activeInHierarchy());
    // The test never writes SliderSound itself. The 0.4 set on the master volume bar has to be
    // carried over to that key, so that the two volume controls agree.
    EXPECT_FLOAT_EQ(store->GetFloat("SliderSound", -1), 0.4f) << "the options panel's volume";
    // The window mode and resolution rows together must also reach the app: full screen on, and
    // the third mode's width of 1600.
    EXPECT_EQ(app->currentResolution.width, 1600);
    EXPECT_TRUE(app->fullScreen);
}

// Fills the store before anything is applied, mixing good values with a NaN, an infinity and two
// numbers out of range. No scene is loaded, since ApplySettings needs only the engine and the
// store.
TEST_F(SettingsScreenTest, AStartAppliesTheStoredValuesAndMendsDamagedOnes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    store->SetFloat("Settings.MasterVolume", 0.3f);
    store->SetFloat("Settings.EffectsVolume", nan);
    store->SetFloat("Settings.FieldOfView", 500);
    store->SetFloat("Settings.InvertY", 1);
    store->SetFloat("Settings.Shadows", -7);
    store->SetFloat("Settings.TextSize", std::numeric_limits<float>::infinity());
    store->SetString("Sounds", "False");

    ApplySettings(*engine, store.get());
    EXPECT_FLOAT_EQ(Audio::MasterVolume(*engine), 0.3f);
    // Muting is held apart from the volume, which still reads 0.3 above, so switching the sound
    // back on can bring the stored volume back.
    EXPECT_TRUE(Audio::Muted(*engine)) << "the sound switch wins over the volume";
    EXPECT_FLOAT_EQ(Audio::EffectsVolume(*engine), 1) << "not a number: the default";
    EXPECT_FLOAT_EQ(Camera::ChosenFieldOfView(*engine), 90) << "clamped to the range";
    EXPECT_TRUE(LookSettings::Of(*engine).invertY);
    // -7 is clamped to the lower end, 0, and choice 0 is Off.
    EXPECT_EQ(RenderSettings::Of(*engine).shadows, ShadowQuality::Off);
    // Infinity is treated like NaN and gives the default 1. Clamping it as an ordinary large
    // number would have given 1.4, the top of the range.
    EXPECT_FLOAT_EQ(Canvas::UiScale(*engine), 1);
    // Each mended value has to be named in the log by its key, so that a damaged store can be
    // noticed.
    for (const char* key : {"Settings.EffectsVolume", "Settings.FieldOfView", "Settings.Shadows",
                            "Settings.TextSize"})
        EXPECT_TRUE(LogMentions(key)) << key;
    // Mended for use, the store itself is left as it is.
    EXPECT_FLOAT_EQ(store->GetFloat("Settings.FieldOfView"), 500);
    engine->logger().ClearCapture();

    // A player who only ever moved the options panel's bar keeps its volume.
    store->DeleteKey("Settings.MasterVolume");
    // The setting's own key had to go first, since it held 0.3. With it absent, SliderSound
    // decides, ahead of the table's default of 1.
    store->SetFloat("SliderSound", 0.6f);
    ApplySettings(*engine, store.get());
    EXPECT_FLOAT_EQ(Audio::MasterVolume(*engine), 0.6f);
}

TEST_F(SettingsScreenTest, LanguageSwitchesBetweenTheTwoAndIsKept) {
    // As a game starts it: the built catalogues, the store, a system that prefers English.
    Language::Of(*engine).Start(SH_DEFAULT_LOCALE_DIR, store.get(), {"en_GB"});
    SettingsScreen* screen = OpenFromMenu();
    ASSERT_TRUE(screen);
    GameObject* button =
        engine->FindObject("Canvas/SettingsScreen/List/Content/Settings.Language/LanguageButton");
    ASSERT_TRUE(button);
    // The button's first child carries its caption. The same pointer is read again after each
    // press, so the caption has to change in place while the screen stays open.
    const Text* label = button->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
    // The game's one language setting: the menu's switch and this button turn the same one.
    Language& language = Language::Of(*engine);
    // The starting language is read rather than assumed, and the other one is worked out from it,
    // so the test holds whichever of the two the start picks.
    const LanguageCode first = language.current();
    const LanguageCode other =
        first == LanguageCode::Chinese ? LanguageCode::English : LanguageCode::Chinese;
    // Each language is named in its own script, whichever one the screen is in, so a player can
    // recognise theirs.
    auto name = [](LanguageCode code) {
        return std::string(code == LanguageCode::Chinese ? "\u4e2d\u6587" : "English");
    };
    EXPECT_EQ(label->Shown(), name(first)) << "the button names the language spoken";
    button->GetComponent<Button>()->Press();
    EXPECT_EQ(language.current(), other);
    // The choice is stored as the language's code at the press itself, without waiting for the
    // screen to close.
    EXPECT_EQ(store->GetString("sh.language"), Language::Code(other));
    EXPECT_EQ(label->Shown(), name(other));
    button->GetComponent<Button>()->Press();
    EXPECT_EQ(language.current(), first);
    EXPECT_EQ(store->GetString("sh.language"), Language::Code(first));
}

// Rows whose label, bar and value run into each other, or off the screen, are a screen a
// player cannot read; the largest text size is the hardest case. Every text, the value of each
// choice included, must also read in either language and fit its box: the Chinese is shorter
// but a text left in English on a Chinese screen is one a player may not read at all.
TEST_F(SettingsScreenTest, RowsKeepTheirPartsApartAndReadInBothLanguagesAndOrientations) {
    // The language has to be started before the screen is opened, so that both catalogues are
    // loaded by the time its texts are read.
    Language& language = Language::Of(*engine);
    language.Start(SH_DEFAULT_LOCALE_DIR, store.get(), {"en_GB"});
    SettingsScreen* screen = OpenFromMenu();
    ASSERT_TRUE(screen);
    text::Font* font = text::Font::Default();
    auto rectOf = [](GameObject* o) { return o->GetComponent<RectTransform>()->ScreenRect(); };
    // Looks at the horizontal spans only, x being the left edge and z the width. Touching edges
    // count as apart: a label from 10 to 110 and a bar starting at 110 pass, while a bar starting
    // at 109 does not.
    auto apart = [](Vec4 a, Vec4 b) { return a.x + a.z <= b.x || b.x + b.z <= a.x; };
    // Where `shown` would lose ink past the edge of `o`'s box, a line saying so.
    auto cut = [&](GameObject* o, const Text& t, const std::string& shown) -> std::string {
        // Without a default font nothing can be measured, so the fit checks pass and only the
        // language and layout checks still count.
        if (!font) return "";
        text::TextStyle style;
        // Lays the string out again with the component's own font size, alignment and box, so a
        // string can be measured without being put on the screen.
        style.fontSize = t.fontSize;
        style.alignment = t.alignment;
        style.rectSize = o->GetComponent<RectTransform>()->rectSize();
        // All four edges start at the box's own corner, 0, so empty text reports no ink outside
        // the box.
        float left = 0, bottom = 0, right = 0, top = 0;
        for (const text::GlyphQuad& q : text::Layout(font, shown, style).quads) {
            left = std::min(left, q.rect.x), bottom = std::min(bottom, q.rect.y);
            right = std::max(right, q.rect.x + q.rect.z), top = std::max(top, q.rect.y + q.rect.w);
        }
        // A last letter's ink may hang past its advance ("Off"): the values stand that far off
        // the list's mask.
        constexpr float kOverhang = 3;
        // Sideways 3 units of overhang are allowed, up and down only half a unit. In a box 120
        // wide, ink reaching 122.5 passes and ink reaching 123.5 is reported.
        if (left >= -kOverhang && bottom >= -0.5f && right <= style.rectSize.x + kOverhang &&
            top <= style.rectSize.y + 0.5f)
            return "";
        return "\"" + shown + "\" inks " + std::to_string(left) + ".." + std::to_string(right) +
               " of a box " + std::to_string(style.rectSize.x) + " wide";
    };
    // Two letters in a row make a word, so a lone letter between digits, as in "1600x900", is
    // allowed on a Chinese screen, while "Off" is not.
    static const std::regex latinWord("[A-Za-z]{2,}");
    // Matches the UTF-8 bytes of one character from U+4000 to U+9FFF, where the common Chinese
    // characters lie. Full-width punctuation starts with other lead bytes and is not caught.
    static const std::regex chinese("[\xe4-\xe9][\x80-\xbf][\x80-\xbf]");
    // A Chinese screen shows no English word, an English one no Chinese.
    auto speaks = [&](LanguageCode code, const std::string& shown) {
        return !std::regex_search(shown, code == LanguageCode::Chinese ? latinWord : chinese);
    };
    // Takes the string separately from the object, so values that the row is not showing at the
    // moment can be tried in its box too. The path in each message tells which text failed.
    auto readable = [&](LanguageCode code, GameObject* o, const std::string& shown) {
        const Text* t = o->GetComponent<Text>();
        EXPECT_TRUE(speaks(code, shown)) << o->Path() << ": \"" << shown << "\"";
        const std::string fault = cut(o, *t, shown);
        EXPECT_TRUE(fault.empty()) << o->Path() << ": " << fault;
    };
    // Eight combinations in all: two languages, two orientations and two text scales, 1.4 being
    // the top of the text size range. The screen stays open throughout, so its texts must follow a
    // change of language without being opened again.
    for (LanguageCode code : {LanguageCode::Chinese, LanguageCode::English}) {
        language.Set(code);
        for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
            for (float scale : {1.f, 1.4f}) {
                SCOPED_TRACE(testing::Message() << Language::Code(code) << " " << size.x << "x"
                                                << size.y << " at " << scale);
                // No frame is run after these two calls, so the rectangles read below must already
                // reflect the new size and scale.
                Canvas::SetScreenSize(*engine, size);
                Canvas::SetUiScale(*engine, scale);
                const Vec4 whole = rectOf(engine->FindObject("Canvas/SettingsScreen"));
                GameObject* titleObject = engine->FindObject("Canvas/SettingsScreen/Title");
                GameObject* backObject = engine->FindObject("Canvas/SettingsScreen/BackButton");
                const Vec4 title = rectOf(titleObject), back = rectOf(backObject);
                // The title may share a line with the back button if they do not overlap sideways;
                // otherwise it must sit wholly above it. Here y is the bottom edge and w the
                // height.
                EXPECT_TRUE(apart(title, back) || title.y >= back.y + back.w);
                readable(code, titleObject, titleObject->GetComponent<Text>()->Shown());
                GameObject* backLabel = backObject->Find("Label");
                readable(code, backLabel, backLabel->GetComponent<Text>()->Shown());
                // The language row is checked on its own because it holds a button, not a bar, and
                // has no entry in SettingsTable.
                GameObject* languageRow =
                    engine->FindObject("Canvas/SettingsScreen/List/Content/Settings.Language");
                ASSERT_TRUE(languageRow);
                GameObject* languageLabel = languageRow->Find("Label");
                readable(code, languageLabel, languageLabel->GetComponent<Text>()->Shown());
                for (const SettingInfo& info : SettingsTable()) {
                    SCOPED_TRACE(info.key);
                    // Each row object is named after its setting's key, so renaming a key without
                    // its row in the scene fails the assertion below.
                    GameObject* row = engine->FindObject(
                        std::string("Canvas/SettingsScreen/List/Content/") + info.key);
                    ASSERT_TRUE(row);
                    GameObject* labelObject = row->Find("Label");
                    GameObject* valueObject = row->Find("Value");
                    const Vec4 label = rectOf(labelObject);
                    const Vec4 bar = rectOf(row->Find("Slider"));
                    const Vec4 value = rectOf(valueObject);
                    EXPECT_TRUE(apart(label, bar));
                    EXPECT_TRUE(apart(bar, value));
                    EXPECT_GE(label.x, whole.x);
                    EXPECT_LE(value.x + value.z, whole.x + whole.z);
                    // Matters most in portrait at scale 1.4, where the label and the value leave
                    // the bar the least room.
                    EXPECT_GT(bar.z, 100) << "too short a bar to drag";
                    readable(code, labelObject, labelObject->GetComponent<Text>()->Shown());
                    // Every value the row can show, not only the one it holds now.
                    std::vector<float> values{info.lo, info.hi};
                    for (size_t i = 0; i < info.choices.size(); ++i) values.push_back(float(i));
                    // The text is composed from the value and then translated into the language
                    // set for this round, so the bar is never moved and neither store nor engine
                    // changes while the values are tried.
                    for (float v : values)
                        readable(code, valueObject,
                                 language.TranslateComposed(SettingsScreen::ValueText(info.id, v)));
                }
            }
        }
    }
}

}  // namespace
}  // namespace sh::test
