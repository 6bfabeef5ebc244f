// The props as the play scene places them: the shed door, the house's doors and windows,
// footsteps on the house and garden floors, the Escape menu and a save slot restored across a
// reload of the level; and the house as the neighbour walks it.
#include "main/Game.h"
#include "platform/anim/Animation.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/kit/Damage.h"
#include "platform/kit/KitNavigation.h"
#include "platform/kit/Neighbour.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"
#include "props/Door.h"
#include "props/LoadSave.h"
#include "props/Menu.h"
#include "support/TempDir.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sh::test {
namespace {

// Runs the whole Game on its real assets, so the paths and coordinates in these tests depend on
// the Gameplay scene as it is laid out there. Saves go to a temporary directory, which keeps one
// test's slots away from the next.
class PlaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions o;
        o.assetsDir = AssetsDir();
        o.dataDir = dir.File("data");
        o.echoLog = false;
        // Held back because Start loads Gameplay directly.
        o.startFirstScene = false;
        // A fixed step ties frames to time: the two frames that Place runs are 0.04 s.
        o.frameTime = 0.02;
        game = std::make_unique<Game>(o);
        Start();
    }
    void Start() {
        // LoadNow returns the problems it met; each is reported as a failure, but the test goes
        // on.
        for (const auto& p : engine().scenes().LoadNow("Gameplay")) ADD_FAILURE() << p.Format();
        engine().RunFrames(2);
        // The start popup has to go before the level can be played. The task list is closed only
        // if it is up.
        Press("HUD/PopupGameStart/Panel/StartButton");
        if (Obj("HUD/PopupTasks")->activeInHierarchy()) Press("HUD/PopupTasks/Panel/CloseButton");
        engine().RunFrames(2);
    }
    Engine& engine() { return game->engine(); }
    // Throws on a missing path, so a renamed object fails the test with its path in the message
    // instead of crashing on a null pointer. Where an object may rightly be absent, call
    // FindObject itself.
    GameObject* Obj(const std::string& path) {
        GameObject* o = engine().FindObject(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return o;
    }
    void Press(const std::string& path) { Obj(path)->GetComponent<Button>()->Press(); }
    // The two frames let the controller and the camera take up the new place before a key is
    // pressed.
    void Place(Vec3 at, float yaw) {
        Transform* t = Obj("Player")->transform();
        t->SetPosition(at);
        t->SetRotation(FromEuler(Vec3(0, yaw, 0)));
        engine().RunFrames(2);
    }
    // One frame with the key down and one with it up, so two taps in a row count as two presses.
    void Tap(KeyCode k) {
        engine().input().PressKey(k);
        engine().RunFrames(1);
        engine().input().ReleaseKey(k);
        engine().RunFrames(1);
    }

    // Declared before game and therefore destroyed after it, so the data directory still exists
    // while the game shuts down.
    TempDir dir;
    std::unique_ptr<Game> game;
};

TEST_F(PlaySceneTest, QOpensAndClosesTheShedDoorWithItsLockSound) {
    // Facing the leaf from outside its swing: a leaf meeting the player stops there.
    Place(Vec3(-3.6f, 0, -3.2f), -90);
    auto* anim = Obj("Environment/Garden/ShedDoor")->GetComponent<Animation>();
    auto* sound = Obj("Environment/Garden/ShedDoor")->GetComponent<AudioSource>();
    Tap(KeyCode::Q);
    ASSERT_TRUE(anim->clip) << "the look ray from the camera found no door";
    EXPECT_EQ(anim->clip->name, "shed_door_open");
    EXPECT_EQ(sound->clip->path, "sounds/door_lock.wav");
    EXPECT_TRUE(sound->isPlaying());
    engine().RunFor(1);
    EXPECT_NEAR(Obj("Environment/Garden/ShedDoor")->transform()->localEulerAngles().y, 95, 0.5);
    // Open, the leaf has swung out of the ray: Q does nothing until the player faces it again.
    Tap(KeyCode::Q);
    EXPECT_EQ(anim->clip->name, "shed_door_open");
    Place(Vec3(-4.2f, 0, -8.5f), 0);
    Tap(KeyCode::Q);
    EXPECT_EQ(anim->clip->name, "shed_door_close");
}

