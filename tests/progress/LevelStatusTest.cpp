#include "progress/LevelStatus.h"

#include <gtest/gtest.h>

namespace sh::test {
namespace {

// The hit mark's side of the crosshair for shots from around a player, facing north (+z) or east
// (+x): ahead is up, a shot from the right turns the mark clockwise (a negative angle).
TEST(LevelStatusTest, TheHitMarkPointsWhereTheShotCameFrom) {
    struct Case {
        const char* name;
        Vec3 forward;
        Vec3 from;
        float degrees;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 1}, {0, 1.5f, 10}, 0},
        {"from the right", {0, 0, 1}, {10, 1.5f, 0}, -90},
        {"from the left", {0, 0, 1}, {-10, 1.5f, 0}, 90},
        {"from behind", {0, 0, 1}, {0, 1.5f, -10}, 180},
        {"ahead-right, facing east", {1, 0, 0}, {10, 0, -10}, -45},
    };
    const Vec3 at(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(LevelStatus::HitAngle(at, c.forward, c.from), c.degrees, 0.01f);
    }
}

}  // namespace
}  // namespace sh::test
