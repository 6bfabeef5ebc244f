#include "menus/Loading.h"

#include "MenusFixture.h"
#include "support/CommaLocale.h"

using menus_test::MarkerScene;
using menus_test::MenusFixture;

// The progress times 100 is written as a short float text and cut, not rounded, to four
// characters, the point included: 0.7647059 gives "76.47059" and then "76.4". A shorter text such
// as "100" stays whole.
TEST(LoadingCounterText, PercentIsTheFloatsShortTextCutToFourCharacters) {
    struct Case {
        float progress;
        const char* want;
    };
    const Case cases[] = {
        {0.0f, "0 %"},
        {0.05f, "5 %"},
        {0.125f, "12.5 %"},
        {0.6f, "60 %"},  // 60.0000038 in float: seven digits drop the tail
        {0.7647059f, "76.4 %"},
        {0.9f, "90 %"},  // exactly 90 once multiplied in float
        {1.0f, "100 %"},
        // The product is taken in float: 66.39999 and 7.900001 there (66.4 and 7.9 in double),
        // so the cut keeps the float's digits.
        {0.664f, "66.3 %"},
        {0.079f, "7.90 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadingCounterText(c.progress), c.want) << c.progress;
}

// The language picks the separator and a region may overrule it: de_DE writes a comma, de_CH a
// point. Letter case, a dash in place of the underscore, and endings such as ".UTF-8" or "@euro"
// make no difference.
TEST(LoadingCounterText, DecimalSeparatorFollowsTheCulture) {
    struct Case {
        const char* culture;
        const char* want;  // the counter at 76.47 %
    };
    const Case cases[] = {
        {"", "76.4 %"},
        {"C", "76.4 %"},
        {"POSIX", "76.4 %"},
        {"C.UTF-8", "76.4 %"},
        {"en_US.UTF-8", "76.4 %"},
        {"zh_CN.UTF-8", "76.4 %"},
        {"de_DE.UTF-8", "76,4 %"},
        {"de_DE@euro", "76,4 %"},
        {"fr-FR", "76,4 %"},
        {"ru", "76,4 %"},
        {"PT_br", "76,4 %"},
        // A comma language in a region that writes a point.
        {"de_CH.UTF-8", "76.4 %"},
        {"es-MX", "76.4 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadingCounterText(0.7647059f, DecimalSeparatorOf(c.culture)), c.want)
            << c.culture;
    EXPECT_EQ(LoadingCounterText(0.9f, ','), "90 %") << "a whole percent has no separator";
}

// The separator is the culture's alone: a started JVM's comma C locale does not slip one in.
TEST(LoadingCounterText, SeparatorIsTheCulturesUnderACommaLocale) {
    sh::test::CommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no de_DE.UTF-8 locale on this machine; scripts/setup makes it";
    EXPECT_EQ(LoadingCounterText(0.7647059f, '.'), "76.4 %");
    EXPECT_EQ(LoadingCounterText(0.7647059f, ','), "76,4 %");
    EXPECT_EQ(LoadingCounterText(0.079f, '.'), "7.90 %");
}

// The first variable in this order that is set and not empty wins, so LC_ALL "C" beats a German
// LANG. With none set the culture is empty, which the test above shows to mean a point.
TEST(LoadingCounterText, DesktopCultureIsTheFirstOfLcAllLcNumericLangThatIsSet) {
    struct Case {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        const char* want;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, ""},      {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, "fr_FR", "en_US", "fr_FR"}, {"C", "de_DE", "de_DE", "C"},
        {"", "", "pl_PL", "pl_PL"},  // an empty variable counts as unset
    };
    // Static, so the lambda can reach the current case without capturing it. A lambda without
    // captures can also be passed as a plain function pointer.
    static const Case* current = nullptr;
    for (const Case& c : cases) {
        current = &c;
        const std::string got = CultureFromEnvironment([](const char* name) -> const char* {
            const std::string n = name;
            return n == "LC_ALL"       ? current->lcAll
                   : n == "LC_NUMERIC" ? current->lcNumeric
                   : n == "LANG"       ? current->lang
                                       : nullptr;
        });
        EXPECT_EQ(got, c.want);
    }
}

namespace {

// Handles to the parts of one screen. They turn empty when the objects are destroyed, so tests
// must check root or loading before using them after a load.
struct LoadingScreen {
    sh::Ref<sh::GameObject> root;
    sh::Ref<Loading> loading;
    sh::Ref<sh::Image> bar;
    sh::Ref<sh::Text> counter;
};

// A hidden loading screen as the menu has it, showing stale values from an earlier load.
LoadingScreen MakeLoadingScreen(sh::Engine& engine, bool withBar = true, bool withCounter = true) {
    LoadingScreen s;
    sh::GameObject* root = sh::GameObject::Create(engine, "LoadingScreen");
    root->SetActive(false);
    s.root = root;
    s.loading = root->AddComponent<Loading>();
    if (withBar) {
        sh::GameObject* bar = sh::GameObject::Create(engine, "Bar", root->transform());
        s.bar = bar->AddComponent<sh::Image>();
        s.bar->type = sh::ImageType::Filled;
        s.bar->fillAmount = 0.7f;
        s.loading->loadingBar = s.bar;
    }
    if (withCounter) {
        sh::GameObject* counter = sh::GameObject::Create(engine, "Counter", root->transform());
        s.counter = counter->AddComponent<sh::Text>();
        s.counter->text = "70 %";
        s.loading->LoadingCounter = s.counter;
    }
    return s;
}

// The load starts on the first frame at least 0.8 s of game time after the call (0.8f is a
// hair over 0.8, so on a 60 Hz frame grid that is the 48th or the 49th frame).
bool StartedOnTime(double startedAt) {
    // Accepts 0.8 up to 0.825 s: frame 48 at 0.8 and frame 49 at about 0.817 pass, frame 50 at
    // about 0.833 doesn't. The small slack below 0.8 takes up rounding in the summed frame times.
    return startedAt >= 0.8 - 1e-6 && startedAt < 0.8 + 1.5 / 60;
}

class LoadingTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        StartEngine({{"Splash", MarkerScene("Splash")},
                     {"Main", MarkerScene("Main")},
                     {"Gameplay", MarkerScene("Gameplay")}});
        engine->scenes().LoadNow(1);
    }

    // Runs frames until the screen has started its load; `startedAt` is the game time that
    // took, from now.
    bool StartTime(const LoadingScreen& s, double& startedAt) {
        const double from = engine->clock().time;
        // The screen may be destroyed during the frames, so the reference is tested before `a` is
        // read. Both outcomes end the wait, and the next line tells them apart.
        const bool ok = RunUntil([&] { return !s.loading || s.loading->a; });
        if (!ok || !s.loading) return false;  // never started, or loaded too fast to see
        startedAt = engine->clock().time - from;
        return true;
    }
};

}  // namespace

TEST_F(LoadingTest, ShowsTheScreenAtOnceAndStartsTheLoadAfterTheDelay) {
    struct Case {
        const char* what;
        std::function<void(Loading&)> start;
    };
    const Case cases[] = {
        {"by name", [](Loading& l) { l.LoadLevel(std::string("Gameplay"), 0.8f); }},
        {"by index", [](Loading& l) { l.LoadLevel(2, 0.8f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->scenes().LoadNow(1);
        LoadingScreen s = MakeLoadingScreen(*engine);
        double startedAt = -1;
        c.start(*s.loading);

        EXPECT_TRUE(s.root->activeSelf());
        EXPECT_EQ(s.bar->fillAmount, 0.f);
        EXPECT_EQ(s.counter->text, "0 %");
        EXPECT_FALSE(s.loading->a);

        ASSERT_TRUE(StartTime(s, startedAt)) << "the load never started";
        EXPECT_TRUE(StartedOnTime(startedAt)) << startedAt;

        ASSERT_TRUE(RunUntilScene("Gameplay"));
        EXPECT_EQ(engine->scenes().activeSceneBuildIndex(), 2);
        EXPECT_TRUE(engine->FindObject("GameplayMarker"));
        EXPECT_FALSE(engine->FindObject("MainMarker")) << "the load must replace the loaded scenes";
        EXPECT_FALSE(s.root) << "the loading screen belongs to the scene it replaced";
    }
}

TEST_F(LoadingTest, WaitIsInGameTimeSoAPausedGameNeverStartsTheLoad) {
    LoadingScreen s = MakeLoadingScreen(*engine);
    sh::Time::SetTimeScale(*engine, 0);
    s.loading->LoadLevel(std::string("Gameplay"), 0.8f);
    engine->RunFor(5);
    EXPECT_TRUE(s.root->activeSelf());
    EXPECT_FALSE(s.loading->a);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Main");

    // The wait was held, not dropped.
    sh::Time::SetTimeScale(*engine, 1);
    double startedAt = -1;
    ASSERT_TRUE(StartTime(s, startedAt));
    EXPECT_TRUE(StartedOnTime(startedAt)) << startedAt;
}

TEST_F(LoadingTest, DisplayFollowsTheOperationAndTheScreenGoesWhenItIsDone) {
    // Whatever the machine's locale, the host's culture decides.
    SetDisplayCulture(*engine, "en_GB");
    LoadingScreen s = MakeLoadingScreen(*engine);
    s.root->SetActive(true);
    auto op = std::make_shared<sh::AsyncOperation>();
    s.loading->a = op;

    op->ReportProgress(0.7647059f);
    engine->Frame();
    EXPECT_FLOAT_EQ(s.bar->fillAmount, 0.7647059f);
    EXPECT_EQ(s.counter->text, "76.4 %");

    SetDisplayCulture(*engine, "de_DE.UTF-8");
    op->ReportProgress(0.7647059f);
    engine->Frame();
    EXPECT_EQ(s.counter->text, "76,4 %");

    op->ReportProgress(0.9f);
    engine->Frame();
    EXPECT_EQ(s.counter->text, "90 %");
    EXPECT_TRUE(s.root);

    op->Complete();
    engine->Frame();
    EXPECT_FALSE(s.root) << "a finished load removes the loading screen";
}

TEST_F(LoadingTest, ABarThatIsNotAFillIsReportedAndMadeOne) {
    // Drawn whole, such a bar reads full while the counter says "0 %".
    ExpectEngineError("LoadingScreen/Bar:Image is not a filled image");
    LoadingScreen s = MakeLoadingScreen(*engine);
    s.bar->type = sh::ImageType::Sliced;
    s.loading->LoadLevel(std::string("Gameplay"), 0.8f);
    EXPECT_EQ(s.bar->type, sh::ImageType::Filled);
    EXPECT_EQ(s.bar->fillAmount, 0.f);
    EXPECT_EQ(s.counter->text, "0 %");
}

TEST_F(LoadingTest, ScreenWithoutBarOrCounterStillLoads) {
    LoadingScreen s = MakeLoadingScreen(*engine, false, false);
    s.loading->LoadLevel(std::string("Gameplay"), 0.1f);
    EXPECT_TRUE(s.root->activeSelf());
    ASSERT_TRUE(RunUntilScene("Gameplay"));
}

TEST_F(LoadingTest, UnknownSceneIsReportedAndTheScreenStaysUp) {
    ExpectEngineError("no scene named 'NoSuchLevel'");
    LoadingScreen s = MakeLoadingScreen(*engine);
    s.loading->LoadLevel(std::string("NoSuchLevel"), 0.1f);
    engine->RunFor(0.5);
    EXPECT_FALSE(s.loading->a);
    EXPECT_TRUE(s.root->activeSelf());
    EXPECT_TRUE(LogMentions("NoSuchLevel"));
    EXPECT_EQ(engine->scenes().activeSceneName(), "Main");
}
