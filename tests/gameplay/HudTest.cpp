/*
 * Covers the play scene's HUD and the ways out of it: task rows, popups that close or freeze the
 * world on a timer, buttons that switch panels and the time scale, and scene changes. The
 * HudPanels tests drive UIController or the task registry, run the engine for a measured time and
 * read back what is shown. The SceneFlow tests instead write scene files and a build list to a
 * temporary folder, so replay, home and popup buttons go through the engine's own scene loading.
 * Time scale is shared engine state that outlives a scene, so many tests set it on purpose before
 * they act.
 */
#include "GameplayFixture.h"
#include "gameplay/GameOver.h"
#include "gameplay/Popup.h"
#include "menus/Loading.h"

#include <filesystem>
#include <thread>

namespace gameplay_test {
namespace {

using HudPanels = PlayFixture;

// A row's icon (its third child) shows whether its task is done.
std::string SpriteOf(sh::GameObject* row) {
    sh::GameObject* icon = row->childCount() > 2 ? row->GetChild(2) : nullptr;
    const sh::Image* image = icon ? icon->GetComponent<sh::Image>() : nullptr;
    return image && image->sprite ? image->sprite->path : "<none>";
}

TEST_F(HudPanels, TheTaskListHasOneRowPerTaskNumberedFromZeroWithDoneRowsMarked) {
    MarkDone({1});
    StartPlay();
    sh::GameObject* rows = Object("HUD/Tasks/Container");
    ASSERT_EQ(rows->childCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        sh::GameObject* row = rows->GetChild(i);
        EXPECT_TRUE(row->activeSelf());
        EXPECT_EQ(SpriteOf(row), i == 1 ? "sprites/task_done.png" : "sprites/task_open.png");
        EXPECT_EQ(row->GetChild(0)->GetComponent<sh::Text>()->text, "task " + std::to_string(i));
        EXPECT_EQ(row->GetChild(1)->GetComponent<sh::Text>()->text, "任务 # " + std::to_string(i));
    }
    EXPECT_FALSE(Object("HUD/RowTemplate")->activeSelf());
    // A completion during play must update the existing row in place: row 2 changes its icon while
    // its neighbour, row 3, stays open.
    Registry().TaskComplete(2);
    EXPECT_EQ(SpriteOf(rows->GetChild(2)), "sprites/task_done.png");
    EXPECT_EQ(SpriteOf(rows->GetChild(3)), "sprites/task_open.png");
}

TEST_F(HudPanels, TheTaskListOpensByItselfOnTheFirstPlayOnly) {
    StartPlay();
    EXPECT_TRUE(Shown("HUD/Tasks"));
    EXPECT_TRUE(Shown("HUD/GameStart"));
    // The first play leaves this mark in the store, which carries over to the second StartPlay;
    // that is why the list stays closed there while the start panel still opens.
    EXPECT_EQ(store->GetInt("isFirstTime"), 1);
    StartPlay();
    EXPECT_FALSE(Shown("HUD/Tasks"));
    EXPECT_TRUE(Shown("HUD/GameStart"));
}

TEST_F(HudPanels, ASceneLoadedFromAPausedScreenRuns) {
    StartEngine();
    // The time scale belongs to the engine, not to the scene, so a zero left by a pause would
    // freeze the next scene unless loading it put the scale back to 1.
    sh::Time::SetTimeScale(*engine, 0);
    Build(ReadFixture("play.json"));
    EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
}

TEST_F(HudPanels, TheTaskCompletePopupClosesFourSecondsAfterTheFirstOfTwoCompletions) {
    StartPlay();
    Registry().TaskComplete(0);
    engine->RunFor(2);
    Registry().TaskComplete(1);
    EXPECT_EQ(TextOf("HUD/TaskComplete/Done"), "task 1");
    EXPECT_EQ(TextOf("HUD/TaskComplete/Next"), "task 2");
    // The first completion was at 0 seconds and the second at 2, so this reaches 3.9 with the
    // popup still up, and the next step reaches 4.1 with it closed. Had the second completion
    // restarted the timer, it would stay until 6.
    engine->RunFor(1.9);
    EXPECT_TRUE(Shown("HUD/TaskComplete"));
    engine->RunFor(0.2);
    EXPECT_FALSE(Shown("HUD/TaskComplete"));
}

TEST_F(HudPanels, GameOverFreezesTheWorldOneSecondAfterThePopupOpens) {
    StartPlay();
    Hud().GameOver("hide in the shed");
    EXPECT_TRUE(Shown("HUD/GameOver"));
    EXPECT_EQ(TextOf("HUD/GameOver/Message"), "hide in the shed");
    // 0.9 seconds is just short of the freeze and the following 0.2 makes 1.1, just past it; the
    // popup itself is up from the start.
    engine->RunFor(0.9);
    EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
    engine->RunFor(0.2);
    EXPECT_EQ(sh::Time::timeScale(*engine), 0.f);
}

TEST_F(HudPanels, ButtonsSwitchTheirPanelAndTheTimeScale) {
    struct Case {
        const char* name;
        void (UIController::*handler)();
        const char* panel;
        bool shown;
        float timeScale;  // 0.5: left as it was
    };
    const Case cases[] = {
        {"pause", &UIController::OnCLickPause, "HUD/Pause", true, 0},
        {"resume", &UIController::OnCLickUnPause, "HUD/Pause", false, 1},
        {"task list", &UIController::OnClickShowTaskPanel, "HUD/Tasks", true, 0},
        {"close task list", &UIController::OnClickHideTaskPanel, "HUD/Tasks", false, 1},
        {"start", &UIController::OnCLickLevelStart, "HUD/GameStart", false, 0.5f},
        {"watch video", &UIController::OnCLickWatchVideo, "HUD/GameStart", true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPlay();
        // The panel starts in the opposite state to the one expected, so the check passes only if
        // the handler really switched it.
        Object(c.panel)->SetActive(!c.shown);
        // This handler is expected to leave its panel alone, so here the panel starts shown and
        // must stay shown.
        if (c.handler == &UIController::OnCLickWatchVideo) Object(c.panel)->SetActive(true);
        // 0.5 is neither the paused nor the running value, so a handler that writes 0 or 1 can be
        // told from one that does not touch the scale.
        sh::Time::SetTimeScale(*engine, 0.5f);
        (Hud().*c.handler)();
        EXPECT_EQ(Shown(c.panel), c.shown);
        EXPECT_EQ(sh::Time::timeScale(*engine), c.timeScale);
    }
    StartPlay();
    Hud().OnClickShowPopup(Object("HUD/AskHint"));
    EXPECT_TRUE(Shown("HUD/AskHint"));
}

TEST_F(HudPanels, AVideoWatchedAfterAGameOverClosesThePopupAndClearsTheFailedFlagOnly) {
    StartPlay();
    Registry().GameOver();
    // Long enough for the popup to open and for the freeze that follows it one second later.
    engine->RunFor(2.1);
    ASSERT_EQ(sh::Time::timeScale(*engine), 0.f);
    LevelsController::isGameOver = true;
    Hud().OnVideoComplete();
    EXPECT_FALSE(Shown("HUD/GameOver"));
    EXPECT_FALSE(LevelsController::isGameOver);
    // OnVideoComplete alone leaves time stopped and the player's input off. Setting those going
    // again takes GameOver's ResumePlay, which the next test binds as a second listener.
    EXPECT_EQ(sh::Time::timeScale(*engine), 0.f);
    EXPECT_FALSE(Object("Player")->GetComponent<sh::PlayerInput>()->enabled());
}

// The game-over popup's Video button, bound as the play scene binds it: the video is asked for
// through the advert facade, and only a video that paid lets the caught player go on.
TEST_F(HudPanels, AWatchedVideoLetsTheCaughtPlayerPlayOn) {
    for (const char* answer : {"Reward", "fail"}) {
        SCOPED_TRACE(answer);
        const bool paid = std::string(answer) == "Reward";
        StartPlay([](sh::Json& scene) {
            // Replaces the popup's whole component list before the scene is built, leaving just a
            // GameOver and a Button. The click runs both of its listeners, and btnWatchVideo is
            // bound on the GameOver that holds onVideoWatched, whose two listeners close the popup
            // and resume play.
            Describe(scene, "HUD/GameOver")["components"] = sh::Json::parse(R"([
              {"type": "GameOver", "onVideoWatched": [
                {"target": "HUD", "component": "UIController", "method": "OnVideoComplete"},
                {"target": "HUD/GameOver", "component": "GameOver", "method": "ResumePlay"}]},
              {"type": "Button", "onClick": [
                {"target": "HUD", "component": "UIController", "method": "OnCLickWatchVideo"},
                {"target": "HUD/GameOver", "component": "GameOver", "method": "btnWatchVideo"}]}])");
        });
        host->settings().rewardAnswer = answer;
        host->settings().rewardDelaySeconds = 0.3;
        Registry().GameOver();
        engine->RunFor(2.1);
        // Set by hand so that the check below shows the paid video clearing the flag and the
        // failed one leaving it.
        LevelsController::isGameOver = true;
        ASSERT_TRUE(Shown("HUD/GameOver"));
        ASSERT_EQ(sh::Time::timeScale(*engine), 0.f);
        ASSERT_TRUE(Shown("NeighbourCamera"));
        sh::PlayerInput* input = Object("Player")->GetComponent<sh::PlayerInput>();
        ASSERT_FALSE(input->enabled());

        // Drops the calls recorded while the game was ending, so the count below belongs to this
        // click alone.
        host->ClearCalls();
        Object("HUD/GameOver")->GetComponent<sh::Button>()->onClick.Invoke();
        EXPECT_EQ(HostCalls("ADShowReward:Reward"), 1);
        EXPECT_TRUE(Shown("HUD/GameOver")) << "the popup waits for the video";
        // The time scale is still 0 here, yet the answer due after 0.3 seconds arrives: the wait
        // for a video does not depend on game time.
        engine->RunFor(0.5);

        // Each check mirrors the answer: "Reward" closes the popup, clears the flag, gives input
        // back and turns the neighbour's camera off, while "fail" leaves all four as they were.
        EXPECT_EQ(Shown("HUD/GameOver"), !paid);
        EXPECT_EQ(LevelsController::isGameOver, !paid);
        EXPECT_EQ(input->enabled(), paid);
        EXPECT_EQ(Shown("NeighbourCamera"), !paid);
        if (paid) {
            EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
        }

        // A later video (a hint's) does not grant the continue again.
        Object("HUD/GameOver")->SetActive(true);
        // The popup is put up again and another video is asked for with a callback that does
        // nothing. If the first request's listener were still attached, a second reward would
        // close the popup here.
        AdEmpty::Instance->ShowRewardPanel("", sh::Callback(std::function<void()>([] {})));
        engine->RunFor(0.5);
        EXPECT_TRUE(Shown("HUD/GameOver"));
    }
}

TEST_F(HudPanels, TheGameOverComponentAsksForAnInterstitialEachTimeItIsShown) {
    StartPlay();
    sh::GameObject* popup = Object("HUD/GameOver");
    // Added while the popup is inactive, so nothing is asked for yet. Each activation then asks
    // once: on, off, on makes two calls.
    popup->AddComponent<GameOver>();
    EXPECT_EQ(HostCalls("ADShowChaPing"), 0) << "a hidden popup asks for nothing";
    popup->SetActive(true);
    popup->SetActive(false);
    popup->SetActive(true);
    EXPECT_EQ(HostCalls("ADShowChaPing"), 2);
    EXPECT_TRUE(Logged("游戏结束"));
}

// "First do X" goes by itself: a few seconds after it was last shown, at once when the task it
// names is done, and when a popup covers the play; another task's completion leaves it up.
TEST_F(HudPanels, ThePrerequisitePanelGoesWhenItIsOutOfDate) {
    struct Case {
        const char* name;
        std::function<void()> then;
        bool shown;
    };
    const Case cases[] = {
        {"two seconds on", [this] { engine->RunFor(2); }, true},
        {"three seconds on", [this] { engine->RunFor(3.1); }, false},
        {"shown again two seconds later, two more seconds on",
         [this] {
             // Shown at 0 and again at 2, then checked at 4 seconds. That is past the first
             // showing's three seconds but only two into the second, so showing it again must
             // restart the timer, unlike the task-complete popup's.
             engine->RunFor(2);
             Hud().ShowTaskNeedToComplete(1);
             engine->RunFor(2);
         },
         true},
        {"the named task done", [this] { Registry().TaskComplete(1); }, false},
        {"another task done", [this] { Registry().TaskComplete(2); }, true},
        {"paused",
         [this] {
             Hud().OnCLickPause();
             // One frame lets the panel notice the popup that now covers the play. The task cases
             // run no frame, so there the panel has to go within TaskComplete itself.
             engine->RunFrames(1);
         },
         false},
        {"caught",
         [this] {
             Hud().GameOver("hint");
             engine->RunFrames(1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPlay();
        // The start panel and the task list, which opens by itself on a first play, must both be
        // closed first: under an open popup the prerequisite panel does not come up, and the
        // assertion below would stop the test.
        Hud().OnCLickLevelStart();
        Hud().OnClickHideTaskPanel();
        Hud().ShowTaskNeedToComplete(1);
        ASSERT_TRUE(Shown("HUD/NeedToComplete"));
        EXPECT_EQ(TextOf("HUD/NeedToComplete/Text"), "task 1");
        c.then();
        EXPECT_EQ(Shown("HUD/NeedToComplete"), c.shown);
    }
    // Under a popup it does not come up at all.
    StartPlay();
    Hud().OnCLickLevelStart();
    Hud().OnClickShowTaskPanel();
    Hud().ShowTaskNeedToComplete(1);
    EXPECT_FALSE(Shown("HUD/NeedToComplete"));
}

// The play scene's own HUD: "first do X" and the task-complete popup are both up when a task is
// done just before a locked door is tried; neither may print over the other, on a landscape or a
// portrait screen.
TEST_F(HudPanels, ThePrerequisitePanelSitsClearOfTheTaskCompletePopup) {
    std::ifstream in(sh::test::AssetsDir() + "/scenes/Gameplay.json");
    std::stringstream text;
    text << in.rdbuf();
    sh::Json scene = sh::Json::parse(text.str());
    sh::Json hud = Describe(scene, "HUD");
    // Only the layout: the HUD's own components want the rest of the play scene.
    std::function<void(sh::Json&)> layoutOnly = [&](sh::Json& o) {
        // Keeps just the components that place things on screen, then does the same for the
        // children. The object is edited in place, so the paths used for lookups below still hold.
        sh::Json kept = sh::Json::array();
        for (auto& c : o.value("components", sh::Json::array()))
            if (c["type"] == "RectTransform" || c["type"] == "Canvas") kept.push_back(c);
        o["components"] = kept;
        // Every object is switched on, including popups that start hidden, so that both panels are
        // laid out at the same time.
        o["active"] = true;
        if (o.contains("children"))
            for (auto& child : o["children"]) layoutOnly(child);
    };
    layoutOnly(hud);
    StartEngine();
    Build(sh::Json{{"name", "Gameplay"}, {"objects", sh::Json::array({hud})}});
    // A landscape, a portrait and an extra wide screen, as anchored panels can be clear of each
    // other at one shape and collide at another.
    for (const sh::Vec2 screen : {sh::Vec2(1280, 720), sh::Vec2(720, 1280), sh::Vec2(2400, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        sh::Canvas::SetScreenSize(*engine, screen);
        // The rectangles are read only after a frame has run with the new screen size.
        engine->RunFrames(1);
        const sh::Vec4 a =
            Object("HUD/TaskNeedToComplete")->GetComponent<sh::RectTransform>()->ScreenRect();
        const sh::Vec4 b =
            Object("HUD/PopupTaskComplete")->GetComponent<sh::RectTransform>()->ScreenRect();
        // Each rectangle is x, y, width, height. Two are apart if one ends before the other begins
        // on either axis; touching edges count as apart. With a.x = 100 and a.z = 300, a ends at
        // 400, so b.x = 400 passes and b.x = 399 must be cleared by another side.
        const bool apart =
            a.x + a.z <= b.x || b.x + b.z <= a.x || a.y + a.w <= b.y || b.y + b.w <= a.y;
        EXPECT_TRUE(apart) << "panel (" << a.x << ", " << a.y << ", " << a.z << " x " << a.w
                           << ") popup (" << b.x << ", " << b.y << ", " << b.z << " x " << b.w
                           << ")";
    }
    sh::Canvas::SetScreenSize(*engine, sh::Vec2(0));
}

// Scene changes: a build list of the fixture play scene (index 0) and a menu (index 1), with
// the sprites the play scene names.
class SceneFlow : public PlayFixture {
protected:
    void SetUp() override {
        // The order matters: the base SetUp comes before dir is used, the asset files are written
        // before the engine starts on that folder, and the build list is loaded before a scene is
        // asked for by name.
        PlayFixture::SetUp();
        namespace fs = std::filesystem;
        const fs::path assets = fs::path(dir.path()) / "assets";
        fs::create_directories(assets / "sprites");
        for (const char* s : {"task_done.png", "task_open.png"})
            fs::copy_file(fs::path(sh::test::AssetsDir()) / "sprites" / s, assets / "sprites" / s);
        sh::Json play = ReadFixture("play.json");
        // The loading screen starts inactive and the Popup is not given it here, so a test has the
        // direct scene change by default and must call AttachLoadingScreen to get the other one.
        Describe(play, "HUD")["children"].push_back({{"name", "LoadingScreen"},
                                                     {"active", false},
                                                     {"components", {{{"type", "Loading"}}}}});
        Describe(play, "HUD")["children"].push_back(
            {{"name", "Popup"}, {"components", {{{"type", "Popup"}}}}});
        dir.Write("assets/scenes/Play.json", play.dump());
        dir.Write("assets/scenes/Main.json",
                  R"({"name": "Main", "objects": [{"name": "MenuMarker"}]})");
        dir.Write(
            "assets/scenes/build.json",
            R"({"scenes": [{"name": "Play", "file": "Play.json"}, {"name": "Main", "file": "Main.json"}]})");
        StartEngine(5489u, true, (fs::path(dir.path()) / "assets").string());
        ASSERT_TRUE(engine->scenes().LoadBuildList());
        auto problems = engine->scenes().LoadNow("Play");
        // Problems found while loading become test failures with their text, so a bad fixture is
        // named here and not blamed on a later check.
        for (const auto& p : problems) ADD_FAILURE() << p.Format();
        engine->RunFrames(1);
    }

    // Runs frames until the named scene is active and one of its own objects can be found, the
    // marker for "Main" or the HUD for any other name. Gives up with false after maxFrames, so a
    // load that never finishes fails the test instead of hanging it. The sleep gives a background
    // load real time to progress.
    bool RunUntilScene(const std::string& name, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (engine->scenes().activeSceneName() == name &&
                engine->FindObject(name == "Main" ? "MenuMarker" : "HUD"))
                return true;
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    Popup& PopupOf() { return *Object("HUD/Popup")->GetComponent<Popup>(); }
    void AttachLoadingScreen() { PopupOf().loading = Object("HUD/LoadingScreen"); }
};

TEST_F(SceneFlow, ReplayAndHomeRunAgainBeforeTheyLoad) {
    sh::Time::SetTimeScale(*engine, 0);
    TaskManager* before = TaskManager::instance.Get();
    Hud().OnCLickReplay();
    EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
    // The old scene is still "Play", so wait for the reloaded registry itself; the load runs in
    // the background, so frames are paced rather than spun.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 600 && TaskManager::instance.Get() == before; ++i) {
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return TaskManager::instance.Get() != before;
    }());

    Object("HUD/Pause")->SetActive(true);
    // Stopped a second time, with the pause panel open, so Home has to restart time and close the
    // panel itself rather than profit from what Replay did.
    sh::Time::SetTimeScale(*engine, 0);
    Hud().OnCLickHome();
    EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
    EXPECT_FALSE(Shown("HUD/Pause"));
    EXPECT_TRUE(RunUntilScene("Main"));
}

TEST_F(SceneFlow, APopupWithoutALoadingScreenChangesSceneAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Popup&)> press;
        const char* scene;
    };
    const Case cases[] = {
        {"home", [](Popup& p) { p.buttonHome(); }, "Main"},
        {"by index", [](Popup& p) { p.buttonChangeScene(1); }, "Main"},
        {"by name", [](Popup& p) { p.buttonChangeScene(std::string("Main")); }, "Main"},
        {"restart", [](Popup& p) { p.ButtonRestart(); }, "Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to begin in the play scene, since the popup that is pressed lives there.
        ASSERT_TRUE(RunUntilScene("Play"));
        TaskManager* before = TaskManager::instance.Get();
        sh::Time::SetTimeScale(*engine, 0);
        c.press(PopupOf());
        // Time runs again before the scene goes, as the loading screen would need it to.
        EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
        // A single frame has to be enough when there is no loading screen; the background path
        // would need RunUntilScene instead.
        engine->Frame();
        EXPECT_EQ(engine->scenes().activeSceneName(), c.scene);
        if (std::string(c.scene) == "Play") {
            // A restart keeps the scene's name, so a different registry object is the proof that
            // it was loaded again.
            EXPECT_NE(TaskManager::instance.Get(), before);
        } else {
            // Goes back to the play scene for the next case; after a restart it is already there.
            engine->scenes().LoadNow("Play");
        }
        engine->RunFrames(1);
    }
}

TEST_F(SceneFlow, APopupWithALoadingScreenGoesThroughIt) {
    AttachLoadingScreen();
    sh::Time::SetTimeScale(*engine, 0);
    PopupOf().buttonHome();
    EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
    EXPECT_TRUE(Shown("HUD/LoadingScreen"));
    // Half a second in, the old scene is still active because the loading screen holds the change
    // back; only later does the menu arrive.
    engine->RunFor(0.5);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Play");
    EXPECT_TRUE(RunUntilScene("Main"));
}

TEST_F(SceneFlow, PopupPauseResumeCloseAndQuit) {
    Popup& popup = PopupOf();
    // The popup opens and closes its own object, so it starts hidden here to make the pause button
    // do the opening.
    popup.gameObject()->SetActive(false);
    popup.buttonGamePause();
    EXPECT_TRUE(popup.gameObject()->activeSelf());
    EXPECT_EQ(sh::Time::timeScale(*engine), 0.f);
    popup.ButtonGameUnPause();
    EXPECT_FALSE(popup.gameObject()->activeSelf());
    EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
    popup.gameObject()->SetActive(true);
    // Stopped again so that closing, like resuming before it, is shown to restart time.
    sh::Time::SetTimeScale(*engine, 0);
    popup.buttonClose();
    EXPECT_FALSE(popup.gameObject()->activeSelf());
    EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
    popup.buttonExitGame();
    // Quitting is a request recorded on the engine, so the test can check it and still end
    // normally.
    EXPECT_TRUE(engine->quitRequested());
}

}  // namespace
}  // namespace gameplay_test
