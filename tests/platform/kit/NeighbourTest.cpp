// The neighbour in a room: what it sees, what it hears, and how it goes from its round to the
// chase, the attack, the search and back, walking the navigation mesh baked from the room.
#include "KitWorld.h"
#include "platform/audio/Audio.h"
#include "platform/kit/KitNavigation.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sh::test {
namespace {

// The neighbour stands at the origin looking along +z (eye at 1.6 m, 12 m deep, 100 degrees wide).
TEST(Neighbour, SightInASmallRoom) {
    // `room` builds extra scenery after the floor and is null for an open room. `seen` settles two
    // expectations at once, the sight flag and the resulting state.
    struct Case {
        const char* name;
        Vec3 player;
        std::function<void(KitWorld&)> room;
        bool invisible;
        bool seen;
    };
    // Bearings run from +z towards +x, so sine gives x and cosine gives z. The cone reaches 50
    // degrees to each side: 48 degrees at 6 m is about (4.5, 0, 4.0), just inside, and 53 falls
    // just outside.
    auto around = [](float degrees, float distance) {
        const float a = glm::radians(degrees);
        return Vec3(distance * std::sin(a), 0, distance * std::cos(a));
    };
    // Each blocked row has a partner that differs in one thing. Over the 1 m wall halfway to the
    // player, a ray from the 1.6 m eye to the feet would pass at 0.8 m and be stopped, so sight
    // has to reach for something higher on the body.
    const Case cases[] = {
        {"in front", Vec3(0, 0, 5), nullptr, false, true},
        {"behind", Vec3(0, 0, -5), nullptr, false, false},
        {"beside, out of the cone", Vec3(5, 0, 0), nullptr, false, false},
        {"out of range", Vec3(0, 0, 12.5f), nullptr, false, false},
        {"just inside the cone's edge", around(48, 6), nullptr, false, true},
        {"just outside the cone's edge", around(53, 6), nullptr, false, false},
        {"a wall between", Vec3(0, 0, 6), [](KitWorld& w) { w.WallAlongX(-3, 3, 3, 3); }, false,
         false},
        {"over a low wall", Vec3(0, 0, 6), [](KitWorld& w) { w.WallAlongX(-3, 3, 3, 1); }, false,
         true},
        {"hidden in a zone", Vec3(0, 0, 5), nullptr, true, false},
        // Door leaves and panes both sit on the layer ordinary rays pass; only glass is seen
        // through.
        {"behind a closed door", Vec3(0, 0, 5),
         [](KitWorld& w) { w.Pane(Vec3(0, 1.05f, 3), false); }, false, false},
        {"behind a window pane", Vec3(0, 0, 5),
         [](KitWorld& w) { w.Pane(Vec3(0, 1.05f, 3), true); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per row keeps the walls and the state of one case out of the next.
        KitWorld w;
        w.Floor();
        // Calling an empty std::function throws, hence the test for rows without extra scenery.
        if (c.room) c.room(w);
        PlayerRig p = w.Player(c.player);
        p.controller->invisible = c.invisible;
        Neighbour* n = w.MakeNeighbour(Vec3(0));
        w.Step();
        w.Step();
        EXPECT_EQ(n->seesPlayer(), c.seen);
        // No row makes a noise, so a player who isn't seen has to leave the neighbour on Patrol
        // rather than send it to investigate.
        EXPECT_EQ(n->state(), c.seen ? NeighbourState::Chase : NeighbourState::Patrol);
    }
}

// The player is never moved here. Toggling `invisible` is the test's sole change between the
// steps, so each change of state comes from the flag and has to show within one step.
TEST(Neighbour, APlayerWhoHidesWhileSeenIsLost) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 8));
    Neighbour* n = w.MakeNeighbour(Vec3(0));
    w.Step();
    ASSERT_TRUE(n->seesPlayer());
    ASSERT_EQ(n->state(), NeighbourState::Chase);
    p.controller->invisible = true;
    w.Step();
    EXPECT_FALSE(n->seesPlayer());
    // Losing sight in a chase leads to Search, not straight back to Patrol.
    EXPECT_EQ(n->state(), NeighbourState::Search);
    p.controller->invisible = false;
    w.Step();
    EXPECT_TRUE(n->seesPlayer());
    EXPECT_EQ(n->state(), NeighbourState::Chase);
}

