// The layer matrix: the game's defaults, and the world obeying it for contacts, including layer
// and matrix changes while bodies already touch.
#include "WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sh::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(LayerMatrix, DefaultsLetEverythingCollideButTheCarriedItemWithThePlayerOrAnySolid) {
    struct Pair {
        std::uint32_t a, b;
        bool collides;
    };
    // The carried-item and player pair is listed both ways round because the answer must not
    // depend on argument order. Carried item against default is true although that layer makes no
    // solid contacts by default: the pair matrix and the solid-contact switch are separate. Layer
    // 31 is the last valid one, and 32 must answer false.
    const Pair pairs[] = {
        {kCarriedItemLayer, kPlayerLayer, false},
        {kPlayerLayer, kCarriedItemLayer, false},
        {kCarriedItemLayer, kDefaultLayer, true},
        {kCarriedItemLayer, kCarriedItemLayer, true},
        {kPlayerLayer, kPlayerLayer, true},
        {kIgnoreRaycastLayer, kPlayerLayer, true},
        {31, 0, true},
        {32, 0, false},
    };
    LayerMatrix m;
    for (const Pair& p : pairs) {
        EXPECT_EQ(m.Collides(p.a, p.b), p.collides) << p.a << " / " << p.b;
    }
    // The mask holds one bit per layer that the given layer collides with, so the player's is full
    // except for the carried-item bit.
    EXPECT_EQ(m.Mask(kPlayerLayer), kAllLayersMask & ~LayerBit(kCarriedItemLayer));
    for (std::uint32_t layer : {kDefaultLayer, kPlayerLayer, kIgnoreRaycastLayer, 31u})
        EXPECT_TRUE(m.SolidContacts(layer)) << layer;
    EXPECT_FALSE(m.SolidContacts(kCarriedItemLayer));
    EXPECT_FALSE(m.SolidContacts(32));
    // AllCollide turns the solid-contact switch on as well, not just the pairs.
    EXPECT_TRUE(LayerMatrix::AllCollide().SolidContacts(kCarriedItemLayer));
    // Two checks pin the whole mask: the AND shows that the ignore-ray-cast bit is clear, the OR
    // that it is the only bit missing.
    EXPECT_EQ(kDefaultRaycastMask & LayerBit(kIgnoreRaycastLayer), 0u);
    EXPECT_EQ(kDefaultRaycastMask | LayerBit(kIgnoreRaycastLayer), kAllLayersMask);
}

TEST(LayerMatrix, SetCollidesIsSymmetricAndRejectsLayersPast31) {
    LogCapture logs;
    logs.ExpectEngineError("(40, 1) is outside 0..31");
    LayerMatrix m = LayerMatrix::AllCollide();
    m.SetCollides(5, 9, false);
    // Written as (5, 9) and read as (9, 5), so both halves of the matrix must have changed.
    EXPECT_FALSE(m.Collides(9, 5));
    EXPECT_EQ(m.Mask(5), kAllLayersMask & ~LayerBit(9));
    m.SetCollides(9, 5, true);
    // Switched back on in the other order; comparing whole matrices would expose a bit left off in
    // either row.
    EXPECT_EQ(m, LayerMatrix::AllCollide());

    // Layer 1 is valid, so a range check on the second argument alone would let this through. The
    // compare below shows that the refused call changed no bit.
    m.SetCollides(40, 1, false);
    EXPECT_EQ(m, LayerMatrix::AllCollide());
    EXPECT_TRUE(logs.Contains("(40, 1) is outside 0..31"));
}

// The default matrix with solid contacts for the carried-item layer, to see the pair rules on it.
void CarriedItemTouchesSolids(PhysicsWorld& world) {
    // A fresh matrix holds the defaults, so the carried-item and player pair stays off and only
    // the solid-contact switch differs.
    LayerMatrix m;
    m.SetSolidContacts(kCarriedItemLayer, true);
    world.SetLayerMatrix(m);
}

