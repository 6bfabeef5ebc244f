/*
 * Checks a neighbour's sight, hearing, memory and state machine without a running game: the tests
 * make up positions, times and line-of-sight answers and compare results with tables of expected
 * values. The parts are mostly tested apart, each fed by hand. One sight test joins two of them,
 * passing what the eyes report into the state machine frame by frame. The fixtures share one base
 * that silences and captures the log, since broken settings and inputs are expected to be reported
 * there as well as rejected. Time is passed in as an argument, as a clock reading for memory and
 * as a step length for the state machine, so no test waits or depends on the speed of the machine.
 */
#include "platform/core/Log.h"
#include "platform/kit/NeighbourMemory.h"
#include "platform/kit/NeighbourPerception.h"
#include "platform/kit/NeighbourStates.h"

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sh {
namespace {

class QuietLog : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test body. Clearing comes last, so that a test searching the log
        // finds its own warnings and not those of an earlier test.
        Logger::Current().SetEcho(false);
        Logger::Current().StartCapture();
        Logger::Current().ClearCapture();
    }
    // Joins the captured engine lines, each ended by a newline, so a searched phrase cannot match
    // across two messages. Lines from other channels are left out. Tests also print the result on
    // failure to show what was really logged.
    static std::string EngineLog() {
        std::string all;
        for (const LogLine& line : Logger::Current().Captured()) {
            if (line.channel == LogChannel::Engine) all += line.text + "\n";
        }
        return all;
    }
};

// ---------------------------------------------------------------------------------------------
// Sight

// Eye at head height looking down -z; the cone is 45 degrees either side, 10 m deep.
constexpr glm::vec3 kEye{0.f, 1.6f, 0.f};
// Must keep length 1 and stay at right angles to the side vectors in Off(), or the points built
// there would not lie at the stated distance.
constexpr glm::vec3 kAhead{0.f, 0.f, -1.f};

// A point `distance` from the eye, turned `degrees` off straight ahead, sideways or upwards.
glm::vec3 Off(float degrees, float distance, bool upwards = false) {
    // The cosine gives the part along the view and the sine the part across it, so the offset
    // keeps its length at any angle. Off(90, 2) gives about (2, 1.6, 0), and Off(180, 5) gives
    // about (0, 1.6, 5), behind the eye.
    const float a = glm::radians(degrees);
    const glm::vec3 side = upwards ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(1.f, 0.f, 0.f);
    return kEye + distance * (std::cos(a) * kAhead + std::sin(a) * side);
}

// Blocks lines towards the listed points and counts the questions it was asked.
struct Walls {
    std::vector<glm::vec3> blocked;
    int queries = 0;
    LineBlockedFn Fn() {
        // The returned function holds a pointer to this object, so the Walls must outlive it and
        // must not be moved while it is in use. In return, the test can read the query count
        // afterwards.
        return [this](glm::vec3, glm::vec3 to) {
            ++queries;
            for (const glm::vec3& b : blocked) {
                // Exact comparison of floats works here because the blocked points are copies of
                // the targets, and it also requires See() to pass the target on unchanged.
                if (b == to) return true;
            }
            return false;
        };
    }
};

class SightTest : public QuietLog {};