TEST(Neighbour, HearsNoisesWithinTheirRadiusAndGoesToLook) {
    KitWorld w;
    w.Floor();
    w.Player(Vec3(0, 0, -10));  // behind it, out of sight
    Neighbour* n = w.MakeNeighbour(Vec3(0));
    w.Step();
    // The noise is 6 m away and carries 3 m, so it must leave no trace: neither a remembered noise
    // nor a change of state.
    Neighbour::MakeNoise(w.engine(), Vec3(6, 0, 0), 3);
    w.Step();
    EXPECT_FALSE(n->lastHeardNoise().has_value());
    EXPECT_EQ(n->state(), NeighbourState::Patrol);

    // The distance is sqrt(16 + 4), about 4.5 m, which is within the radius of 6.
    Neighbour::MakeNoise(w.engine(), Vec3(4, 0, 2), 6);
    w.Step();
    EXPECT_EQ(n->state(), NeighbourState::Investigate);
    w.Run(3.5);
    // Height is dropped so that the distance is measured along the floor. Ending within 0.6 m
    // shows that it walked to the noise and didn't just turn to it.
    const Vec3 at = n->transform()->position();
    EXPECT_NEAR(glm::distance(Vec3(at.x, 0, at.z), Vec3(4, 0, 2)), 0.f, 0.6f);
}

TEST(Neighbour, BadNoisesAreReportedAndIgnored) {
    KitWorld w;
    w.Floor();
    Neighbour* n = w.MakeNeighbour(Vec3(0));
    w.Step();
    // Both noises are 1 m away, so distance can't be the reason they go unheard. NaN needs its own
    // check because each ordering comparison with it is false, and a plain "farther than the
    // radius" test would let it through.
    Neighbour::MakeNoise(w.engine(), Vec3(1, 0, 0), std::nanf(""));
    Neighbour::MakeNoise(w.engine(), Vec3(1, 0, 0), -1);
    w.Step();
    EXPECT_FALSE(n->lastHeardNoise().has_value());
    int reports = 0;
    // Each matching line adds one, as true converts to 1. The total must be exactly 2, one report
    // per bad call, so both a missing and a repeated report fail.
    for (const std::string& line : w.Log()) reports += line.find("MakeNoise") != std::string::npos;
    EXPECT_EQ(reports, 2);
}

// Whether a point lies inside a wall's footprint widened by `margin`.
bool InsideFootprint(const Vec3& p, float x0, float x1, float z, float thickness, float margin) {
    // Height plays no part, and a point right on the widened border counts as outside. For the
    // wall used below (x from -1.5 to 1.5, z 3, thickness 0.3, margin 0.2) the inside is x within
    // 1.7 of 0 and z between 2.65 and 3.35.
    return p.x > x0 - margin && p.x < x1 + margin && std::abs(p.z - z) < thickness / 2 + margin;
}