// A box dropped from 3 m right above the player capsule (feet on the floor, top at 1.8 m).
struct DropCase {
    const char* name;
    std::uint32_t boxLayer;
    std::uint32_t capsuleLayer;
    // Run on the empty world before any body exists; null leaves the default matrix in place.
    std::function<void(PhysicsWorld&)> tweak;
    float restingY;  // box centre
    std::vector<std::string> events;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldLayerDrops : public ::testing::TestWithParam<DropCase> {};

// With this half size the box centre rests at 0.2 m on the floor and at 1.8 + 0.2 = 2.0 m on the
// capsule.
constexpr float kBoxHalf = 0.2f;

TEST_P(WorldLayerDrops, BoxComesToRestWhereTheMatrixSays) {
    const DropCase& c = GetParam();
    PhysicsWorld world;
    if (c.tweak) c.tweak(world);
    world.CreateBody(Floor(1));
    world.CreateBody(PlayerCapsule(20, {0.0f, 0.0f, 0.0f}, c.capsuleLayer));
    BodyDesc box = DynamicBox(30, {0.0f, 3.0f, 0.0f}, glm::vec3(kBoxHalf), c.boxLayer);
    box.freezeRotation = true;  // balances on the capsule's cap
    BodyId id = world.CreateBody(box);
    EventLog log;
    for (int step = 1; step <= 120; ++step) log.Record(step, world.Step(kDt), world);
    EXPECT_NEAR(world.Position(id).y, c.restingY, 0.02f);
    // The whole list is compared, without step numbers. Passing through the capsule must therefore
    // leave no 20-30 event, and a landing must not flicker into an exit and a second enter.
    EXPECT_THAT(log.Lines(false), ElementsAreArray(c.events));
}

// The first and third cases differ only in the capsule's layer, which shows that the layer pair
// decides, not the carried item alone.
INSTANTIATE_TEST_SUITE_P(Table, WorldLayerDrops,
                         ::testing::Values(DropCase{"CarriedItemFallsThroughThePlayerOntoTheFloor",
                                                    kCarriedItemLayer,
                                                    kPlayerLayer,
                                                    CarriedItemTouchesSolids,
                                                    kBoxHalf,
                                                    {"CollisionEnter 1-30"}},
                                           DropCase{"OrdinaryItemLandsOnThePlayer",
                                                    kDefaultLayer,
                                                    kPlayerLayer,
                                                    nullptr,
                                                    1.8f + kBoxHalf,
                                                    {"CollisionEnter 20-30"}},
                                           DropCase{"CarriedItemLandsOnACapsuleOnAnotherLayer",
                                                    kCarriedItemLayer,
                                                    9,
                                                    CarriedItemTouchesSolids,
                                                    1.8f + kBoxHalf,
                                                    {"CollisionEnter 20-30"}},
                                           DropCase{"PairSwitchedOffByTheGame",
                                                    5,
                                                    6,
                                                    [](PhysicsWorld& w) {
                                                        // Only this pair goes off. Layer 5 still collides
                                                        // with the floor's default layer, so the box ends on
                                                        // the floor.
                                                        w.SetLayersCollide(5, 6, false);
                                                    },
                                                    kBoxHalf,
                                                    {"CollisionEnter 1-30"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorldLayerChange, PickingUpARestingItemDropsItThroughThePlayerAtTheNextStep) {
    PhysicsWorld world;
    // Without solid contacts for its new layer the box would also lose the floor, and the resting
    // height checked at the end could not be reached.
    CarriedItemTouchesSolids(world);
    world.CreateBody(Floor(1));
    world.CreateBody(PlayerCapsule(20, {0.0f, 0.0f, 0.0f}));
    BodyDesc box = DynamicBox(30, {0.0f, 2.5f, 0.0f}, glm::vec3(kBoxHalf));
    box.freezeRotation = true;
    BodyId id = world.CreateBody(box);
    for (int i = 0; i < 240; ++i) world.Step(kDt);
    ASSERT_NEAR(world.Position(id).y, 1.8f + kBoxHalf, 0.02f);  // resting, likely asleep

    // The box may be asleep, so the layer change has to wake it and drop the existing contact; a
    // body left sleeping would hang in the air.
    world.SetLayer(id, kCarriedItemLayer);
    EventLog log;
    log.Record(1, world.Step(kDt), world);
    // The log was started after the landing, so the exit is its only line.
    EXPECT_THAT(log.Lines(), ElementsAre("CollisionExit 20-30 @1"));
    float afterOne = world.Position(id).y;
    EXPECT_LT(afterOne, 1.8f + kBoxHalf - 0.001f);
    for (int step = 2; step <= 120; ++step) log.Record(step, world.Step(kDt), world);
    EXPECT_NEAR(world.Position(id).y, kBoxHalf, 0.02f);
    EXPECT_EQ(world.Layer(id), kCarriedItemLayer);
}

TEST(WorldLayerChange, SwitchingAPairOffInTheMatrixRefiltersBodiesAlreadyTouching) {
    PhysicsWorld world;
    world.CreateBody(Floor(1));
    // The centre is placed one half size above the floor, so the box touches from the start and
    // the enter event falls on step 1.
    BodyId box = world.CreateBody(DynamicBox(30, {0.0f, kBoxHalf, 0.0f}, glm::vec3(kBoxHalf), 5));
    EventLog log;
    for (int step = 1; step <= 10; ++step) log.Record(step, world.Step(kDt), world);
    // Called between steps 10 and 11, which is why the exit is expected at 11, with no delay.
    world.SetLayersCollide(5, kDefaultLayer, false);
    for (int step = 11; step <= 60; ++step) log.Record(step, world.Step(kDt), world);
    EXPECT_THAT(log.Lines(), ElementsAre("CollisionEnter 1-30 @1", "CollisionExit 1-30 @11"));
    // The centre has to drop at least 1.7 m from 0.2, far more than a box merely sinking into the
    // floor.
    EXPECT_LT(world.Position(box).y, -1.5f);  // through the floor
}

TEST(WorldLayerChange, LayerOutsideTheRangeIsRefusedAndLogged) {
    LogCapture logs;
    logs.ExpectEngineError("layer 33 is outside 0..31");
    logs.ExpectEngineError("layer 32 for body");
    PhysicsWorld world;
    BodyDesc desc = DynamicBox(30, {0.0f, 1.0f, 0.0f}, glm::vec3(kBoxHalf), 33);
    BodyId id = world.CreateBody(desc);
    // A bad layer does not stop the body from being created; it falls back to the default layer.
    EXPECT_EQ(world.Layer(id), kDefaultLayer);
    EXPECT_TRUE(logs.Contains("layer 33 is outside 0..31"));
    // A valid layer other than the default is set first, so that the refused 32 can be seen to
    // keep the current layer rather than reset it.
    world.SetLayer(id, 7);
    world.SetLayer(id, 32);
    EXPECT_EQ(world.Layer(id), 7u);
    EXPECT_TRUE(logs.Contains("layer 32"));
}

}  // namespace
}  // namespace sh::test