// Each row fixes both the answer and its cost in line queries. Targets out of range, outside the
// cone, hidden or not finite must be dropped before a line is asked for, and the search must stop
// at the first visible point. With the head walled off and the chest clear, that makes two queries
// and index 1; with both clear, one query and index 0.
TEST_F(SightTest, ConeRangeWallsAndInvisibility) {
    const glm::vec3 head = Off(0.f, 5.f);
    // Half a metre below a head 5 m away is about 5.7 degrees off centre and 5.02 m from the eye,
    // so the chest is well inside the cone and the range, and only walls or invisibility can hide
    // it.
    const glm::vec3 chest = head - glm::vec3(0.f, 0.5f, 0.f);
    const float edge = 45.f;
    // At 5 m this is a shift of less than a millimetre. It limits how much slack the cone's edge
    // may have: a point this far outside must already be unseen.
    const float tiny = 0.01f;  // degrees
    struct Case {
        const char* name;
        std::vector<glm::vec3> targets;
        std::vector<glm::vec3> blocked;
        bool invisible;
        glm::vec3 forward;
        int seenIndex;    // -1: not seen
        int lineQueries;  // lines of sight asked for
    };
    const Case cases[] = {
        {"in front", {head}, {}, false, kAhead, 0, 1},
        {"behind", {Off(180.f, 5.f)}, {}, false, kAhead, -1, 0},
        {"beside, outside the cone", {Off(90.f, 2.f)}, {}, false, kAhead, -1, 0},
        {"at the view distance", {Off(0.f, 10.f)}, {}, false, kAhead, 0, 1},
        {"just past the view distance", {Off(0.f, 10.01f)}, {}, false, kAhead, -1, 0},
        {"exactly on the cone's edge", {Off(edge, 5.f)}, {}, false, kAhead, 0, 1},
        {"just inside the edge", {Off(edge - tiny, 5.f)}, {}, false, kAhead, 0, 1},
        {"just outside the edge", {Off(edge + tiny, 5.f)}, {}, false, kAhead, -1, 0},
        {"just outside the edge, above", {Off(edge + tiny, 5.f, true)}, {}, false, kAhead, -1, 0},
        {"on the edge, above", {Off(edge, 5.f, true)}, {}, false, kAhead, 0, 1},
        {"wall between", {head}, {head}, false, kAhead, -1, 1},
        {"head behind the wall, chest clear", {head, chest}, {head}, false, kAhead, 1, 2},
        {"both clear: the first point answers", {head, chest}, {}, false, kAhead, 0, 1},
        {"hidden", {head, chest}, {}, true, kAhead, -1, 0},
        {"forward not of unit length", {Off(edge, 5.f)}, {}, false, 3.f * kAhead, 0, 1},
        {"forward of zero length", {head}, {}, false, glm::vec3(0.f), -1, 0},
        {"target not a number",
         {glm::vec3(std::numeric_limits<float>::quiet_NaN()), chest},
         {},
         false,
         kAhead,
         1,
         1},
    };
    const NeighbourPerception eyes({.viewDistance = 10.f, .halfAngleDegrees = edge});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the query count starts at zero.
        Walls walls{c.blocked};
        const SightResult r = eyes.See({kEye, c.forward, c.targets, c.invisible}, walls.Fn());
        EXPECT_EQ(r.seen, c.seenIndex >= 0);
        EXPECT_EQ(r.targetIndex, c.seenIndex);
        // The guard keeps -1 from being cast to a huge index. The expected index is used rather
        // than the returned one, so a wrong answer fails the test instead of reading outside the
        // list.
        if (c.seenIndex >= 0) {
            EXPECT_EQ(r.point, c.targets[std::size_t(c.seenIndex)]);
        }
        EXPECT_EQ(walls.queries, c.lineQueries);
    }
}

TEST_F(SightTest, EdgesAreInclusiveForAnyWidthAndDistance) {
    // Rounding puts a point placed exactly on the edge (of the cone, and at 12 m of the range)
    // a few ulps either side of it; without slack on the edges many such points fell outside.
    const glm::vec3 eye{0.3f, 1.6f, -2.1f};
    // Whole multiples of 5 are exact in a float, so the loop does reach 175. Stopping there leaves
    // room for the check just outside the edge: at 180 degrees the cone is the full sphere and
    // nothing lies outside it.
    for (float half = 5.f; half <= 175.f; half += 5.f) {
        // The range equals the largest distance tested, so at 12 m a target on the cone's edge
        // sits on both limits at once.
        const NeighbourPerception eyes({.viewDistance = 12.f, .halfAngleDegrees = half});
        for (float distance : {0.5f, 3.f, 7.3f, 12.f}) {
            for (bool upwards : {false, true}) {
                SCOPED_TRACE(testing::Message() << half << " degrees, " << distance << " m, "
                                                << (upwards ? "upwards" : "sideways"));
                auto seen = [&](float degrees) {
                    const glm::vec3 side = upwards ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
                    const float a = glm::radians(degrees);
                    const glm::vec3 target[] = {
                        eye + distance * (std::cos(a) * kAhead + std::sin(a) * side)};
                    // No line query is given, which must count as a clear view; the result then
                    // depends on range and angle alone.
                    return eyes.See({eye, kAhead, target, false}, nullptr).seen;
                };
                EXPECT_TRUE(seen(half));
                EXPECT_TRUE(seen(half - 0.01f));
                EXPECT_FALSE(seen(half + 0.01f));
            }
        }
    }
}

