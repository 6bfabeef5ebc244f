#include "platform/kit/NavMesh.h"

#include "platform/core/Log.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace sh {
namespace {

// Builds triangle soups the way level geometry arrives: quads wound counter-clockwise seen from
// their front face.
struct Soup {
    NavMeshInput input;

    // The corner order decides which way the quad faces. It is split along the a-c diagonal into
    // triangles a b c and a c d. The base index is read before the corners are appended, so a
    // second quad gets indices 4 5 6 and 4 6 7 and shares no vertices with the first.
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        const auto base = std::uint32_t(input.vertices.size());
        input.vertices.insert(input.vertices.end(), {a, b, c, d});
        input.indices.insert(input.indices.end(),
                             {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Going along +z first and then along +x makes the normal, (b - a) x (c - a), point up to +y.
    void Floor(float minX, float minZ, float maxX, float maxZ, float y = 0.f) {
        Quad({minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ});
    }
    // The same rectangle as Floor with the opposite winding, so its normal points down to -y. The
    // "floor facing down" case relies on this.
    void Ceiling(float minX, float minZ, float maxX, float maxZ, float y) {
        Quad({minX, y, minZ}, {maxX, y, minZ}, {maxX, y, maxZ}, {minX, y, maxZ});
    }
    // A solid block standing on the floor: its top and four sides.
    void Block(glm::vec3 lo, glm::vec3 hi) {
        Floor(lo.x, lo.z, hi.x, hi.z, hi.y);
        Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z});
        Quad({hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z});
        Quad({lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z});
        Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z});
    }
};

// A 10 x 10 m room split by a wall along z, open only at the far end (z 3..5), and a 3 x 3 m
// island floor that no walkway reaches.
Soup WallAndIsland() {
    Soup soup;
    soup.input.name = "wall-and-island";
    soup.Floor(-5.f, -5.f, 5.f, 5.f);
    // The block ends at z 3 and the room at z 5, which leaves a 2 m gap. Keeping a 0.4 m agent
    // radius off both sides leaves about 1.2 m of it for paths.
    soup.Block({-0.25f, 0.f, -5.f}, {0.25f, 2.f, 3.f});
    soup.Floor(8.f, -1.5f, 11.f, 1.5f);
    return soup;
}

class NavMeshTest : public ::testing::Test {
protected:
    // Runs once, before the first SetUp, so it has to silence the log echo itself.
    static void SetUpTestSuite() {
        Logger::Current().SetEcho(false);
        level_ = new NavMesh();
        ASSERT_TRUE(level_->Build(WallAndIsland().input));
    }
    static void TearDownTestSuite() {
        delete level_;
        level_ = nullptr;
    }
    void SetUp() override {
        Logger::Current().SetEcho(false);
        Logger::Current().StartCapture();
        // Drops what was captured earlier, so a test sees only the lines it caused.
        Logger::Current().ClearCapture();
    }
    static std::string Log() {
        std::string all;
        for (const std::string& line : Logger::Current().CapturedTexts(true)) all += line + "\n";
        return all;
    }

    // One mesh for the whole suite, owned by the suite's set-up and tear-down. Tests must treat it
    // as read-only, or their order would start to matter.
    static NavMesh* level_;
};
NavMesh* NavMeshTest::level_ = nullptr;