// Sees the player over a low wall it cannot step over: chases round its end, strikes within
// reach through the player's damage entry point, and gives up the attack when the player hides.
TEST(Neighbour, ChasesAroundAWallAttacksAndDropsAnInvisiblePlayer) {
    KitWorld w;
    HookLog hooks;
    hooks.Install(w.engine());
    w.Floor();
    // The wall stands halfway on the straight line to the player and is 1 m high, low enough to
    // see over as in the sight cases.
    w.WallAlongX(-1.5f, 1.5f, 3, 1, 0.3f);
    PlayerRig p = w.Player(Vec3(0, 0, 6));
    Neighbour* n =
        w.MakeNeighbour(Vec3(0), 0, [&](Neighbour& nb) { nb.waypoints = {w.Waypoint(Vec3(0))}; });

    w.Step();
    ASSERT_EQ(n->state(), NeighbourState::Chase);
    // Two points would be just the start and the goal. A third means at least one corner on the
    // way round.
    ASSERT_GE(n->path().size(), 3u) << "a straight line would cross the wall";

    bool reached = false;
    // At most 400 steps, ending early at the first one that finds the neighbour attacking.
    for (int i = 0; i < 50 * 8 && !reached; ++i) {
        w.Step();
        const Vec3 at = n->transform()->position();
        // Checked after each step, because the end position alone wouldn't show a short cut
        // through the wall.
        ASSERT_FALSE(InsideFootprint(at, -1.5f, 1.5f, 3, 0.3f, 0.2f))
            << "walked through the wall at " << at.x << ", " << at.z;
        reached = n->state() == NeighbourState::Attack;
    }
    ASSERT_TRUE(reached);
    EXPECT_LE(glm::distance(n->transform()->position(), p.feet()), n->attackReach + 1e-3f);
    // The loop stopped on the step that entered Attack, so the first blow has to land in that same
    // step and not after a cooldown.
    EXPECT_EQ(hooks.damaged, 1);
    EXPECT_EQ(p.health->hitPoints, 100 - n->attackDamage);

    // It keeps striking while the player stays in reach.
    w.Run(n->attackCooldown + 0.1);
    EXPECT_EQ(hooks.damaged, 2);

    p.controller->invisible = true;
    w.Step();
    EXPECT_EQ(n->state(), NeighbourState::Search);
    w.Run(3);
    // The player hasn't moved and is still where the blows landed, so an unchanged count shows
    // that hiding alone ends the attack.
    EXPECT_EQ(hooks.damaged, 2);
    EXPECT_NE(n->state(), NeighbourState::Attack);
}

// Counts the voices the device is asked to start.
class StartCounter : public AudioBackend {
public:
    // The backend is handed over to the audio system, so it counts through a reference into an int
    // that the test can go on reading.
    explicit StartCounter(int& starts) : starts_(starts) {}
    void StartVoice(VoiceId, const AssetRef<AudioClip>&, float, float, bool, double) override {
        ++starts_;
    }
    // Stopping or altering a voice leaves the count alone, which makes it a running total of
    // starts and not the number of voices playing.
    void StopVoice(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetPitch(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    void SetPaused(VoiceId, bool) override {}

private:
    int& starts_;
};

// The alert is the player's warning that a chase begins: once per chase, not once per blow.
TEST(Neighbour, SoundsItsAlertWhenAChaseStartsAndNotWhenItResumesAfterABlow) {
    KitWorld w;
    int starts = 0;
    Audio::Of(w.engine()).SetBackend(std::make_unique<StartCounter>(starts));
    // One channel of 200 samples at 1000 Hz lasts 0.2 s. Silence will do, since starts are counted
    // and not sound.
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 1;
    clip->frequency = 1000;
    clip->samples = 200;
    clip->data.assign(200, 0.f);
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 8));
    Neighbour* n = w.MakeNeighbour(Vec3(0), 0, [&](Neighbour& nb) {
        GameObject* voice = w.engine().CreateObject("Alert", nb.transform());
        auto* source = voice->AddComponent<AudioSource>();
        source->clip = clip;
        nb.alertSound = source;
    });
    w.Step();
    ASSERT_EQ(n->state(), NeighbourState::Chase);
    EXPECT_EQ(starts, 1);
    w.Run(0.2);
    EXPECT_EQ(starts, 1) << "a chase under way alerts no more";

    p.controller->invisible = true;
    w.Step();
    ASSERT_EQ(n->state(), NeighbourState::Search);
    p.controller->invisible = false;
    w.Step();
    ASSERT_EQ(n->state(), NeighbourState::Chase);
    EXPECT_EQ(starts, 2) << "found again after losing the player";