TEST_F(SightTest, HidingTheFrameAfterBeingSeenEndsTheChase) {
    const NeighbourPerception eyes({.viewDistance = 10.f, .halfAngleDegrees = 45.f});
    NeighbourStateMachine brain({}, PatrolRoute({{0.f, 0.f, 20.f}}), [](float) {});
    Walls walls;
    const glm::vec3 player[] = {Off(0.f, 4.f)};

    // Plays one game frame: the eyes answer first, then the brain gets that answer together with
    // the invisible flag. The distance of 4 m is beyond the 1.2 m reach, so a sighting leads to a
    // chase and not to an attack.
    auto frame = [&](bool invisible) {
        const SightResult seen = eyes.See({kEye, kAhead, player, invisible}, walls.Fn());
        NeighbourInputs in;
        in.seesPlayer = seen.seen;
        in.playerInvisible = invisible;
        in.distanceToPlayer = 4.f;
        return std::pair{seen.seen, brain.Tick(in, 1.f / 60.f).state};
    };
    // Comparing pairs checks the sight and the state it leads to in the same frame. The second
    // frame adds only 1/60 s, about 0.017 s, against a grace of 0.25 s.
    EXPECT_EQ(frame(false), std::pair(true, NeighbourState::Chase));
    // Well inside the lose-sight grace: only the flag can end the chase this quickly.
    EXPECT_EQ(frame(true), std::pair(false, NeighbourState::Search));
}