TEST_F(NavMeshTest, PathGoesAroundTheWallThroughTheGap) {
    const glm::vec3 start{-3.f, 0.f, 0.f};
    const glm::vec3 end{3.f, 0.f, 0.f};
    const std::vector<glm::vec3> path = level_->FindPath(start, end);
    ASSERT_GE(path.size(), 3u) << "a straight line would go through the wall";
    EXPECT_NEAR(glm::distance(path.front(), start), 0.f, 0.2f);
    EXPECT_NEAR(glm::distance(path.back(), end), 0.f, 0.2f);

    // Wherever the path crosses the wall's line it must be inside the gap, kept an agent radius
    // away from the wall's end and from the room's edge.
    int crossings = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const glm::vec3 a = path[i - 1];
        const glm::vec3 b = path[i];
        // The segment must not pass through the wall's thickness either.
        for (float t = 0.f; t <= 1.f; t += 0.01f) {
            // Samples lie a hundredth of the segment apart, so even a 10 m segment is checked
            // every 10 cm, well under the wall's 0.5 m thickness.
            const glm::vec3 p = a + (b - a) * t;
            EXPECT_FALSE(std::abs(p.x) < 0.25f && p.z < 3.f)
                << "segment " << i << " passes through the wall at z " << p.z;
        }
        // A sign change in x means the segment crosses the wall's middle plane, and z is
        // interpolated at x = 0. From (-1, 3.4) to (1, 3.8) in x and z, that gives 3.4 + 0.4 * 1 /
        // 2 = 3.6.
        if ((a.x < 0.f) != (b.x < 0.f)) {
            ++crossings;
            const float z = a.z + (b.z - a.z) * (0.f - a.x) / (b.x - a.x);
            // The gap shrunk by the 0.4 m radius runs from 3.4 to 4.6; the bounds allow 0.1 m more
            // on either side for the grid's rounding.
            EXPECT_GE(z, 3.3f);
            EXPECT_LE(z, 4.7f);
        }
    }
    EXPECT_EQ(crossings, 1);
    EXPECT_TRUE(level_->IsReachable(start, end));
}

TEST_F(NavMeshTest, StraightWalkStopsAtTheWallButNotAlongIt) {
    glm::vec3 hit{0.f};
    // True means the ray was stopped, and hit then holds the place where it left the walkable
    // area.
    EXPECT_TRUE(level_->Raycast({-3.f, 0.f, 0.f}, {3.f, 0.f, 0.f}, &hit));
    // The walkable area ends an agent radius (0.4) before the wall's face at x = -0.25.
    EXPECT_NEAR(hit.x, -0.65f, 0.2f);
    EXPECT_NEAR(hit.z, 0.f, 0.05f);
    // This ray runs parallel to the wall at x = -3, over open floor, so nothing may stop it.
    EXPECT_FALSE(level_->Raycast({-3.f, 0.f, -2.f}, {-3.f, 0.f, 2.f}));
}

TEST_F(NavMeshTest, IslandIsOnTheMeshButCannotBeReached) {
    const glm::vec3 onIsland{9.5f, 0.f, 0.f};
    ASSERT_TRUE(level_->ClosestPoint(onIsland).has_value()) << "the island was not baked";
    // Both ends lie on the island, so paths do work there. The empty results below therefore come
    // from the missing link and not from a badly baked island.
    EXPECT_FALSE(level_->FindPath(onIsland, {9.5f, 0.f, 0.8f}).empty());

    // The search stops at the room's edge closest to the island; that is not a path.
    EXPECT_TRUE(level_->FindPath({-3.f, 0.f, 0.f}, onIsland).empty());
    EXPECT_TRUE(level_->FindPath(onIsland, {-3.f, 0.f, 0.f}).empty());
    // This start is already on the island's side of the wall, so only the 3 m hole between x 5 and
    // x 8 keeps the two apart.
    EXPECT_FALSE(level_->IsReachable({3.f, 0.f, 0.f}, onIsland));
}

