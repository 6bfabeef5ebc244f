// Every text of the menu and the play scene (the HUD, the task list, the popups, the advert
// dialogs) in both languages: it changes with the language, and it fits its box on a landscape
// and a portrait screen.
#include "main/Game.h"
#include "menus/LanguageToggle.h"
#include "platform/locale/Language.h"
#include "platform/store/PrefsStore.h"
#include "platform/text/Text.h"
#include "platform/ui/Ui.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace sh::test {
namespace {

void CollectTexts(GameObject* o, std::vector<Text*>& out) {
    for (const auto& c : o->components())
        if (c->Type().IsA(Text::StaticType())) out.push_back(static_cast<Text*>(c.get()));
    for (const auto& child : o->children()) CollectTexts(child.get(), out);
}

// A text in one language only, with words in it, is one the player must be able to read in the
// other; a text in both (the consent popup) or of numbers and marks only shows as written.
bool WantsTranslation(const std::string& text) {
    static const std::regex chinese("[\xe4-\xe9][\x80-\xbf][\x80-\xbf]");
    static const std::regex latin("[A-Za-z]{2,}");
    return std::regex_search(text, chinese) != std::regex_search(text, latin);
}

class SceneTextsTest : public ::testing::Test {
protected:
    void Load(const char* scene) {
        GameOptions o;
        o.assetsDir = AssetsDir();
        o.dataDir = dir.File("data");
        o.echoLog = false;
        o.writesFiles = false;
        o.startFirstScene = false;
        o.preferredLocales = {"zh_CN"};
        game = std::make_unique<Game>(o);
        const auto problems = game->engine().scenes().LoadNow(scene);
        ASSERT_TRUE(problems.empty()) << problems.front().Format();
        // The first frames write the texts that come from code: the task list's rows, the
        // level status, the menu's labels.
        game->engine().RunFrames(2);
        for (const auto& root : game->engine().roots()) CollectTexts(root.get(), texts);
        ASSERT_GT(texts.size(), 20u);
    }
    void TearDown() override { Canvas::SetScreenSize(game->engine(), Vec2(0, 0)); }

    TempDir dir;
    std::unique_ptr<Game> game;
    std::vector<Text*> texts;
};

class EveryTextInBothLanguagesTest : public SceneTextsTest,
                                     public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { Load(GetParam()); }
};

TEST_P(EveryTextInBothLanguagesTest, EveryTextChangesWithTheLanguage) {
    Language& language = Language::Of(game->engine());
    std::ostringstream same;
    int changed = 0;
    for (Text* t : texts) {
        if (!WantsTranslation(t->text)) continue;
        language.Set(LanguageCode::Chinese);
        const std::string chinese = t->Shown();
        language.Set(LanguageCode::English);
        const std::string english = t->Shown();
        if (chinese == english)
            same << "\n  " << t->Path() << ": \"" << t->text << "\"";
        else
            ++changed;
    }
    EXPECT_TRUE(same.str().empty()) << "shown alike in both languages:" << same.str();
    EXPECT_GT(changed, 10);
}

TEST_F(SceneTextsTest, TheTaskListsRowsSpeakTheChosenLanguageOnly) {
    Load("Gameplay");
    Language& language = Language::Of(game->engine());
    int rows = 0;
    for (Text* t : texts) {
        if (t->text.rfind("任务 # ", 0) != 0) continue;
        ++rows;
        language.Set(LanguageCode::English);
        EXPECT_EQ(t->Shown(), "Task # " + t->text.substr(std::string("任务 # ").size()));
        language.Set(LanguageCode::Chinese);
        EXPECT_EQ(t->Shown(), t->text) << "the source is shown as written";
    }
    EXPECT_EQ(rows, 13) << "one row per task";
    Text* first = nullptr;
    for (Text* t : texts)
        if (t->text == "潜入邻居的花园") first = first ? first : t;
    ASSERT_NE(first, nullptr) << "the first task's row";
    language.Set(LanguageCode::English);
    EXPECT_EQ(first->Shown(), "Sneak into the neighbour's garden");
}

TEST_P(EveryTextInBothLanguagesTest, EveryTextFitsItsBoxInBothLanguagesAndShapes) {
    text::Font* font = text::Font::Default();
    if (!font) GTEST_SKIP() << "no font on this machine";
    Language& language = Language::Of(game->engine());
    std::ostringstream cut;
    for (Vec2 screen : {Vec2(1280, 720), Vec2(720, 1280)}) {
        Canvas::SetScreenSize(game->engine(), screen);
        for (LanguageCode code : {LanguageCode::Chinese, LanguageCode::English}) {
            language.Set(code);
            for (Text* t : texts) {
                const RectTransform* rt = t->gameObject()->GetComponent<RectTransform>();
                const std::string& shown = t->Shown();
                if (!rt || shown.empty()) continue;
                text::TextStyle style;
                style.fontSize = t->fontSize;
                style.alignment = t->alignment;
                style.rectSize = rt->rectSize();
                const text::TextLayout layout = text::Layout(font, shown, style);
                // Every glyph's ink inside the box: the line gap below the last line may hang
                // out, the letters may not.
                float left = 0, bottom = 0, right = 0, top = 0;
                for (const text::GlyphQuad& q : layout.quads) {
                    left = std::min(left, q.rect.x);
                    bottom = std::min(bottom, q.rect.y);
                    right = std::max(right, q.rect.x + q.rect.z);
                    top = std::max(top, q.rect.y + q.rect.w);
                }
                const float width = right - left, height = top - bottom;
                if (left < -0.5f || bottom < -0.5f || right > style.rectSize.x + 0.5f ||
                    top > style.rectSize.y + 0.5f)
                    cut << "\n  " << t->Path() << " at " << screen.x << "x" << screen.y << " in "
                        << Language::Code(code) << ": \"" << shown << "\" needs " << width << "x"
                        << height << " in a box of " << style.rectSize.x << "x" << style.rectSize.y;
            }
        }
    }
    EXPECT_TRUE(cut.str().empty()) << "cut or overflowing:" << cut.str();
}

TEST_F(SceneTextsTest, TheMenusSwitchCyclesTheLanguagesAndNamesTheOneSpoken) {
    Load("Main");
    Engine& engine = game->engine();
    auto* toggle = engine.FindObjectOfType<LanguageToggle>(true);
    ASSERT_NE(toggle, nullptr);
    const Text* label =
        engine.FindObject("Canvas/TopBar/LanguageButton/Label")->GetComponent<Text>();
    const Text* play = engine.FindObject("Canvas/PlayButton/Label")->GetComponent<Text>();
    ASSERT_EQ(Language::Of(engine).current(), LanguageCode::Chinese) << "from the locale zh_CN";
    EXPECT_EQ(label->Shown(), "中文");
    toggle->OnClickToggle();
    EXPECT_EQ(label->Shown(), "English");
    EXPECT_EQ(play->Shown(), "Play");
    EXPECT_EQ(game->store().GetString(Language::kStoreKey), "en");
    toggle->OnClickToggle();
    EXPECT_EQ(label->Shown(), "中文");
    EXPECT_EQ(play->Shown(), "开始游戏");
    // A finished game wipes the store; the menu it comes back to keeps the choice.
    game->store().DeleteAll();
    engine.scenes().LoadNow("Main");
    EXPECT_EQ(game->store().GetString(Language::kStoreKey), "zh");
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryTextInBothLanguagesTest,
                         ::testing::Values("Main", "Gameplay"));

}  // namespace
}  // namespace sh::test