TEST_F(PlaySceneTest, TheNeighbourFindsItsWayFromTheGardenToEveryFloorThroughDoorsAndStairs) {
    const NavMesh& mesh = KitNavigation::Of(engine()).Mesh();
    ASSERT_TRUE(mesh.IsBuilt());
    struct Case {
        const char* room;
        Vec3 at;
    };
    // The front door is boarded up at the start, so every way in is the back door; the upper
    // rooms are behind the stairs, the basement behind the cellar steps. (The attic's steps
    // are walked up to their last two only: the attic is where the player gets away.)
    const Case cases[] = {{"study", {4.3f, 3, 7.5f}},
                          {"bedroom", {-4.3f, 3, 6}},
                          {"attic steps", {-1.7f, 5.24f, 10.15f}},
                          {"basement", {-2, -3, 8}},
                          {"kitchen", {4.2f, 0, 2.8f}},
                          {"bathroom", {4, 0, 8}},
                          {"back garden", {0, 0, 17}},
                          {"shed", {-8, 0, -5}}};
    const Vec3 garden(0, 0, -5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        const std::vector<Vec3> path = mesh.FindPath(garden, c.at);
        ASSERT_FALSE(path.empty());
        const Vec3 end = path.back();
        EXPECT_LT(glm::length(Vec2(end.x - c.at.x, end.z - c.at.z)), 0.5f);
        EXPECT_NEAR(end.y, c.at.y, 0.5f);
    }
}

TEST_F(PlaySceneTest, EveryStopOfTheNeighboursRoundIsOnTheFloorAndLeadsToTheNext) {
    const NavMesh& mesh = KitNavigation::Of(engine()).Mesh();
    const auto& round = Obj("Neighbour")->GetComponent<Neighbour>()->waypoints;
    ASSERT_GE(round.size(), 8u);
    for (size_t i = 0; i < round.size(); ++i) {
        SCOPED_TRACE("waypoint " + std::to_string(i));
        const Vec3 from = round[i]->position();
        const Vec3 to = round[(i + 1) % round.size()]->position();
        const auto onMesh = mesh.ClosestPoint(from);
        ASSERT_TRUE(onMesh.has_value());
        EXPECT_LT(glm::distance(*onMesh, from), 0.5f);
        const std::vector<Vec3> path = mesh.FindPath(from, to);
        ASSERT_FALSE(path.empty());
        EXPECT_LT(glm::distance(path.back(), to), 0.6f);
    }
}

TEST_F(PlaySceneTest, TheNeighbourOpensAClosedDoorByWalkingIntoItsDoorwayAndThePlayerDoesNot) {
    GameObject* neighbour = Obj("Neighbour");
    // Held where it is put, off its round.
    neighbour->GetComponent<Neighbour>()->SetEnabled(false);
    auto* kitchen = Obj("Environment/House/Doors/KitchenDoor/Latch")->GetComponent<Door>();
    auto* bathroom = Obj("Environment/House/Doors/BathroomDoor/Latch")->GetComponent<Door>();
    ASSERT_EQ(kitchen->num, 0);
    Place(Vec3(1.8f, 0, 11.2f), 90);  // the player in the bathroom's doorway
    neighbour->transform()->SetPosition(Vec3(1.8f, 0, 3));
    engine().RunFrames(3);
    EXPECT_EQ(kitchen->num, 1);
    EXPECT_TRUE(kitchen->_Animation->isPlaying());
    EXPECT_EQ(bathroom->num, 0);
    engine().RunFor(1);
    // Swung a quarter turn and a bit (this door opens the other way round, to -95 degrees).
    const float swing =
        Obj("Environment/House/Doors/KitchenDoor/Hinge")->transform()->localEulerAngles().y;
    EXPECT_NEAR(std::abs(std::remainder(swing, 360.f)), 95, 0.5);
    // It leaves the door open behind it.
    neighbour->transform()->SetPosition(Vec3(4, 0, 2));
    engine().RunFor(1);
    EXPECT_EQ(kitchen->num, 1);
}

TEST_F(PlaySceneTest, QWorksAHouseDoorFromEitherSide) {
    auto* door = Obj("Environment/House/Doors/KitchenDoor/Latch")->GetComponent<Door>();
    Place(Vec3(1.5f, 0, 3), 90);  // in the hall
    Tap(KeyCode::Q);
    EXPECT_EQ(door->num, 1);
    engine().RunFor(1);
    Place(Vec3(3.6f, 0, 3), -90);  // in the kitchen
    Tap(KeyCode::Q);
    EXPECT_EQ(door->num, 0);
    EXPECT_EQ(door->_Animation->clip->name, "house_door_mirror_close");
}

