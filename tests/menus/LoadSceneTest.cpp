/*
 * Tests the save-slot loader: the width of its line bar and the coroutine that loads the scene it
 * names. Each fixture test starts with the second of three scenes loaded and builds the loader and
 * its bar in code. The bar test supplies its own operation and turns the loading flag on and off
 * by hand, while the coroutine tests start _Start by name and run frames until the scene changes
 * or the failure has shown.
 */
#include "menus/LoadScene.h"

#include "MenusFixture.h"

using menus_test::MarkerScene;
using menus_test::MenusFixture;

namespace {

class LoadSceneTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        StartEngine({{"Splash", MarkerScene("Splash")},
                     {"Main", MarkerScene("Main")},
                     {"Gameplay", MarkerScene("Gameplay")}});
        // Index 1 is Main, so the loader built below belongs to that scene and goes when another
        // replaces it.
        engine->scenes().LoadNow(1);
        sh::GameObject* root = sh::GameObject::Create(*engine, "SaveSlots");
        loader = root->AddComponent<LoadScene>();
        sh::GameObject* line = sh::GameObject::Create(*engine, "LineBar", root->transform());
        rect = line->AddComponent<sh::RectTransform>();
        rect->sizeDelta = sh::Vec2(0, 12);
        loader->lineBar = line->AddComponent<sh::Image>();
    }

    sh::Ref<LoadScene> loader;
    sh::Ref<sh::RectTransform> rect;
};

}  // namespace

TEST(LineBarWidth, FullBarIs722Pixels) {
    EXPECT_FLOAT_EQ(LineBarWidth(0), 0);
    EXPECT_FLOAT_EQ(LineBarWidth(0.5f), 361);
    EXPECT_FLOAT_EQ(LineBarWidth(1), 722);
}

TEST_F(LoadSceneTest, BarWidthFollowsProgressOnlyWhileLoading) {
    auto op = std::make_shared<sh::AsyncOperation>();
    loader->async = op;
    op->ReportProgress(0.5f);

    engine->Frame();
    EXPECT_EQ(rect->sizeDelta, sh::Vec2(0, 12)) << "not loading yet: the bar must stay put";

    loader->isLoading = true;
    engine->Frame();
    EXPECT_FLOAT_EQ(rect->sizeDelta.x, 361);
    EXPECT_FLOAT_EQ(rect->sizeDelta.y, 12) << "only the width follows the load";

    // At 0.75 the bar would be 541.5 wide, so a width still at 361 proves that the cleared flag
    // stopped the update.
    op->ReportProgress(0.75f);
    loader->isLoading = false;
    engine->Frame();
    EXPECT_FLOAT_EQ(rect->sizeDelta.x, 361);
}

TEST_F(LoadSceneTest, StartLoadsTheNamedSceneInPlaceOfTheLoadedOnes) {
    loader->levelName = "Gameplay";
    loader->isLoading = true;
    loader->StartCoroutine("_Start");
    ASSERT_TRUE(loader->async) << "the load starts at once";
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    EXPECT_TRUE(engine->FindObject("GameplayMarker"));
    EXPECT_FALSE(engine->FindObject("MainMarker"));
    EXPECT_FALSE(loader) << "the save-slot menu goes with the scene it belonged to";
}

TEST_F(LoadSceneTest, StartEndsTheLoadingStateOnceTheLoadIsDone) {
    // A loader kept across loads lives to see its load finish.
    engine->DontDestroyOnLoad(loader->gameObject());
    loader->levelName = "Gameplay";
    loader->isLoading = true;
    loader->StartCoroutine("_Start");
    ASSERT_TRUE(RunUntilScene("Gameplay"));
    engine->RunFrames(2);  // one to see the load done, one to get past the last wait
    EXPECT_FALSE(loader->isLoading);
    EXPECT_TRUE(loader->async->isDone());
    EXPECT_EQ(engine->RoutineCount(), 0u) << "the routine must end after the load";
}

TEST_F(LoadSceneTest, UnknownSceneNameEndsTheLoadingStateAndIsReported) {
    ExpectEngineError("no scene named 'NoSuchLevel'");
    loader->levelName = "NoSuchLevel";
    loader->isLoading = true;
    loader->StartCoroutine("_Start");
    // Checked before a frame runs: the routine must fail and clear the flag within the
    // StartCoroutine call itself.
    EXPECT_FALSE(loader->isLoading);
    EXPECT_FALSE(loader->async);
    EXPECT_TRUE(LogMentions("NoSuchLevel"));
    // A few more frames would let a wrongly queued load show itself.
    engine->RunFrames(3);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Main");
}