    // One metre ahead is within striking reach, and four metres ahead is out of reach but still in
    // plain view. The neighbour thus goes from Attack back to Chase without losing the player, and
    // the count has to stay at 2.
    p.root->transform()->SetPosition(n->transform()->position() + n->transform()->forward());
    w.Step();
    ASSERT_EQ(n->state(), NeighbourState::Attack);
    p.root->transform()->SetPosition(n->transform()->position() + n->transform()->forward() * 4.f);
    w.Step();
    ASSERT_EQ(n->state(), NeighbourState::Chase);
    EXPECT_EQ(starts, 2);
}

// Loses the player, walks to where it last saw them, looks about and goes back to its round.
TEST(Neighbour, SearchesTheLastKnownPlaceThenReturnsToItsRound) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 6));
    const Vec3 home(-3, 0, 0);
    Neighbour* n = w.MakeNeighbour(Vec3(0), 0, [&](Neighbour& nb) {
        // The round starts 3 m to the side of the chase line, so getting back to it takes a walk
        // of its own.
        nb.waypoints = {w.Waypoint(home), w.Waypoint(Vec3(-3, 0, -2))};
        nb.searchSeconds = 2;
    });
    w.Step();
    ASSERT_EQ(n->state(), NeighbourState::Chase);
    w.Run(0.3);
    // Gone out of its sight, even from where it last saw them.
    p.root->transform()->SetPosition(Vec3(12, 0, 14));
    // From here the player's new place is sqrt(12² + 8²), about 14.4 m away, beyond the 12 m view.
    const Vec3 lastSeen(0, 0, 6);

    // Seeded with Chase so that back() is valid from the first step. Later entries are added on a
    // change of state, which makes the list a history without repeats.
    std::vector<NeighbourState> states{NeighbourState::Chase};
    float closestToLastSeen = 1e9f;
    for (int i = 0; i < 50 * 20; ++i) {
        w.Step();
        if (n->state() != states.back()) states.push_back(n->state());
        // Measured during Search alone, so the approach made while still chasing can't satisfy the
        // check.
        if (n->state() == NeighbourState::Search) {
            const Vec3 at = n->transform()->position();
            closestToLastSeen =
                std::min(closestToLastSeen, glm::distance(Vec3(at.x, 0, at.z), lastSeen));
        }
        // Stopping at the first Patrol step also fixes the moment of the position check below:
        // Return may end only once the neighbour is near its first waypoint.
        if (states.back() == NeighbourState::Patrol) break;
    }
    EXPECT_EQ(states,
              (std::vector<NeighbourState>{NeighbourState::Chase, NeighbourState::Search,
                                           NeighbourState::Return, NeighbourState::Patrol}));
    EXPECT_LT(closestToLastSeen, 1.5f);
    EXPECT_LT(glm::distance(n->transform()->position(), home), 0.6f);
    EXPECT_FALSE(n->seesPlayer());
}

TEST(Neighbour, PatrolsItsWaypointsInALoop) {
    KitWorld w;
    w.Floor();
    w.Player(Vec3(0, 0, -12));
    const Vec3 a(2, 0, 0), b(2, 0, 4);
    Neighbour* n = w.MakeNeighbour(Vec3(0), 0, [&](Neighbour& nb) {
        nb.waypoints = {w.Waypoint(a), w.Waypoint(b)};
        // The player stands about 12 m from the round, near the default limit of sight. A 3 m view
        // keeps a chase from breaking the patrol whichever way the neighbour faces.
        nb.viewDistance = 3;
    });
    // The smallest distance over the whole walk shows whether a waypoint was reached at some step,
    // wherever the neighbour is at the end.
    float nearA = 1e9f, nearB = 1e9f;
    for (int i = 0; i < 50 * 10; ++i) {
        w.Step();
        const Vec3 at = n->transform()->position();
        nearA = std::min(nearA, glm::distance(at, a));
        nearB = std::min(nearB, glm::distance(at, b));
    }
    EXPECT_EQ(n->state(), NeighbourState::Patrol);
    EXPECT_LT(nearA, 0.6f);
    EXPECT_LT(nearB, 0.6f);
}

