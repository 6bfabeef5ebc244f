// The game-over camera's sweep: its steps, its target, the points read anew each step, a wall
// between the target and the camera; and the play scene's own catch view, wherever the catch is.
#include "GameplayFixture.h"
#include "gameplay/GameoverCameraAnim.h"
#include "main/Game.h"
#include "platform/kit/Neighbour.h"

namespace gameplay_test {
namespace {

class CameraSweep : public PlayFixture {
protected:
    // A hidden camera between two points 10 units apart, looking at a target beside the line.
    GameoverCameraAnim* MakeCamera(float speed, sh::Vec3 end = sh::Vec3(10, 2, 0)) {
        sh::GameObject* start = sh::GameObject::Create(*engine, "SweepStart");
        start->transform()->SetPosition(sh::Vec3(0, 2, 0));
        sh::GameObject* stop = sh::GameObject::Create(*engine, "SweepEnd");
        stop->transform()->SetPosition(end);
        sh::GameObject* target = sh::GameObject::Create(*engine, "Target");
        target->transform()->SetPosition(sh::Vec3(5, 0, 5));
        sh::GameObject* camera = sh::GameObject::Create(*engine, "Camera");
        camera->SetActive(false);
        auto* sweep = camera->AddComponent<GameoverCameraAnim>();
        sweep->startPoint = start;
        sweep->endPoint = stop;
        sweep->Speed = speed;
        sweep->lookAtObject = target->transform();
        return sweep;
    }
    // Where the camera stands after each of the next frames.
    std::vector<float> XPerFrame(GameoverCameraAnim& sweep, int frames) {
        std::vector<float> xs;
        for (int i = 0; i < frames; ++i) {
            engine->Frame();
            xs.push_back(sweep.transform()->position().x);
        }
        return xs;
    }
};

TEST_F(CameraSweep, TheStepGrowsWithTheDistanceAndTheLastPlacementIsTheEndPoint) {
    StartEngine();
    GameoverCameraAnim* sweep = MakeCamera(1);
    sweep->gameObject()->SetActive(true);
    // Shown: the first placement is one step along already; then one step a frame.
    EXPECT_FLOAT_EQ(sweep->transform()->position().x, 2.5f);
    const std::vector<float> xs = XPerFrame(*sweep, 6);
    // The fraction goes 0.5, 0.75, 1 and then stays at 1. Quarters of 10 are exact in binary, so
    // the floats can be compared without a tolerance.
    EXPECT_EQ(xs, (std::vector<float>{5, 7.5f, 10, 10, 10, 10}));
    EXPECT_EQ(sweep->transform()->position(), sh::Vec3(10, 2, 0));
    // Always facing the target.
    const sh::Vec3 toTarget = glm::normalize(sh::Vec3(5, 0, 5) - sh::Vec3(10, 2, 0));
    EXPECT_LT(glm::distance(sweep->transform()->forward(), toTarget), 1e-4f);
    EXPECT_TRUE(Logged("distance  :  10"));
    EXPECT_TRUE(Logged("updatedDistance:  0.25"));
    EXPECT_TRUE(Logged("Final Speed:  0.25"));
}

TEST_F(CameraSweep, SpeedScalesTheStep) {
    struct Case {
        const char* name;
        float speed;
        std::vector<float> xs;  // the first placement, then one per frame
    };
    // The speed multiplies the step of 0.25: 4 makes it 1, which puts the first placement on the
    // end point, and 0.5 makes it 0.125, or 1.25 units. A negative speed stays at the start
    // instead of moving behind it.
    const Case cases[] = {
        {"standing still", 0, {0, 0, 0, 0}},
        {"backwards", -1, {0, 0, 0, 0}},
        {"one step", 4, {10, 10, 10, 10}},
        {"half speed", 0.5f, {1.25f, 2.5f, 3.75f, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartEngine();
        GameoverCameraAnim* sweep = MakeCamera(c.speed);
        sweep->gameObject()->SetActive(true);
        // Read before any frame runs, because showing the camera has already placed it.
        std::vector<float> xs{sweep->transform()->position().x};
        for (float x : XPerFrame(*sweep, 3)) xs.push_back(x);
        EXPECT_EQ(xs, c.xs);
    }
}

TEST_F(CameraSweep, EachPlacementReadsThePointsWhereTheyAreNow) {
    StartEngine();
    GameoverCameraAnim* sweep = MakeCamera(1);
    sweep->gameObject()->SetActive(true);
    // Moved after the first placement. The fraction goes on from 0.25 to 0.5, and half of the new
    // 20 units is 10. A step measured again over the longer distance would not give this value.
    sweep->endPoint->transform()->SetPosition(sh::Vec3(20, 2, 0));
    EXPECT_EQ(XPerFrame(*sweep, 1), std::vector<float>{10});
}

TEST_F(CameraSweep, ShowingTheCameraAgainStartsANewSweep) {
    StartEngine();
    GameoverCameraAnim* sweep = MakeCamera(1);
    sweep->gameObject()->SetActive(true);
    // Three frames reach the end point, so the sweep is over before the camera is hidden.
    XPerFrame(*sweep, 5);
    sweep->gameObject()->SetActive(false);
    sweep->gameObject()->SetActive(true);
    // A fraction kept from the finished sweep would put the camera at 10 here.
    EXPECT_FLOAT_EQ(sweep->transform()->position().x, 2.5f);
}

// The camera keeps a clear view of its target: scenery standing in the line brings it in to the
// near side, while a character or a loose item (anything with a body) does not.
TEST_F(CameraSweep, AWallBetweenTheTargetAndThePlacementBringsTheCameraInFront) {
    struct Case {
        const char* name;
        bool wall;
        bool body;
        float distance;  // from the target, where the sweep ends
    };
    const sh::Vec3 target(5, 0, 5), end(10, 2, 0);
    const float full = glm::distance(target, end);
    // The wall's near face (z 1.1) meets the line 0.78 of the way along it; the camera stops
    // 0.3 short of it.
    const Case cases[] = {
        {"nothing in the way", false, false, full},
        {"a wall", true, false, 0.78f * full - 0.3f},
        {"a character", true, true, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartEngine();
        if (c.wall)
            Make("Wall", sh::Vec3(10, 1, 1), [&](sh::GameObject& o) {
                o.AddComponent<sh::BoxCollider>()->size = sh::Vec3(6, 4, 0.2f);
                if (c.body) o.AddComponent<sh::Rigidbody>()->isKinematic = true;
            });
        engine->RunFrames(1);
        GameoverCameraAnim* sweep = MakeCamera(1);
        sweep->gameObject()->SetActive(true);
        XPerFrame(*sweep, 4);
        const sh::Vec3 at = sweep->transform()->position();
        EXPECT_NEAR(glm::distance(at, target), c.distance, 0.02f);
        EXPECT_LT(glm::distance(glm::normalize(at - target), glm::normalize(end - target)), 1e-3f)
            << "on the line from the target to the end point";
        const sh::Vec3 toTarget = glm::normalize(target - at);
        EXPECT_LT(glm::distance(sweep->transform()->forward(), toTarget), 1e-4f);
    }
}

// The play scene caught the player with a view of a wall from inside it, wherever the catch
// was. The neighbour is set down facing the player a step away and lets his blow fall; the view
// that follows stands in the open, with nothing between it and the catch.
TEST(CatchView, TheGameOverCameraSeesTheCatchFromOutsideTheWalls) {
    struct Case {
        const char* where;
        sh::Vec3 neighbour;
        float yaw;  // the neighbour's, towards the player
    };
    const Case cases[] = {
        {"back garden, by the house's north wall", {3, 0, 13.6f}, 180},
        {"back garden, out in the open", {2, 0, 17}, 0},
        {"hall, facing its east wall", {0.5f, 0, 4.5f}, 90},
        {"study, upstairs", {4.3f, 3, 7.5f}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        sh::test::TempDir dir;
        sh::GameOptions o;
        o.assetsDir = sh::test::AssetsDir();
        o.dataDir = dir.File("data");
        o.echoLog = false;
        o.startFirstScene = false;
        o.frameTime = 0.02;
        sh::Game game(o);
        sh::Engine& engine = game.engine();
        for (const auto& p : engine.scenes().LoadNow("Gameplay")) ADD_FAILURE() << p.Format();
        engine.RunFrames(2);
        engine.FindObject("HUD/PopupGameStart/Panel/StartButton")
            ->GetComponent<sh::Button>()
            ->Press();
        engine.FindObject("HUD/PopupTasks/Panel/CloseButton")->GetComponent<sh::Button>()->Press();
        sh::GameObject* neighbour = engine.FindObject("Neighbour");
        const sh::Quat turn = sh::FromEuler(sh::Vec3(0, c.yaw, 0));
        neighbour->transform()->SetPosition(c.neighbour);
        neighbour->transform()->SetRotation(turn);
        engine.FindObject("Player")->transform()->SetPosition(c.neighbour +
                                                              turn * sh::Vec3(0, 0.05f, 0.9f));
        sh::GameObject* camera = engine.FindObject("NeighbourCamera");
        for (int i = 0; i < 250 && !camera->activeInHierarchy(); ++i) engine.Frame();
        ASSERT_TRUE(camera->activeInHierarchy()) << "no catch";
        engine.RunFor(0.4);

        sh::PhysicsSystem& physics = *sh::PhysicsSystem::Of(engine);
        const auto scenery = [](const sh::Collider* collider) {
            return collider && !collider->isTrigger && !collider->attachedRigidbody();
        };
        const sh::Vec3 at = camera->transform()->position();
        for (sh::Collider* inside : physics.OverlapSphere(at, 0.1f))
            EXPECT_FALSE(scenery(inside))
                << "the camera stands in " << inside->gameObject()->Path();
        const sh::Transform* target =
            camera->GetComponent<GameoverCameraAnim>()->lookAtObject.Get();
        ASSERT_NE(target, nullptr);
        const sh::Vec3 focus = target->position();
        EXPECT_LT(glm::distance(focus, neighbour->transform()->position() + sh::Vec3(0, 1.3f, 0)),
                  1.f)
            << "the view follows the catch";
        const float length = glm::distance(at, focus);
        for (const sh::RaycastHit& hit : physics.RaycastAll(at, (focus - at) / length, length))
            EXPECT_FALSE(scenery(hit.collider)) << hit.gameObject()->Path() << " hides the catch";
        EXPECT_GT(glm::dot(camera->transform()->forward(), glm::normalize(focus - at)), 0.99f);
    }
}

}  // namespace
}  // namespace gameplay_test