TEST_F(NavMeshTest, ClosestPointSnapsOntoTheFloor) {
    struct Case {
        const char* name;
        glm::vec3 query;
        bool found;
        glm::vec3 expected;
        float tolerance;
    };
    const Case cases[] = {
        {"above the floor", {2.f, 1.5f, -2.f}, true, {2.f, 0.f, -2.f}, 0.15f},
        {"on the floor", {-2.f, 0.f, 1.f}, true, {-2.f, 0.f, 1.f}, 0.15f},
        // The room's edge at x = 5 is eroded by the agent radius.
        {"just past the room's edge", {5.3f, 0.f, 0.f}, true, {4.6f, 0.f, 0.f}, 0.2f},
        {"far outside the level", {30.f, 0.f, 0.f}, false, {}, 0.f},
        {"high above the floor", {2.f, 10.f, -2.f}, false, {}, 0.f},
        {"not a number", {std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f}, false, {}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<glm::vec3> p = level_->ClosestPoint(c.query);
        // Has to be an ASSERT: the lines below dereference p, so a wrong answer must end the test
        // here.
        ASSERT_EQ(p.has_value(), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(p->x, c.expected.x, c.tolerance);
        EXPECT_NEAR(p->y, c.expected.y, c.tolerance);
        EXPECT_NEAR(p->z, c.expected.z, c.tolerance);
    }
}

TEST_F(NavMeshTest, ClosestPointNeverAnswersOutsideItsSearchBox) {
    // A ramp rising 3 m over 4 m is one tall polygon: a box beside its top touches its bounds,
    // but its nearest point stands well above the box. A planner asking for the floor within
    // reach of an item must not be sent up there.
    Soup soup;
    soup.Quad({0.f, 0.f, 0.f}, {0.f, 0.f, 3.f}, {4.f, 3.f, 3.f}, {4.f, 3.f, 0.f});
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(soup.input)) << Log();
    const glm::vec3 beside{4.2f, 1.f, 1.5f};
    const glm::vec3 reach{0.8f, 1.5f, 0.6f};
    const std::optional<glm::vec3> p = mesh.ClosestPoint(beside, reach);
    if (p) {
        EXPECT_LE(std::abs(p->x - beside.x), reach.x + 1e-3f);
        EXPECT_LE(std::abs(p->y - beside.y), reach.y + 1e-3f);
        EXPECT_LE(std::abs(p->z - beside.z), reach.z + 1e-3f);
    }
    // Within reach the ramp is still found, at its height there.
    const std::optional<glm::vec3> low = mesh.ClosestPoint({2.f, 1.f, 1.5f}, reach);
    ASSERT_TRUE(low.has_value());
    EXPECT_NEAR(low->y, 1.5f, 0.2f);
}

TEST_F(NavMeshTest, OnlyTheFloorInsideTheKeptBoxIsBaked) {
    Soup soup;
    soup.Floor(0.f, 0.f, 40.f, 6.f);
    soup.input.keepMin = {0.f, -100.f, 0.f};
    soup.input.keepMax = {10.f, 100.f, 6.f};
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(soup.input)) << Log();
    EXPECT_TRUE(mesh.IsReachable({1.f, 0.f, 3.f}, {8.f, 0.f, 3.f}));
    EXPECT_FALSE(mesh.ClosestPoint({20.f, 0.f, 3.f}).has_value());
}