TEST_F(PlaySceneTest, AWindowBreaksWithTheGlassSoundAndTheNeighbourComesToLook) {
    GameObject* neighbour = Obj("Neighbour");
    auto* brain = neighbour->GetComponent<Neighbour>();
    // Downstairs in the hall, out of sight of the bathroom's window.
    neighbour->transform()->SetPosition(Vec3(0, 0, 2));
    engine().RunFrames(2);
    auto* glass = Obj("Environment/House/Windows/BathroomWindow/Glass")->GetComponent<Breakable>();
    glass->Damage(100);
    GameObject* broken = Obj("Environment/House/Windows/BathroomWindow/BrokenGlass");
    EXPECT_TRUE(broken->activeInHierarchy());
    auto* sound = broken->GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->clip->path, "sounds/glass_break.wav");
    EXPECT_TRUE(sound->isPlaying());
    engine().RunFrames(2);
    ASSERT_TRUE(brain->lastHeardNoise().has_value());
    EXPECT_LT(glm::distance(*brain->lastHeardNoise(), glass->transform()->position()), 0.1f);
    EXPECT_EQ(brain->state(), NeighbourState::Investigate);
    // It walks over to have a look: through the hall to the bathroom door.
    const float before = glm::distance(neighbour->transform()->position(), Vec3(5, 0, 9));
    engine().RunFor(3);
    EXPECT_LT(glm::distance(neighbour->transform()->position(), Vec3(5, 0, 9)), before - 2);
}

TEST_F(PlaySceneTest, FootstepsFollowTheFloorsOfTheHouseAndGarden) {
    struct Case {
        Vec3 at;
        const char* clip;  // part of the clip's name; "" for silence
    };
    const Case cases[] = {{Vec3(-3, 0, 4), "step_wood"},    {Vec3(3, 0, 8.5f), "step_metal"},
                          {Vec3(-4, 0, -12), "step_grass"}, {Vec3(0, 0, -5), "step_dirt"},
                          {Vec3(5, 0, -12), "step_water"},  {Vec3(-8, 0, -5), ""}};
    // The steps sound from the Feet child, not from Player itself.
    auto* source = Obj("Player/Feet")->GetComponent<AudioSource>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        Place(c.at, 0);
        engine().input().PressKey(KeyCode::A);
        // Only two frames, so the walk hardly leaves the chosen floor before the clip is read.
        engine().RunFrames(2);
        const std::string playing =
            source->isPlaying() && source->clip ? source->clip->path : std::string();
        // Silence needs a comparison of its own, since find with an empty text succeeds on any
        // string.
        if (*c.clip)
            EXPECT_NE(playing.find(c.clip), std::string::npos) << playing;
        else
            EXPECT_EQ(playing, "");
        engine().input().ReleaseKey(KeyCode::A);
        engine().RunFrames(1);
    }
}

TEST_F(PlaySceneTest, EscapeOpensTheMenuWithTheCursorAndASavedSlotComesBackAfterAReload) {
    Input& input = engine().input();
    EXPECT_FALSE(input.cursorVisible);
    Tap(KeyCode::Escape);
    EXPECT_TRUE(Obj("GameMenu/Main")->activeInHierarchy());
    EXPECT_TRUE(input.cursorVisible);
    // The main panel waits, then slides up into place.
    auto* mainPanel = Obj("GameMenu/Main")->GetComponent<RectTransform>();
    // Read just after the tap, while the panel still waits 40 units below its place. The 0.4 s
    // that follow cover both the wait and the slide.
    EXPECT_EQ(mainPanel->anchoredPosition, Vec2(0, -40));
    engine().RunFor(0.4);
    EXPECT_EQ(mainPanel->anchoredPosition, Vec2(0, 0));
    // The highlight frame follows the pointer over the menu's items.
    MovePointer(engine(), Obj("GameMenu/Main/Options")->GetComponent<RectTransform>()->Center());
    EXPECT_EQ(Obj("GameMenu/Main/Frame")->GetComponent<RectTransform>()->anchoredPosition,
              Vec2(0, -20));
    Press("GameMenu/Main/SaveLoad");
    // Moved before Save1 is pressed, so that the slot holds this spot. After the reload it can
    // only come from the slot, not from where the level starts the player.
    Place(Vec3(2, 0, -6), 0);
    Press("GameMenu/SaveLoad/Save1");
    EXPECT_EQ(game->store().GetInt("Saved1"), 1);
    // rfind from position 0 gives 0 only when the text begins with the prefix; what comes after it
    // is left open.
    EXPECT_EQ(Obj("GameMenu/SaveLoad/Save1/Label")->GetComponent<Text>()->text.rfind("Saved: ", 0),
              0u);
    Press("GameMenu/SaveLoad/Load1");
    // Waits at most 100 frames for the loading panel to vanish or be hidden. It uses FindObject
    // because the panel may be missing during the reload, where Obj would throw.
    for (int i = 0; i < 100 && engine().FindObject("GameMenu/Loading") &&
                    engine().FindObject("GameMenu/Loading")->activeInHierarchy();
         ++i)
        engine().RunFrames(1);
    engine().RunFrames(3);
    // The player controller settles the body onto the ground, a hair above it.
    const Vec3 at = Obj("Player")->transform()->position();
    EXPECT_NEAR(at.x, 2, 1e-3);
    EXPECT_NEAR(at.y, 0, 0.01);
    EXPECT_NEAR(at.z, -6, 1e-3);
    EXPECT_FALSE(Obj("GameMenu")->activeSelf());
    Tap(KeyCode::Escape);
    EXPECT_TRUE(Obj("GameMenu/Main/LoadEntry/Text")->activeSelf());
    Tap(KeyCode::Escape);
    EXPECT_FALSE(Obj("GameMenu")->activeSelf());
    EXPECT_FALSE(input.cursorVisible);
}