TEST(KitNavigation, BakesTheStaticSceneryOnly) {
    KitWorld w;
    w.Floor();
    w.Box("Table", Vec3(3, 0.4f, 3), Vec3(1, 0.8f, 1));
    // A crate with an ordinary Rigidbody can be pushed away, so it must not be baked. The door's
    // body is kinematic and does count.
    w.Make("Crate", Vec3(-3, 0.5f, 0), [](GameObject& o) {
        o.AddComponent<BoxCollider>();
        o.AddComponent<Rigidbody>();
    });
    w.Make("Door", Vec3(0, 1, 5), [](GameObject& o) {
        o.AddComponent<BoxCollider>()->size = Vec3(1, 2, 0.1f);
        o.AddComponent<Rigidbody>()->isKinematic = true;
    });
    w.Make("Zone", Vec3(0, 1, 0), [](GameObject& o) {
        auto* box = o.AddComponent<BoxCollider>();
        box->isTrigger = true;
    });
    w.Make("Ramp", Vec3(0), [](GameObject& o) {
        auto* mesh = o.AddComponent<MeshCollider>();
        mesh->vertices = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1)};
        // The second triangle names vertex 7 of a mesh that has three. It has to be dropped and
        // reported without losing the good one.
        mesh->indices = {0, 1, 2, 0, 1, 7};
    });
    const SceneGeometry g = CollectSceneGeometry(w.engine());
    // The floor, the table, the kinematic door and one good triangle of the ramp.
    EXPECT_EQ(g.sources.size(), 4u);
    // Three boxes of 12 triangles and one ramp triangle make 37 triangles, or 111 indices.
    EXPECT_EQ(g.input.indices.size(), size_t(3 * (12 * 3 + 1)));
    bool reported = false;
    for (const std::string& line : w.Log())
        reported |= line.find("Ramp") != std::string::npos &&
                    line.find("navigation mesh") != std::string::npos;
    EXPECT_TRUE(reported) << "the bad triangle is named";

    // Box tops face up, so the table's top is floor the baker can use.
    int up = 0;
    for (size_t t = 0; t < g.input.indices.size(); t += 3) {
        const Vec3 a = g.input.vertices[g.input.indices[t]];
        const Vec3 b = g.input.vertices[g.input.indices[t + 1]];
        const Vec3 c = g.input.vertices[g.input.indices[t + 2]];
        const Vec3 normal = glm::cross(b - a, c - a);
        // A height of 0.8 picks out the table's top, its centre at 0.4 plus half its height. Its
        // two triangles add 1 each when they face up, and a flipped one subtracts 1, so 2 means
        // both are right.
        if (std::abs(a.y - 0.8f) < 1e-4f && std::abs(b.y - 0.8f) < 1e-4f &&
            std::abs(c.y - 0.8f) < 1e-4f)
            up += normal.y > 0 ? 1 : -1;
    }
    EXPECT_EQ(up, 2);

    KitNavigation& nav = KitNavigation::Of(w.engine());
    const NavMesh& mesh = nav.Mesh();
    ASSERT_TRUE(mesh.IsBuilt());
    // The straight line between these points crosses the table at (3, 3).
    EXPECT_TRUE(mesh.IsReachable(Vec3(-5, 0, -5), Vec3(5, 0, 5)));
    // Baked once until the scenery goes away.
    nav.Mesh();
    EXPECT_EQ(nav.bakeCount(), 1);
    w.engine().Destroy(w.engine().FindObject("Table"));
    w.engine().Frame();
    nav.Mesh();
    // The mesh was asked for again after the table went, which has to cost one new bake and no
    // more.
    EXPECT_EQ(nav.bakeCount(), 2);
}

}  // namespace
}  // namespace sh::test