TEST_F(SightTest, BadSettingsFallBackAndSayWhose) {
    const NeighbourPerception eyes({.viewDistance = -1.f, .halfAngleDegrees = 200.f}, "Mr Grey");
    // Expected values are read from a default-constructed settings object, so changing a default
    // does not break the test.
    EXPECT_EQ(eyes.settings().viewDistance, PerceptionSettings{}.viewDistance);
    EXPECT_EQ(eyes.settings().halfAngleDegrees, PerceptionSettings{}.halfAngleDegrees);
    const std::string log = EngineLog();
    // Only the start of the message is matched, covering the owner's name, the setting and the
    // rejected value; the rest of the wording may change.
    EXPECT_NE(log.find("neighbour 'Mr Grey': view distance -1"), std::string::npos) << log;
    EXPECT_NE(log.find("neighbour 'Mr Grey': view half-angle 200"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------------------------
// Hearing

class HearingTest : public QuietLog {};

// A wall scales the radius by the muffle factor, but only if a line query is given. With radius 5
// and muffle 0.5 the noise carries 2.5 m through a wall: 4 m away is not heard, 2 m is. With
// muffle 1, or with no query, the full 5 m applies even when a wall stands between.
TEST_F(HearingTest, HeardWithinTheRadiusAndMuffledByWallsOnlyWhenAsked) {
    const glm::vec3 ear{0.f, 1.6f, 0.f};
    // Moves along x only, from an ear at x = 0, so the distance comes out exact and the row on the
    // radius really tests the limit.
    auto at = [&](float metres) { return ear + glm::vec3(metres, 0.f, 0.f); };
    struct Case {
        const char* name;
        float distance;
        float radius;
        bool wallBetween;
        float muffle;
        bool queryGiven;
        bool heard;
    };
    const Case cases[] = {
        {"well inside", 2.f, 5.f, false, 1.f, false, true},
        {"on the radius", 5.f, 5.f, false, 1.f, false, true},
        {"just outside", 5.01f, 5.f, false, 1.f, false, false},
        {"silent noise", 0.5f, 0.f, false, 1.f, false, false},
        {"through a wall, walls do not muffle", 4.f, 5.f, true, 1.f, true, true},
        {"through a wall, muffled to half", 4.f, 5.f, true, 0.5f, true, false},
        {"through a wall, muffled, close enough", 2.f, 5.f, true, 0.5f, true, true},
        {"muffling set but no line query given", 4.f, 5.f, true, 0.5f, false, true},
        {"muffled, line clear", 4.f, 5.f, false, 0.5f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NeighbourPerception ears({.wallMuffle = c.muffle});
        const LineBlockedFn wall = [&](glm::vec3, glm::vec3) { return c.wallBetween; };
        const Noise noise{at(c.distance), c.radius, NoiseKind::ItemLanded};
        // Hear() takes the query by pointer, so it needs a named function that lives through the
        // call; null stands for no query.
        EXPECT_EQ(ears.Hear(ear, noise, c.queryGiven ? &wall : nullptr), c.heard);
    }
}

TEST_F(HearingTest, BrokenNoiseIsIgnoredWithAWarning) {
    const NeighbourPerception ears({}, "Mr Grey");
    EXPECT_FALSE(ears.Hear({0.f, 0.f, 0.f}, {{1.f, 0.f, 0.f}, -3.f, NoiseKind::Footsteps}));
    EXPECT_FALSE(ears.Hear(
        {0.f, 0.f, 0.f},
        {{std::numeric_limits<float>::infinity(), 0.f, 0.f}, 3.f, NoiseKind::ItemLanded}));
    const std::string log = EngineLog();
    EXPECT_NE(log.find("neighbour 'Mr Grey': noise with radius -3"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------------------------
// Memory

class MemoryTest : public QuietLog {};

// The player was seen at 100 with a limit of 10 s, so that memory ends at 110; the noise was heard
// at 101 with a limit of 4 s and ends at 105. The rows share one memory and the last goes back to
// 50, where both are remembered again. Fading must therefore be worked out from the time asked
// about, without erasing anything.
TEST_F(MemoryTest, SightingsAndNoisesFadeOnTheirOwnClocks) {
    NeighbourMemory memory({.forgetPlayerAfter = 10.f, .forgetNoiseAfter = 4.f});
    const glm::vec3 hall{1.f, 0.f, 2.f};
    const glm::vec3 stairs{5.f, 0.f, -3.f};
    memory.SawPlayer(hall, 100.0);
    memory.HeardNoise(stairs, 101.0);

    struct Case {
        double now;
        bool playerRemembered;
        bool noiseRemembered;
        double sinceSeen;
    };
    const Case cases[] = {
        {104.9, true, true, 4.9},   // noise 3.9 s old
        {105.0, true, false, 5.0},  // noise fades exactly at its limit
        {109.99, true, false, 9.99},
        {110.0, false, false, 10.0},  // the player fades exactly at the limit
        {50.0, true, true, 0.0},      // a clock run backwards counts as no time passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(memory.LastKnownPlayerPosition(c.now).has_value(), c.playerRemembered);
        EXPECT_EQ(memory.PlayerForgotten(c.now), !c.playerRemembered);
        // An empty optional must not be dereferenced, so the position is compared only where one
        // is expected.
        if (c.playerRemembered) {
            EXPECT_EQ(*memory.LastKnownPlayerPosition(c.now), hall);
        }
        EXPECT_EQ(memory.LastNoisePosition(c.now).has_value(), c.noiseRemembered);
        if (c.noiseRemembered) {
            EXPECT_EQ(*memory.LastNoisePosition(c.now), stairs);
        }
        // The age keeps counting after the memory fades: "how long since" stays answerable.
        ASSERT_TRUE(memory.TimeSincePlayerSeen(c.now).has_value());
        // A tolerance is needed because times such as 104.9 have no exact binary form, so the
        // difference from 100 is not exactly 4.9.
        EXPECT_NEAR(*memory.TimeSincePlayerSeen(c.now), c.sinceSeen, 1e-9);
    }
}

TEST_F(MemoryTest, NewSightingReplacesTheOldAndRestartsTheFade) {
    NeighbourMemory memory({.forgetPlayerAfter = 10.f});
    memory.SawPlayer({1.f, 0.f, 0.f}, 0.0);
    memory.SawPlayer({2.f, 0.f, 0.f}, 8.0);
    // At 15 the first sighting would be 15 s old and past its limit of 10 s; the second is only 7
    // s old. A remembered position here proves that the fade restarted.
    ASSERT_TRUE(memory.LastKnownPlayerPosition(15.0).has_value());
    EXPECT_EQ(*memory.LastKnownPlayerPosition(15.0), glm::vec3(2.f, 0.f, 0.f));
    EXPECT_EQ(memory.lastSeenTime(), 8.0);

    // Forgetting on request goes further than fading: the time since the sighting is lost too,
    // whereas a faded memory still reports it.
    memory.ForgetPlayer();
    EXPECT_FALSE(memory.LastKnownPlayerPosition(15.0).has_value());
    EXPECT_FALSE(memory.TimeSincePlayerSeen(15.0).has_value());
}

TEST_F(MemoryTest, NothingRememberedBeforeAnything) {
    const NeighbourMemory memory;
    EXPECT_TRUE(memory.PlayerForgotten(0.0));
    EXPECT_FALSE(memory.LastNoisePosition(0.0).has_value());
    EXPECT_FALSE(memory.TimeSinceNoise(0.0).has_value());
    EXPECT_FALSE(memory.lastSeenTime().has_value());
}

TEST_F(MemoryTest, BrokenInputKeepsTheOldMemoryAndWarns) {
    NeighbourMemory memory({.forgetPlayerAfter = -2.f}, "Mr Grey");
    EXPECT_EQ(memory.settings().forgetPlayerAfter, MemorySettings{}.forgetPlayerAfter);
    memory.SawPlayer({1.f, 0.f, 0.f}, 1.0);
    // The bad sighting is refused as a whole. Its time is finite, but the last seen time must stay
    // 1.0 and not move to 2.0 without a matching position.
    memory.SawPlayer({std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f}, 2.0);
    memory.HeardNoise({0.f, 0.f, 0.f}, std::numeric_limits<double>::infinity());
    EXPECT_EQ(memory.lastSeenTime(), 1.0);
    EXPECT_FALSE(memory.lastNoiseTime().has_value());
    const std::string log = EngineLog();
    EXPECT_NE(log.find("neighbour 'Mr Grey': forget-player time -2"), std::string::npos) << log;
    EXPECT_NE(log.find("sighting with a non-finite position"), std::string::npos) << log;
    EXPECT_NE(log.find("noise with a non-finite time"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------------------------
// States

using S = NeighbourState;
using M = MoveTarget;

// The posts are three corners of a 10 m square and kElsewhere is its centre, about 7.07 m from
// each of them, so standing there does not count as reaching a post.
constexpr glm::vec3 kPostA{0.f, 0.f, 0.f};
constexpr glm::vec3 kPostB{10.f, 0.f, 0.f};
constexpr glm::vec3 kPostC{10.f, 0.f, 10.f};
constexpr glm::vec3 kElsewhere{5.f, 0.f, 5.f};  // far from every post

// Input helpers for scripts; every frame starts "nothing happening, somewhere off the route".
NeighbourInputs Quiet(glm::vec3 at = kElsewhere) {
    NeighbourInputs in;
    in.position = at;
    return in;
}
NeighbourInputs Sees(float distance) {
    NeighbourInputs in = Quiet();
    in.seesPlayer = true;
    in.distanceToPlayer = distance;
    return in;
}
NeighbourInputs Vanished(float distance) {
    NeighbourInputs in = Sees(distance);  // the flag must win even over a stale sighting
    in.playerInvisible = true;
    return in;
}
NeighbourInputs Heard() {
    NeighbourInputs in = Quiet();
    in.heardNoise = true;
    return in;
}
// Sets the arrival flag but leaves the position off the route. The flag starts the looking-around
// clock at a noise or last known place, while progress along the route is judged by position, as
// the steps with Quiet(kPostA) show.
NeighbourInputs Arrived() {
    NeighbourInputs in = Quiet();
    in.arrivedAtTarget = true;
    return in;
}
NeighbourInputs Forgot() {
    NeighbourInputs in = Quiet();
    in.memoryExpired = true;
    return in;
}
// Lets a script tell closeness from sight: within the grace an unseen player in reach keeps the
// attack going, and after it closeness alone does not.
NeighbourInputs Within(float distance) {  // in reach but unseen
    NeighbourInputs in = Quiet();
    in.distanceToPlayer = distance;
    return in;
}

// Feeds the same input for `ticks` ticks of `dt` seconds, then checks the outcome once. `ticks`
// must be at least 1, or there would be no action to check. `blows` is a running total, not a
// count for this step.
struct Step {
    const char* note;
    NeighbourInputs in;
    int ticks;
    float dt;
    S state;
    M target;
    int blows;  // damage calls since the script started
    // When left empty, the waypoint is not checked.
    std::optional<glm::vec3> waypoint = std::nullopt;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

// Reach 1.2 m, a blow a second, 0.25 s grace on losing sight, 3 s at a noise, 5 s at the last
// known place, 20 s before giving up on a target never reached.
const NeighbourBrainSettings kSettings{};

class StatesTest : public QuietLog {};

TEST_F(StatesTest, ScriptedEvenings) {
    // The other clocks follow from the step sizes. An unseen 0.2 s is within the grace and 0.3 s
    // is not. Ten ticks of 0.5 s spent walking leave the search clock alone; after arrival nine
    // ticks make 4.5 s and the tenth ends the search at 5 s. For an unreachable noise, 39 ticks
    // make 19.5 s and the fortieth reaches the 20 s limit.
    const Script scripts[] = {
        {"sight, chase, attack, a blow per cooldown",
         {
             {"patrolling", Quiet(), 1, 0.1f, S::Patrol, M::Waypoint, 0, kPostA},
             {"spots the player", Sees(8.f), 1, 0.1f, S::Chase, M::Player, 0},
             {"closes in", Sees(3.f), 5, 0.1f, S::Chase, M::Player, 0},
             {"in reach: strikes at once", Sees(1.f), 1, 0.1f, S::Attack, M::Player, 1},
             {"on the reach edge", Sees(1.2f), 3, 0.25f, S::Attack, M::Player, 1},
             {"a second later", Sees(1.f), 1, 0.25f, S::Attack, M::Player, 2},
             {"player backs off", Sees(3.f), 1, 0.1f, S::Chase, M::Player, 2},
             {"steps back in: cooldown still runs", Sees(1.f), 1, 0.1f, S::Attack, M::Player, 2},
             {"cooldown over", Sees(1.f), 1, 0.8f, S::Attack, M::Player, 3},
         }},
        {"invisible while attacking leaves the attack",
         {
             {"spots", Sees(5.f), 1, 0.1f, S::Chase, M::Player, 0},
             {"strikes", Sees(1.f), 1, 0.1f, S::Attack, M::Player, 1},
             {"vanishes in reach", Vanished(1.f), 1, 0.01f, S::Search, M::LastKnown, 1},
             {"stays in reach, unseen", Vanished(1.f), 8, 0.25f, S::Search, M::LastKnown, 1},
         }},
        {"invisible while chasing drops the chase at once",
         {
             {"spots", Sees(5.f), 1, 0.1f, S::Chase, M::Player, 0},
             {"vanishes", Vanished(5.f), 1, 0.01f, S::Search, M::LastKnown, 0},
         }},
        {"lost sight, search, return, patrol",
         {
             {"spots", Sees(5.f), 1, 0.1f, S::Chase, M::Player, 0},
             {"a blink is not losing sight", Quiet(), 1, 0.2f, S::Chase, M::Player, 0},
             {"seen again", Sees(5.f), 1, 0.1f, S::Chase, M::Player, 0},
             {"gone for longer than the grace", Quiet(), 3, 0.1f, S::Search, M::LastKnown, 0},
             {"walking there: search clock waits", Quiet(), 10, 0.5f, S::Search, M::LastKnown, 0},
             {"looking around", Arrived(), 9, 0.5f, S::Search, M::LastKnown, 0},
             {"search over", Arrived(), 1, 0.5f, S::Return, M::Waypoint, 0, kPostA},
             {"walking back", Quiet(), 4, 0.5f, S::Return, M::Waypoint, 0, kPostA},
             {"on the route, next post", Quiet(kPostA), 1, 0.5f, S::Patrol, M::Waypoint, 0, kPostB},
         }},
        {"lost sight mid-attack",
         {
             {"spots", Sees(5.f), 1, 0.1f, S::Chase, M::Player, 0},
             {"strikes", Sees(1.f), 1, 0.1f, S::Attack, M::Player, 1},
             {"in reach, unseen, within grace", Within(1.f), 1, 0.1f, S::Attack, M::Player, 1},
             {"grace over", Within(1.f), 2, 0.1f, S::Search, M::LastKnown, 1},
         }},
        {"noise, investigate, return",
         {
             {"a cup lands", Heard(), 1, 0.1f, S::Investigate, M::Noise, 0},
             {"walking over", Quiet(), 4, 0.5f, S::Investigate, M::Noise, 0},
             {"looking around", Arrived(), 2, 1.f, S::Investigate, M::Noise, 0},
             {"another cup close by restarts the look",
              [] {
                  // Hearing and arriving in one tick needs both flags. The new noise must reset
                  // the look: 2 s have already passed, so without a reset the next 1 s tick would
                  // reach the 3 s limit and send the neighbour home too early.
                  NeighbourInputs in = Heard();
                  in.arrivedAtTarget = true;
                  return in;
              }(),
              1, 0.1f, S::Investigate, M::Noise, 0},
             {"looking again", Arrived(), 2, 1.f, S::Investigate, M::Noise, 0},
             {"nothing there", Arrived(), 1, 1.f, S::Return, M::Waypoint, 0, kPostA},
             {"back on the route", Quiet(kPostA), 1, 0.1f, S::Patrol, M::Waypoint, 0, kPostB},
         }},
        {"a noise that cannot be reached is given up",
         {
             {"a cup lands", Heard(), 1, 0.1f, S::Investigate, M::Noise, 0},
             {"never arrives", Quiet(), 39, 0.5f, S::Investigate, M::Noise, 0},
             {"gives up at 20 s", Quiet(), 1, 0.5f, S::Return, M::Waypoint, 0},
         }},
        {"faded memory ends the search",
         {
             {"spots", Sees(5.f), 1, 0.1f, S::Chase, M::Player, 0},
             {"gone", Quiet(), 1, 0.3f, S::Search, M::LastKnown, 0},
             {"forgets", Forgot(), 1, 0.1f, S::Return, M::Waypoint, 0},
         }},
        {"priorities: sight over noise, chase deaf, search takes the bait",
         {
             {"sees and hears at once",
              [] {
                  // With both senses reporting in one tick, sight must win, giving Chase and not
                  // Investigate.
                  NeighbourInputs in = Sees(6.f);
                  in.heardNoise = true;
                  return in;
              }(),
              1, 0.1f, S::Chase, M::Player, 0},
             {"noise while chasing",
              [] {
                  NeighbourInputs in = Sees(6.f);
                  in.heardNoise = true;
                  return in;
              }(),
              3, 0.1f, S::Chase, M::Player, 0},
             {"gone", Quiet(), 1, 0.3f, S::Search, M::LastKnown, 0},
             {"a thrown item", Heard(), 1, 0.1f, S::Investigate, M::Noise, 0},
             {"seen at the noise", Sees(4.f), 1, 0.1f, S::Chase, M::Player, 0},
         }},
        {"hidden from the start is never chased",
         {
             {"invisible in plain view", Vanished(1.f), 10, 0.1f, S::Patrol, M::Waypoint, 0},
         }},
    };

    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // Declared before the brain because the damage callback holds a reference to it. Counter
        // and brain are both new for each script, so no cooldown or route position carries over.
        int blows = 0;
        NeighbourStateMachine brain(kSettings, PatrolRoute({kPostA, kPostB, kPostC}),
                                    [&blows](float amount) {
                                        EXPECT_EQ(amount, kSettings.attackDamage);
                                        ++blows;
                                    });
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.note);
            NeighbourAction action;
            // Only the last action is kept, but the callback counts blows on every tick, so an
            // extra blow in the middle of a step still shows in the total.
            for (int i = 0; i < step.ticks; ++i) action = brain.Tick(step.in, step.dt);
            // Comparing names rather than enum values makes a failure readable.
            EXPECT_EQ(ToString(action.state), std::string(ToString(step.state)));
            EXPECT_EQ(ToString(action.moveTarget), std::string(ToString(step.target)));
            EXPECT_EQ(blows, step.blows);
            if (step.waypoint) {
                EXPECT_EQ(action.waypoint, *step.waypoint);
            }
        }
    }
}

TEST_F(StatesTest, BlowsLandOnTheCooldownBeatAtAFixedStep) {
    std::vector<int> blowTicks;
    std::vector<int> markedTicks;
    // Declared outside the loop so that the callback can stamp each blow with the tick then
    // running.
    int tick = 0;
    NeighbourStateMachine brain(kSettings, PatrolRoute({kPostA}),
                                [&](float) { blowTicks.push_back(tick); });
    // Enters the chase from outside the reach, so no blow falls here and the first one belongs to
    // tick 0 of the loop.
    brain.Tick(Sees(5.f), 0.02f);
    // 50 steps of 0.02f add up to a hair under one second; the blow must still land on the
    // 50th step, not the 51st, or the neighbour slowly falls behind its own rhythm.
    for (tick = 0; tick < 150; ++tick) {
        if (brain.Tick(Sees(1.f), 0.02f).attackNow) markedTicks.push_back(tick);
    }
    // The 150 ticks cover three seconds; a fourth blow would be due on tick 150, just after the
    // loop ends.
    EXPECT_EQ(blowTicks, (std::vector<int>{0, 50, 100}));
    // The action's attackNow mark and the damage callback must agree on the tick, so a caller may
    // follow either one.
    EXPECT_EQ(markedTicks, blowTicks);
}

TEST_F(StatesTest, PatrolLoopsThroughTheWaypoints) {
    NeighbourStateMachine brain(kSettings, PatrolRoute({kPostA, kPostB, kPostC}, 0.5f), {});
    struct Case {
        const char* note;
        glm::vec3 at;
        std::size_t headingTo;
    };
    // The rows form one walk by one brain, a tick each, so their order matters. Reaching a post
    // moves the index on within that same tick, and after index 2 it wraps to 0. The radius of 0.5
    // m is inclusive: 0.5 m away counts as there, 0.51 m does not.
    const Case cases[] = {
        {"starts heading to the first post", kElsewhere, 0},
        {"reaches it", kPostA, 1},
        {"just outside the next post's radius", kPostB + glm::vec3(0.51f, 0.f, 0.f), 1},
        {"on the radius counts as there", kPostB + glm::vec3(0.5f, 0.f, 0.f), 2},
        {"last post", kPostC, 0},
        {"and round again", kPostA, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const NeighbourAction action = brain.Tick(Quiet(c.at), 0.1f);
        EXPECT_EQ(action.state, S::Patrol);
        EXPECT_EQ(brain.route().currentIndex(), c.headingTo);
        EXPECT_EQ(action.waypoint, brain.route().current());
    }
}

TEST_F(StatesTest, WithoutWaypointsItGuardsItsSpot) {
    NeighbourStateMachine brain(kSettings, PatrolRoute(), [](float) {});
    EXPECT_NE(EngineLog().find("no patrol waypoints"), std::string::npos);
    // With no post to walk to, patrolling gives no move target at all rather than a made-up
    // waypoint.
    EXPECT_EQ(brain.Tick(Quiet(), 0.1f).moveTarget, M::None);
    brain.Tick(Sees(5.f), 0.1f);
    // A single tick of 0.3 s is longer than the 0.25 s grace, so the chase ends at once.
    EXPECT_EQ(brain.Tick(Quiet(), 0.3f).state, S::Search);
    EXPECT_EQ(brain.Tick(Forgot(), 0.1f).state, S::Return);
    // Nowhere to walk back to: already home.
    EXPECT_EQ(brain.Tick(Quiet(), 0.1f).state, S::Patrol);
}

TEST_F(StatesTest, BrokenTimeStepsAndSettingsDoNotRunTheClocks) {
    int blows = 0;
    // Starts from the good settings and spoils two of them, so each warning can be traced to one
    // value.
    NeighbourBrainSettings bad = kSettings;
    bad.attackCooldown = -1.f;
    bad.searchSeconds = std::numeric_limits<float>::quiet_NaN();
    NeighbourStateMachine brain(
        bad, PatrolRoute({kPostA}), [&](float) { ++blows; }, "Mr Grey");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("neighbour 'Mr Grey': attack cooldown -1"), std::string::npos) << log;
    EXPECT_NE(log.find("neighbour 'Mr Grey': search time nan"), std::string::npos) << log;
    EXPECT_EQ(brain.settings().attackCooldown, NeighbourBrainSettings{}.attackCooldown);

    brain.Tick(Sees(5.f), 0.1f);
    brain.Tick(Sees(1.f), 0.1f);
    // An assertion, because the checks below mean nothing unless the cooldown has just been
    // started by exactly one blow.
    ASSERT_EQ(blows, 1);
    // None of these steps may count as elapsed time. If the infinite one did, the cooldown would
    // be over at once and a second blow would fall while the player stands in reach.
    for (float dt : {-5.f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity(), 0.f}) {
        brain.Tick(Sees(1.f), dt);
    }
    EXPECT_EQ(blows, 1);
    // The tick that entered the attack leaves this clock at zero, so any time taken from the bad
    // steps would show here.
    EXPECT_EQ(brain.timeInState(), 0.0);
    // A distance that is not a number is never within reach.
    NeighbourInputs nanDistance = Sees(std::numeric_limits<float>::quiet_NaN());
    // Comparisons with NaN are false, so the reach test fails and the attack falls back to a chase
    // while the player is still seen.
    EXPECT_EQ(brain.Tick(nanDistance, 0.1f).state, S::Chase);
}

}  // namespace
}  // namespace sh