TEST_F(NavMeshTest, StepsUpToTheClimbHeightAreWalked) {
    struct Case {
        float stepHeight;
        bool reachable;
    };
    // The two heights lie on either side of the default agent's climb limit.
    for (const Case c : {Case{0.3f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        Soup soup;
        soup.Floor(0.f, 0.f, 8.f, 3.f);
        soup.Block({4.f, 0.f, 0.f}, {8.f, c.stepHeight, 3.f});
        NavMesh mesh;
        ASSERT_TRUE(mesh.Build(soup.input)) << Log();
        const glm::vec3 top{6.f, c.stepHeight, 1.5f};
        // The top must be on the mesh in both cases, otherwise the 0.6 m case would count as
        // unreachable merely because its target is missing.
        ASSERT_TRUE(mesh.ClosestPoint(top).has_value());
        // The tolerance is half the lower step, so a snap to the floor at y 0 would fail even for
        // the 0.3 m block.
        EXPECT_NEAR(mesh.ClosestPoint(top)->y, c.stepHeight, 0.15f);
        EXPECT_EQ(mesh.IsReachable({1.f, 0.f, 1.5f}, top), c.reachable);
    }
}

TEST_F(NavMeshTest, LowCeilingIsNotWalkable) {
    // A 1.2 m crawlway between two rooms: the 1.8 m agent cannot pass under it.
    Soup soup;
    soup.Floor(0.f, 0.f, 12.f, 3.f);
    soup.Ceiling(5.f, 0.f, 7.f, 3.f, 1.2f);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(soup.input)) << Log();
    // The small search box matters: open floor starts 1 m away on both sides, at x 5 and x 7, and
    // a wider search could snap to it.
    EXPECT_FALSE(mesh.ClosestPoint({6.f, 0.f, 1.5f}, {0.2f, 0.5f, 0.2f}).has_value());
    EXPECT_FALSE(mesh.IsReachable({2.f, 0.f, 1.5f}, {10.f, 0.f, 1.5f}));
}

TEST_F(NavMeshTest, BadInputFailsWithALogLineAndEmptiesTheMesh) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(Soup&)> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {"no triangles", [](Soup& s) { s = Soup(); }, "has no triangles"},
        {"indices not in threes", [](Soup& s) { s.input.indices.push_back(0); },
         "not a multiple of three"},
        {"index past the vertices", [](Soup& s) { s.input.indices[4] = 99; },
         "triangle 1 uses vertex 99"},
        {"vertex not finite", [nan](Soup& s) { s.input.vertices[2].y = nan; },
         "vertex 2 is not finite"},
        {"negative radius", [](Soup& s) { s.input.agent.radius = -0.1f; }, "agent radius"},
        {"vertical slope limit", [](Soup& s) { s.input.agent.maxSlopeDegrees = 90.f; },
         "max slope"},
        {"zero cell size", [](Soup& s) { s.input.agent.cellSize = 0.f; }, "cell size 0"},
        {"agent shorter than three cells", [](Soup& s) { s.input.agent.height = 0.25f; },
         "under three cell heights"},
        {"grid too fine for the level", [](Soup& s) { s.input.agent.cellSize = 0.001f; },
         "use a larger cell size"},
        {"floor facing down",
         [](Soup& s) {
             s = Soup();
             s.Ceiling(-5.f, -5.f, 5.f, 5.f, 0.f);
         },
         "no floor wide and tall enough"},
        {"box to bake in beside the level",
         [](Soup& s) {
             s.input.keepMin = {50.f, 0.f, 50.f};
             s.input.keepMax = {60.f, 0.f, 60.f};
         },
         "the box to bake in holds none of the level"},
        {"floor narrower than the agent",
         [](Soup& s) {
             s = Soup();
             s.Floor(0.f, 0.f, 0.6f, 10.f);
         },
         "no floor wide and tall enough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMesh mesh;
        ASSERT_TRUE(mesh.Build(WallAndIsland().input));
        Soup soup = WallAndIsland();
        c.spoil(soup);
        soup.input.name = "kitchen";
        Logger::Current().ClearCapture();

        EXPECT_FALSE(mesh.Build(soup.input));
        const std::string log = Log();
        EXPECT_NE(log.find("navmesh 'kitchen'"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // The earlier good mesh must not linger behind a failed rebuild.
        EXPECT_FALSE(mesh.IsBuilt());
        EXPECT_EQ(mesh.polygonCount(), 0);
        EXPECT_TRUE(mesh.FindPath({-3.f, 0.f, 0.f}, {-3.f, 0.f, 2.f}).empty());
        EXPECT_FALSE(mesh.ClosestPoint({-3.f, 0.f, 0.f}).has_value());
        EXPECT_TRUE(mesh.Raycast({-3.f, 0.f, 0.f}, {-3.f, 0.f, 2.f}));
    }
}

}  // namespace
}  // namespace sh