TEST_F(PlaySceneTest, ANewPlayerHearsTheHouseAndTheSoundSwitchWinsOverTheVolume) {
    auto* volume = Obj("GameMenu/Options/Sound")->GetComponent<Slider>();
    EXPECT_FALSE(game->store().HasKey("SliderSound"));
    EXPECT_FLOAT_EQ(Audio::MasterVolume(engine()), 1) << "no options saved: full volume";
    EXPECT_FLOAT_EQ(volume->value, 1) << "the bar shows it, so saving untouched keeps it";
    EXPECT_FALSE(Audio::Muted(engine()));

    struct Case {
        const char* sounds;  // the switch as stored; null: never set
        float saved;         // "SliderSound"
        bool muted;
    };
    for (const Case c : {Case{"False", 0.6f, true}, Case{"True", 0.6f, false},
                         Case{"False", 1, true}, Case{nullptr, 0.3f, false}}) {
        SCOPED_TRACE(std::string(c.sounds ? c.sounds : "unset") + " " + std::to_string(c.saved));
        if (c.sounds)
            game->store().SetString("Sounds", c.sounds);
        else
            game->store().DeleteKey("Sounds");
        game->store().SetFloat("SliderSound", c.saved);
        Start();
        EXPECT_EQ(Audio::Muted(engine()), c.muted);
        EXPECT_FLOAT_EQ(Audio::MasterVolume(engine()), c.saved) << "the chosen volume is kept";
        // Saving the options again leaves the switch as it is.
        Tap(KeyCode::Escape);
        Press("GameMenu/Main/Options");
        Press("GameMenu/Options/Save");
        EXPECT_EQ(Audio::Muted(engine()), c.muted);
        Tap(KeyCode::Escape);
    }

    // A finished game wipes the store: the next start is a new player's, at full volume.
    game->store().DeleteAll();
    Start();
    EXPECT_FALSE(Audio::Muted(engine()));
    EXPECT_FLOAT_EQ(Audio::MasterVolume(engine()), 1);
}

TEST_F(PlaySceneTest, AStoredQualityThatIsNoNumberOrOutOfRangeIsIgnoredOrClampedAndLogged) {
    // The scene's quality bar runs 0..1 in whole steps.
    struct Case {
        const char* name;
        float stored;
        int quality;
        float bar;
        const char* logged;  // null: nothing to say
    };
    const Case cases[] = {
        {"NaN", NAN, 1, 0, "\"SliderGraph\" nan is not a number; 0 used instead"},
        {"+inf", INFINITY, 1, 0, "\"SliderGraph\" inf is not a number; 0 used instead"},
        {"-inf", -INFINITY, 1, 0, "\"SliderGraph\" -inf is not a number; 0 used instead"},
        {"2^31", 2147483648.f, 2, 1, "\"SliderGraph\" 2.14748e+09 is outside 0..1; 1 used instead"},
        {"-1", -1, 1, 0, "\"SliderGraph\" -1 is outside 0..1; 0 used instead"},
        {"0.5", 0.5f, 2, 1, nullptr},
        {"2", 2, 2, 1, "\"SliderGraph\" 2 is outside 0..1; 1 used instead"},
    };
    App& app = App::Of(engine());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->store().SetFloat("SliderGraph", c.stored);
        app.qualityLevel = 0;
        engine().logger().StartCapture();
        engine().logger().ClearCapture();
        Start();
        EXPECT_EQ(app.qualityLevel, c.quality);
        EXPECT_FLOAT_EQ(Obj("GameMenu/Options/Quality")->GetComponent<Slider>()->value, c.bar);
        const auto lines = engine().logger().CapturedTexts(true);
        const auto said = [&](const std::string& part) {
            return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(part) != std::string::npos;
            });
        };
        if (c.logged)
            EXPECT_EQ(said(std::string("Player/CameraRig/Camera:Menu: stored ") + c.logged), 1);
        else
            EXPECT_EQ(said("\"SliderGraph\""), 0);
        EXPECT_EQ(said("quality level"), 0) << "no level out of range reaches the app";
        // The store keeps what it held; only its use is mended.
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(game->store().GetFloat("SliderGraph")));
        else
            EXPECT_EQ(game->store().GetFloat("SliderGraph"), c.stored);
    }
}

}  // namespace
}  // namespace sh::test
