// Ray casts and sphere overlaps against one small level: distances, normals, which collider of a
// body was hit, and what masks, triggers and range leave out.
#include "WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sh::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Looking down +x from (0, 1, 0): a trigger (face at 1.0), glass on the ignore-ray-cast layer
// (face at 2.95), a wall (face at 4.5). Down +z a ball (4.5); down -z a two-box body (4.5); and
// off to the side a mesh ledge at y = 0.5.
class WorldQueries : public ::testing::Test {
protected:
    // Nothing is stepped after the level is built, so most queries below run on bodies no step has
    // processed: creating a body must be enough to make it visible to them.
    void SetUp() override {
        floor = world.CreateBody(Floor(1));
        wall = world.CreateBody(StaticBox(2, {5.0f, 1.0f, 0.0f}, {0.5f, 2.0f, 2.0f}));
        glass = world.CreateBody(
            StaticBox(3, {3.0f, 1.0f, 0.0f}, {0.05f, 2.0f, 2.0f}, false, kIgnoreRaycastLayer));
        trigger = world.CreateBody(StaticBox(4, {1.5f, 1.0f, 0.0f}, {0.5f, 2.0f, 2.0f}, true));

        BodyDesc ball;
        ball.userId = 5;
        ball.position = {0.0f, 1.0f, 5.0f};
        ball.shapes.push_back(ShapeDesc::Sphere(0.5f));
        world.CreateBody(ball);

        BodyDesc pair;
        pair.userId = 6;
        pair.position = {0.0f, 1.0f, -5.0f};
        // The boxes cover x from -1.5 to -0.5 and from 0.5 to 1.5. The gap between them matters to
        // the overlap table, and the order of the two lines fixes their collider indices 0 and 1.
        pair.shapes.push_back(ShapeDesc::Box(glm::vec3(0.5f), {-1.0f, 0.0f, 0.0f}));
        pair.shapes.push_back(ShapeDesc::Box(glm::vec3(0.5f), {1.0f, 0.0f, 0.0f}));
        twoBoxes = world.CreateBody(pair);

        BodyDesc ledge;
        ledge.userId = 7;
        // The body keeps its default pose, so the vertices are used as world coordinates; two
        // triangles make the 2 m square.
        ledge.shapes.push_back(ShapeDesc::Mesh({{-10.0f, 0.5f, -1.0f},
                                                {-8.0f, 0.5f, -1.0f},
                                                {-8.0f, 0.5f, 1.0f},
                                                {-10.0f, 0.5f, 1.0f}},
                                               {0, 1, 2, 0, 2, 3}));
        world.CreateBody(ledge);
    }

    PhysicsWorld world;
    BodyId floor = kNoBody, wall = kNoBody, glass = kNoBody, trigger = kNoBody;
    BodyId twoBoxes = kNoBody;
};

struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    std::uint32_t mask;
    bool hitTriggers;
    std::optional<std::uint64_t> user;  // nothing hit when empty
    // Position in the body's collider list, which follows the order in which the shapes were
    // added.
    std::size_t colliderIndex;
    float distance;
    glm::vec3 normal;
};

