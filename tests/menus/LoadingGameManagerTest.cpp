/*
 * Checks the panel that greets the player when the menu opens: it shows once in a run, closes when
 * Escape is released, and closes when its link is opened. Whether it was shown is kept in a static
 * flag, so it outlasts the scene and its panel, and ResetRun starts a new run. Each test begins
 * with the menu loaded and one frame run.
 */
#include "MenusFixture.h"

using menus_test::MarkerScene;
using menus_test::MenusFixture;

namespace {

const char* kMenuWithPanel = R"({"name": "Main", "objects": [
    {"name": "FirstScreen", "components": [{"type": "LoadingGame_Manager"}]}]})";

class LoadingGameManagerTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        StartEngine({{"Splash", MarkerScene("Splash")}, {"Main", kMenuWithPanel}});
        engine->scenes().LoadNow(1);
        engine->Frame();
    }
    // Looked up on every call because a scene load replaces the panel. An inactive panel is found
    // too, so the tests can read its flag after it closes.
    sh::GameObject* panel() const { return engine->FindObject("FirstScreen"); }
};

}  // namespace

TEST_F(LoadingGameManagerTest, ShownOnlyTheFirstTimeTheMenuOpensInARun) {
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_TRUE(LoadingGame_Manager::isDisplayed);

    // Loading the menu again builds a new panel that is active in the scene text, so it has to
    // hide itself.
    engine->scenes().LoadScene(1);
    engine->Frame();  // the switch
    engine->Frame();  // the new panel's Start
    ASSERT_TRUE(panel());
    EXPECT_FALSE(panel()->activeSelf()) << "coming back to the menu must not show it again";

    // A new run shows it again.
    LoadingGame_Manager::ResetRun();
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    EXPECT_TRUE(panel()->activeSelf());
}

TEST_F(LoadingGameManagerTest, EscapeClosesThePanelWhenReleased) {
    engine->input().PressKey(sh::KeyCode::Escape);
    // The press gets a frame of its own, so that the press and the release are seen apart.
    engine->Frame();
    EXPECT_TRUE(panel()->activeSelf()) << "it closes on release, not on press";
    engine->input().ReleaseKey(sh::KeyCode::Escape);
    engine->Frame();
    EXPECT_FALSE(panel()->activeSelf());
}

TEST_F(LoadingGameManagerTest, OpenLinkOpensTheAddressAndClosesThePanel) {
    panel()->GetComponent<LoadingGame_Manager>()->OpenLink("https://sneakhouse.example.com/news");
    EXPECT_EQ(app->openedAddresses(),
              std::vector<std::string>{"https://sneakhouse.example.com/news"});
    EXPECT_TRUE(LoadingGame_Manager::isClicked);
    EXPECT_FALSE(panel()->activeSelf());
}
