// The screens a player reads, as the game's own scenes lay them out at a landscape desktop, a
// wide phone and a portrait phone: nothing cut off at the screen's edge, screens that hide what
// is behind them, a title that stays where it is read, and one way to quit the menu.
#include "main/Game.h"
#include "platform/app/App.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Ui.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sh::test {
namespace {

const Vec2 kScreens[] = {{1280, 720}, {844, 390}, {720, 1280}};

class ScreensFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions o;
        o.assetsDir = AssetsDir();
        o.dataDir = dir.File("data");
        o.echoLog = false;
        o.startFirstScene = false;
        o.frameTime = 0.02;
        game = std::make_unique<Game>(o);
    }
    void TearDown() override { Canvas::SetScreenSize(engine(), Vec2(0)); }

    Engine& engine() { return game->engine(); }
    GameObject* Obj(const std::string& path) {
        GameObject* o = engine().FindObject(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return o;
    }
    void Load(const char* scene) {
        for (const auto& p : engine().scenes().LoadNow(scene)) ADD_FAILURE() << p.Format();
        engine().RunFrames(2);
    }
    void Press(const std::string& path) {
        Button* button = Obj(path)->GetComponent<Button>();
        ASSERT_TRUE(button && button->isActiveAndEnabled()) << path;
        button->Press();
        engine().RunFrames(1);
    }
    void Tap(KeyCode k) {
        engine().input().PressKey(k);
        engine().RunFrames(1);
        engine().input().ReleaseKey(k);
        engine().RunFrames(1);
    }

    // Every shown text and button of the scene lies inside its canvas, at every screen shape,
    // once the titles have dropped in and the popups popped up.
    // What a scroll view holds may lie outside: its mask cuts it by design.
    void ExpectEverythingOnScreen(const std::string& screen) {
        engine().RunFor(2);
        for (const Vec2 size : kScreens) {
            SCOPED_TRACE(screen + " at " + std::to_string(int(size.x)) + " x " +
                         std::to_string(int(size.y)));
            Canvas::SetScreenSize(engine(), size);
            engine().RunFrames(1);
            std::function<void(GameObject*, Vec2)> walk = [&](GameObject* o, Vec2 canvas) {
                if (!o->activeInHierarchy() || o->GetComponent<RectMask>()) return;
                if (const Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas())
                    canvas = c->CanvasSize();
                const RectTransform* rt = o->GetComponent<RectTransform>();
                if (rt && canvas.x > 0 && (o->GetComponent<Text>() || o->GetComponent<Button>())) {
                    const Vec4 r = rt->ScreenRect();
                    const bool inside = r.x >= -0.5f && r.y >= -0.5f &&
                                        r.x + r.z <= canvas.x + 0.5f &&
                                        r.y + r.w <= canvas.y + 0.5f;
                    EXPECT_TRUE(inside)
                        << o->Path() << " at (" << r.x << ", " << r.y << ", " << r.z << " x " << r.w
                        << ") on a canvas of " << canvas.x << " x " << canvas.y;
                }
                for (const auto& child : o->children()) walk(child.get(), canvas);
            };
            for (const auto& root : engine().roots()) walk(root.get(), Vec2(0));
        }
        Canvas::SetScreenSize(engine(), Vec2(0));
        engine().RunFrames(1);
    }

    TempDir dir;
    std::unique_ptr<Game> game;
};

TEST_F(ScreensFitTest, TheMenusAndPopupsStayInsideTheScreen) {
    Load("Main");
    if (Obj("Canvas/FirstScreen")->activeInHierarchy()) {
        ExpectEverythingOnScreen("the first screen");
        Press("Canvas/FirstScreen/PlayButton");
    }
    ExpectEverythingOnScreen("the main menu");

    Load("Gameplay");
    Press("HUD/PopupGameStart/Panel/StartButton");
    if (Obj("HUD/PopupTasks")->activeInHierarchy()) Press("HUD/PopupTasks/Panel/CloseButton");
    ExpectEverythingOnScreen("the HUD");
    Tap(KeyCode::Escape);
    ASSERT_TRUE(Obj("GameMenu/Main")->activeInHierarchy());
    engine().RunFor(0.5);
    ExpectEverythingOnScreen("the Escape menu");
    Tap(KeyCode::Escape);
    Press("HUD/PauseButton");
    ASSERT_TRUE(Obj("HUD/PopupPause")->activeInHierarchy());
    ExpectEverythingOnScreen("the pause popup");
}

TEST_F(ScreensFitTest, AScreenThatCoversTheMenuHidesItWhole) {
    Load("Main");
    for (const char* path : {"Canvas/FirstScreen", "Canvas/LoadingScreen", "Canvas/LevelScreen",
                             "Canvas/Shop/Screen"}) {
        SCOPED_TRACE(path);
        const Image* image = Obj(path)->GetComponent<Image>();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->color.a, 1.f) << "what is behind shows through";
        const RectTransform* rt = Obj(path)->GetComponent<RectTransform>();
        EXPECT_EQ(rt->anchorMin, Vec2(0, 0));
        EXPECT_EQ(rt->anchorMax, Vec2(1, 1));
        EXPECT_EQ(rt->sizeDelta, Vec2(0, 0));
    }
}

TEST_F(ScreensFitTest, TheEscapeMenusTitleStaysWhereItIsRead) {
    Load("Gameplay");
    Press("HUD/PopupGameStart/Panel/StartButton");
    Transform* title = Obj("GameMenu/Main/Title")->transform();
    const Quat upright = title->localRotation;
    // The menu stops the world; between two visits play goes on, and so does any tween.
    for (int visit = 0; visit < 4; ++visit) {
        Tap(KeyCode::Escape);
        ASSERT_TRUE(Obj("GameMenu/Main")->activeInHierarchy());
        engine().RunFor(0.5);
        EXPECT_EQ(title->localRotation, upright) << "visit " << visit + 1;
        Tap(KeyCode::Escape);
        engine().RunFor(0.4);
    }
}

TEST_F(ScreensFitTest, TheMainMenuHasOneWayToQuitAndItAsksFirst) {
    Load("Main");
    // The first screen shows once a run: an earlier test may have passed it.
    if (Obj("Canvas/FirstScreen")->activeInHierarchy()) Press("Canvas/FirstScreen/PlayButton");
    // The menu's buttons that open a quit dialog, whichever dialog and controller they use.
    std::vector<std::string> quitters;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (const Button* b = o->GetComponent<Button>())
            for (const EventBinding& bind : b->onClick.bindings)
                if (bind.method == "OnClickExit") quitters.push_back(o->Path());
        for (const auto& child : o->children()) walk(child.get());
    };
    for (const auto& root : engine().roots()) walk(root.get());
    ASSERT_EQ(quitters.size(), 1u) << "first: " << (quitters.empty() ? "" : quitters[0]);

    Press(quitters[0]);
    EXPECT_FALSE(App::Of(engine()).quitRequested()) << "quitting asks first";
    ASSERT_TRUE(Obj("Canvas/QuitDialog")->activeInHierarchy());
    Press("Canvas/QuitDialog/Window/NoButton");
    EXPECT_FALSE(Obj("Canvas/QuitDialog")->activeInHierarchy());
    EXPECT_FALSE(App::Of(engine()).quitRequested());
    Press(quitters[0]);
    Press("Canvas/QuitDialog/Window/YesButton");
    EXPECT_TRUE(App::Of(engine()).quitRequested());
}

}  // namespace
}  // namespace sh::test