TEST_F(WorldQueries, RaycastTable) {
    const glm::vec3 eye{0.0f, 1.0f, 0.0f};
    const glm::vec3 px{1.0f, 0.0f, 0.0f};
    const std::uint32_t all = kAllLayersMask;
    const std::uint32_t dflt = kDefaultRaycastMask;
    // Each row changes one thing at a time against the same level. The range rows bracket the
    // wall's face at 4.5: 4.4 must miss and 4.51 must hit. The last row starts under the ledge,
    // whose triangles are hit from behind as well, with the normal turned towards the ray.
    const RayCase cases[] = {
        {"trigger and glass are passed by default", eye, px, 100, dflt, false, 2, 0, 4.5f, -px},
        {"trigger hit when asked", eye, px, 100, dflt, true, 4, 0, 1.0f, -px},
        {"glass hit with every layer", eye, px, 100, all, false, 3, 0, 2.95f, -px},
        {"only the glass layer", eye, px, 100, LayerBit(kIgnoreRaycastLayer), true, 3, 0, 2.95f,
         -px},
        {"wall beyond max distance", eye, px, 4.4f, dflt, false, std::nullopt, 0, 0, {}},
        {"wall just within max distance", eye, px, 4.51f, dflt, false, 2, 0, 4.5f, -px},
        {"wall's layer masked out",
         eye,
         px,
         100,
         dflt & ~LayerBit(kDefaultLayer),
         false,
         std::nullopt,
         0,
         0,
         {}},
        {"floor below", eye, {0, -1, 0}, 100, dflt, false, 1, 0, 1.0f, {0, 1, 0}},
        {"ball, direction not unit length",
         eye,
         {0, 0, 10},
         100,
         dflt,
         false,
         5,
         0,
         4.5f,
         {0, 0, -1}},
        {"second box of a two-box body",
         {1, 1, 0},
         {0, 0, -1},
         100,
         dflt,
         false,
         6,
         1,
         4.5f,
         {0, 0, 1}},
        {"first box of a two-box body",
         {-1, 1, 0},
         {0, 0, -1},
         100,
         dflt,
         false,
         6,
         0,
         4.5f,
         {0, 0, 1}},
        {"mesh ledge", {-9, 3, 0}, {0, -1, 0}, 100, dflt, false, 7, 0, 2.5f, {0, 1, 0}},
        {"mesh ledge from below faces the ray",
         {-9, 0.1f, 0},
         {0, 1, 0},
         100,
         dflt,
         false,
         7,
         0,
         0.4f,
         {0, -1, 0}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RayHit> hit =
            world.Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.hitTriggers);
        // Compares hit or miss first. It is an assert because the lines below read the hit, and a
        // row expecting a miss has nothing more to check.
        ASSERT_EQ(hit.has_value(), c.user.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->userId, *c.user);
        EXPECT_EQ(hit->collider, world.Colliders(hit->body).at(c.colliderIndex));
        EXPECT_EQ(world.UserId(hit->body), *c.user);
        // Distances are in metres whatever the length of the direction: the row with {0, 0, 10}
        // still expects 4.5, not 0.45.
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f);
        // The direction is normalised here too, or that row would expect a point 45 m away.
        glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_NEAR(glm::length(hit->point - expectedPoint), 0.0f, 1e-3f);
    }
}

