#include "GameplayFixture.h"
#include "gameplay/GameoverCameraAnim.h"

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
        std::vector<float> xs{sweep->transform()->position().x};
        for (float x : XPerFrame(*sweep, 3)) xs.push_back(x);
        EXPECT_EQ(xs, c.xs);
    }
}

TEST_F(CameraSweep, EachPlacementReadsThePointsWhereTheyAreNow) {
    StartEngine();
    GameoverCameraAnim* sweep = MakeCamera(1);
    sweep->gameObject()->SetActive(true);
    sweep->endPoint->transform()->SetPosition(sh::Vec3(20, 2, 0));
    EXPECT_EQ(XPerFrame(*sweep, 1), std::vector<float>{10});
}

TEST_F(CameraSweep, ShowingTheCameraAgainStartsANewSweep) {
    StartEngine();
    GameoverCameraAnim* sweep = MakeCamera(1);
    sweep->gameObject()->SetActive(true);
    XPerFrame(*sweep, 5);
    sweep->gameObject()->SetActive(false);
    sweep->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(sweep->transform()->position().x, 2.5f);
}

}  // namespace
}  // namespace gameplay_test
