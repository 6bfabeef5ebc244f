/*
 * Exercises the language service on a real engine, with a preferences store in a temporary
 * directory and the catalogues found in SH_DEFAULT_LOCALE_DIR. Apart from the locale table, the
 * tests go through Start, which hands the service the folder, the store and the system's locales,
 * and then look at the current language, the translations or the captured log. The store outlives
 * a Start, so a value written under the language key beforehand decides what the service finds
 * there.
 */
#include "platform/locale/Language.h"

#include "platform/core/Core.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/Ui.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sh::test {
namespace {

class LanguageTest : public ::testing::Test {
protected:
    LanguageTest() : store(dir.File("data")) {
        // Capturing starts in the constructor so that lines logged during Start are already there
        // for Logged to search.
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
    }
    Language& Start(const std::vector<std::string>& locales,
                    const std::string& folder = SH_DEFAULT_LOCALE_DIR) {
        Language& l = Language::Of(engine);
        l.Start(folder, &store, locales);
        return l;
    }
    bool Logged(const std::string& fragment) {
        for (const std::string& line : engine.logger().CapturedTexts())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }

    // Declared before the store, which is built from a path inside it; members are also destroyed
    // in reverse, so the store goes before its directory.
    TempDir dir;
    Engine engine;
    PrefsStore store;
};

TEST_F(LanguageTest, TheSystemsFirstLocaleWeSpeakIsTheDefault) {
    // The list is tried in order: {"de_DE", "ZH"} passes over German and gives Chinese, while
    // {"en_GB", "zh_CN"} stops at English. Region, script, encoding and letter case do not matter,
    // and a list without a match, or an empty one, gives kFallback.
    const struct {
        std::vector<std::string> locales;
        LanguageCode expected;
    } cases[] = {
        {{"zh_CN.UTF-8"}, LanguageCode::Chinese}, {{"zh-Hant-TW"}, LanguageCode::Chinese},
        {{"de_DE", "ZH"}, LanguageCode::Chinese}, {{"en_GB", "zh_CN"}, LanguageCode::English},
        {{"fr_FR", "de"}, Language::kFallback},   {{}, Language::kFallback},
    };
    for (const auto& c : cases) EXPECT_EQ(Language::FromLocales(c.locales), c.expected);
}

TEST_F(LanguageTest, ThePlayersChoiceIsKeptAndWinsOverTheSystem) {
    Language& l = Start({"zh_CN"});
    EXPECT_EQ(l.current(), LanguageCode::Chinese);
    l.Set(LanguageCode::English);
    EXPECT_EQ(store.GetString(Language::kStoreKey), "en");
    // A second engine on the same store plays the next run: the stored "en" must beat its zh_CN
    // locale.
    Engine other;
    Language::Of(other).Start(SH_DEFAULT_LOCALE_DIR, &store, {"zh_CN"});
    EXPECT_EQ(Language::Of(other).current(), LanguageCode::English);
}

TEST_F(LanguageTest, AnUnknownStoredLanguageFallsBackToTheSystemsWithALogLine) {
    store.SetString(Language::kStoreKey, "klingon");
    Language& l = Start({"zh_CN"});
    EXPECT_EQ(l.current(), LanguageCode::Chinese);
    EXPECT_TRUE(Logged("'klingon', which is not one we speak")) << "the log names the value";
    // The refused value is erased as well, so the next start does not meet it again.
    EXPECT_FALSE(store.HasKey(Language::kStoreKey));
}

TEST_F(LanguageTest, ASourceTextWithoutTranslationShowsAsWritten) {
    Language& l = Start({"en"});
    EXPECT_EQ(l.Translate(std::string("关卡完成")), "Level complete");
    EXPECT_EQ(l.Translate(std::string("从未翻译的字")), "从未翻译的字");
    EXPECT_EQ(l.Translate(std::string("")), "");
    l.Set(LanguageCode::Chinese);
    EXPECT_EQ(l.Translate(std::string("开始")), "开始") << "the source is Chinese";
    EXPECT_EQ(l.Translate(std::string("Start")), "开始");
}

TEST_F(LanguageTest, ComposedTextsTranslateTheirWordsAndKeepTheirNumbers) {
    Language& l = Start({"en"});
    const struct {
        const char* source;
        const char* shown;
    } cases[] = {
        {"任务 # 3", "Task # 3"},
        {"用时 1:05    ★★☆    敌人 2    生命 100", "Time 1:05    ★★☆    Enemies 2    Health 100"},
        {"奖励  +250", "Reward  +250"},
        {"75 秒", "75 s"},
        {"关卡 12", "Level 12"},
        {"0 %", "0 %"},
    };
    for (const auto& c : cases) EXPECT_EQ(l.TranslateComposed(c.source), c.shown) << c.source;
}

TEST_F(LanguageTest, AMissingOrBrokenCatalogueIsNamedAndTheSourceIsShown) {
    const std::string folder = dir.path();
    // Only zh.mo exists here, so the loop meets a missing file with English and a broken one with
    // Chinese.
    dir.Write("zh.mo", "this is not a catalogue at all, only words");
    for (LanguageCode code : {LanguageCode::English, LanguageCode::Chinese}) {
        engine.logger().ClearCapture();
        // With an empty locale list, the stored code is what picks the catalogue to load.
        store.SetString(Language::kStoreKey, Language::Code(code));
        Language& l = Start({}, folder);
        const std::string file = folder + "/" + Language::Code(code) + ".mo";
        EXPECT_TRUE(Logged("catalogue " + file + " refused")) << file;
        EXPECT_EQ(l.Translate(std::string("关卡完成")), "关卡完成");
        EXPECT_EQ(l.Translate(std::string("Start")), "Start");
    }
}

TEST_F(LanguageTest, ASwitchReachesEveryLiveText) {
    Language& l = Start({"zh_CN"});
    GameObject* label = engine.CreateObject("Label");
    Text* text = label->AddComponent<Text>();
    text->text = "Start";
    EXPECT_EQ(text->Shown(), "开始");
    l.Set(LanguageCode::English);
    // The field still holds "Start"; Shown has to follow the current language without the text
    // being assigned again.
    EXPECT_EQ(text->Shown(), "Start");
    text->text = "关卡完成";
    EXPECT_EQ(text->Shown(), "Level complete") << "a new text is translated too";
}

}  // namespace
}  // namespace sh::test