TEST_F(WorldQueries, RaycastAllListsEachColliderOnceNearestFirst) {
    // Reduces the hits to user ids in the order returned, so one compare covers content, order and
    // duplicates.
    auto users = [](const std::vector<RayHit>& hits) {
        std::vector<std::uint64_t> out;
        for (const RayHit& h : hits) out.push_back(h.userId);
        return out;
    };
    const glm::vec3 eye{0.0f, 1.0f, 0.0f};
    // The faces lie at 1.0, 2.95 and 4.5, which gives trigger, glass, wall, the reverse of their
    // user ids. The order therefore can't come from creation.
    EXPECT_THAT(users(world.RaycastAll(eye, {1, 0, 0}, 100, kAllLayersMask, true)),
                ElementsAre(4u, 3u, 2u));
    // A range of 3.0 falls between the glass and the wall and cuts off only the wall.
    EXPECT_THAT(users(world.RaycastAll(eye, {1, 0, 0}, 3.0f, kAllLayersMask, true)),
                ElementsAre(4u, 3u));
    // With the default arguments both the glass layer and triggers are left out.
    EXPECT_THAT(users(world.RaycastAll(eye, {1, 0, 0}, 100)), ElementsAre(2u));
    // Along the two-box body's length both boxes are listed.
    std::vector<RayHit> both = world.RaycastAll({-3, 1, -5}, {1, 0, 0}, 100);
    // Two entries, not four: the ray enters and leaves each box, but only the entry is reported.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].collider, world.Colliders(twoBoxes)[0]);
    EXPECT_EQ(both[1].collider, world.Colliders(twoBoxes)[1]);
    // From x = -3 the near faces at -1.5 and 0.5 are 1.5 and 3.5 away.
    EXPECT_NEAR(both[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(both[1].distance, 3.5f, 1e-3f);
}

// Boxes are met by their own exact test: a turned one is hit on the face the ray meets, at the
// right distance, with that face's normal; a ray that passes its corner or stops short misses.
TEST_F(WorldQueries, TurnedBoxIsHitOnTheFaceTheRayMeets) {
    BodyDesc d = StaticBox(8, {0.0f, 1.0f, 20.0f}, glm::vec3(1.0f));
    d.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    world.CreateBody(d);
    // Turned by 45 degrees, the box of half size 1 has its corners 1.414 from the centre along x
    // and z.
    const float r2 = std::sqrt(2.0f);
    struct Case {
        const char* name;
        float z, range;
        std::optional<float> distance;
        glm::vec3 normal;
    };
    // At z = 20.5 the slanted face is met at x = -(1.414 - 0.5) = -0.914, so 9.086 from the start
    // at -10; an unturned box would give 9. The corner ends at z = 21.414, just short of 21.5.
    // Through the centre line the nearest corner is 8.586 away, out of reach of a range of 8.
    const Case cases[] = {
        {"on one face", 20.5f, 30, 10.0f - r2 + 0.5f, glm::normalize(glm::vec3(-1, 0, 1))},
        {"on the other face", 19.5f, 30, 10.0f - r2 + 0.5f, glm::normalize(glm::vec3(-1, 0, -1))},
        {"past its corner", 21.5f, 30, std::nullopt, {}},
        {"stopping short of it", 20.0f, 8, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RayHit> hit = world.Raycast({-10, 1, c.z}, {1, 0, 0}, c.range);
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->userId, 8u);
        EXPECT_NEAR(hit->distance, *c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f);
    }
}

TEST_F(WorldQueries, OverlapSphereTable) {
    struct Case {
        const char* name;
        glm::vec3 center;
        float radius;
        std::uint32_t mask;
        bool hitTriggers;
        std::vector<std::uint64_t> users;  // one entry per collider
    };
    // The floor rows differ only in height: a sphere of 0.1 reaches down to -0.05 from 0.05 but
    // only to 0.1 from 0.2. In the gap of the two-box body each box is 0.5 away, so a radius of
    // 0.6 touches both and the body is listed twice.
    const Case cases[] = {
        {"inside the trigger, triggers left out", {1.5f, 1, 0}, 0.2f, kAllLayersMask, false, {}},
        {"inside the trigger", {1.5f, 1, 0}, 0.2f, kAllLayersMask, true, {4}},
        {"resting in the floor", {0, 0.05f, 0}, 0.1f, kAllLayersMask, false, {1}},
        {"hovering above the floor", {0, 0.2f, 0}, 0.1f, kAllLayersMask, false, {}},
        {"between both boxes of a body", {0, 1, -5}, 0.6f, kAllLayersMask, false, {6, 6}},
        {"glass", {3, 1, 0}, 0.1f, kAllLayersMask, false, {3}},
        {"glass masked out", {3, 1, 0}, 0.1f, ~LayerBit(kIgnoreRaycastLayer), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint64_t> users;
        for (const OverlapHit& h : world.OverlapSphere(c.center, c.radius, c.mask, c.hitTriggers)) {
            EXPECT_EQ(world.ColliderBody(h.collider), h.body);
            users.push_back(h.userId);
        }
        // The order is compared as well, which is harmless here because no row expects two
        // different users.
        EXPECT_EQ(users, c.users);
    }
}

TEST_F(WorldQueries, LayerChangeDisableAndColliderEditsApplyBeforeAnyStep) {
    const glm::vec3 eye{0.0f, 1.0f, 0.0f};
    // Zero stands for no hit; no body in this level has that user id.
    auto firstUser = [&] {
        auto hit = world.Raycast(eye, {1, 0, 0}, 100);
        return hit ? hit->userId : 0u;
    };
    ASSERT_EQ(firstUser(), 2u);
    // Default casts skip the glass only because of its layer, so moving it to the default layer
    // puts it in front of the wall.
    world.SetLayer(glass, kDefaultLayer);
    EXPECT_EQ(firstUser(), 3u);
    world.SetBodyEnabled(glass, false);
    EXPECT_EQ(firstUser(), 2u);
    world.SetBodyEnabled(glass, true);
    EXPECT_EQ(firstUser(), 3u);
    // Here the body stays enabled and only its single collider goes, which must have the same
    // effect on the ray.
    world.SetColliderEnabled(world.Colliders(glass)[0], false);
    EXPECT_EQ(firstUser(), 2u);

    // A solid box added to the trigger's body stops the ray at the trigger's place.
    ColliderId added = world.AddCollider(trigger, ShapeDesc::Box({0.1f, 0.1f, 0.1f}));
    ASSERT_NE(added, kNoCollider);
    auto hit = world.Raycast(eye, {1, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, added);
    EXPECT_NEAR(hit->distance, 1.4f, 1e-3f);
    world.RemoveCollider(added);
    EXPECT_FALSE(world.HasCollider(added));
    // With the solid box gone the body is a mere trigger again and the ray goes on to the wall.
    EXPECT_EQ(firstUser(), 2u);
}

TEST_F(WorldQueries, OffsetColliderFollowsTheBodyPose) {
    BodyDesc post;
    post.userId = 8;
    post.position = {10.0f, 1.0f, 10.0f};
    post.shapes.push_back(ShapeDesc::Box(glm::vec3(0.25f), {2.0f, 0.0f, 0.0f}));
    BodyId id = world.CreateBody(post);
    EXPECT_EQ(world.Position(id), glm::vec3(10.0f, 1.0f, 10.0f));  // the body, not its collider
    // Starts 5 m above the point and reaches 5 m below the floor's level near y = 0 at most, so a
    // miss of the post still hits the floor. That is why the user id is checked and not just the
    // presence of a hit.
    auto below = [&](glm::vec3 p) { return world.Raycast(p + glm::vec3(0, 5, 0), {0, -1, 0}, 10); };
    ASSERT_TRUE(below({12.0f, 1.0f, 10.0f}));
    EXPECT_EQ(below({12.0f, 1.0f, 10.0f})->userId, 8u);

    // A quarter turn about +y carries the offset from +x to -z.
    world.SetRotation(id, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_EQ(below({12.0f, 1.0f, 10.0f})->userId, 1u);
    ASSERT_TRUE(below({10.0f, 1.0f, 8.0f}));
    EXPECT_EQ(below({10.0f, 1.0f, 8.0f})->userId, 8u);
    // The turn is about the body's origin; turning about the collider's centre would have moved
    // the body.
    EXPECT_NEAR(glm::length(world.Position(id) - glm::vec3(10.0f, 1.0f, 10.0f)), 0.0f, 1e-5f);
}

TEST_F(WorldQueries, TriggerOfAFallingBodyIsFoundWhereTheBodyIsNow) {
    BodyDesc ball = DynamicSphere(9, {-20.0f, 5.0f, 0.0f}, 0.1f);
    // The trigger is the second shape, index 1, and encloses the solid sphere, so a ray from above
    // meets it first.
    ball.shapes.push_back(ShapeDesc::Sphere(0.5f).AsTrigger());
    BodyId id = world.CreateBody(ball);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    float y = world.Position(id).y;
    // Makes sure the body has moved by more than a metre; otherwise a trigger left behind at the
    // starting point would go unnoticed.
    ASSERT_LT(y, 4.0f);
    auto hit = world.Raycast({-20.0f, 10.0f, 0.0f}, {0, -1, 0}, 20, kAllLayersMask, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, world.Colliders(id)[1]);
    // The top of the trigger is half a metre above the body's current centre.
    EXPECT_NEAR(hit->distance, 10.0f - (y + 0.5f), 1e-3f);
}

TEST_F(WorldQueries, BadQueriesAreLoggedAndFindNothing) {
    LogCapture logs;
    // One expected text covers the four refused queries, as each message carries this ending.
    logs.ExpectEngineError("; no hit");
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 0}, 10));
    // The capture keeps earlier messages, so each check looks for words of its own reason.
    EXPECT_TRUE(logs.Contains("direction is zero"));
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {1, 0, 0}, -1));
    EXPECT_TRUE(logs.Contains("negative distance"));
    EXPECT_THAT(world.RaycastAll({NAN, 1, 0}, {1, 0, 0}, 10), IsEmpty());
    EXPECT_TRUE(logs.Contains("not finite"));
    EXPECT_THAT(world.OverlapSphere({0, 1, 0}, -0.5f), IsEmpty());
    EXPECT_TRUE(logs.Contains("OverlapSphere"));
    // Unbounded rays are fine and reach the wall.
    auto far = world.Raycast({0, 1, 0}, {1, 0, 0}, INFINITY);
    // Infinity is accepted as a range, though not as a coordinate of the origin.
    ASSERT_TRUE(far);
    EXPECT_EQ(far->userId, 2u);
}

}  // namespace
}  // namespace sh::test
