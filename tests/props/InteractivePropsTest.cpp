// Doors, event triggers, the waypoint patrol, the edge-climb trigger, the shuffle button and
// the one-line props, against the real physics world.
#include "PropsFixture.h"
#include "gameplay/pickupItem.h"
#include "props/AIMove.h"
#include "props/Door.h"
#include "props/EdgeClimbTriggerActivate.h"
#include "props/EventTrig.h"
#include "props/HuanPiJueSe.h"
#include "props/TestAudioSource.h"
#include "props/multiRez.h"
#include "props/shuffleItem.h"

#include <glm/gtx/norm.hpp>

namespace props_test {
namespace {

using sh::Json;
using sh::KeyCode;
using sh::Vec3;

// A door frame tagged "KitchenDoor" 2 m in front of an eye, and a leaf the clips swing.
class DoorTest : public PropsFixture {
protected:
    // Builds small scenes from JSON, moves them on with key taps, placed objects and a set number
    // of frames or seconds, then reads back what the props did. Each fixture has a builder for its
    // own scene and short accessors that look objects up by path. The door fixtures share the
    // swing clips written here, which must exist before a scene that names them is built. Tests
    // that run several cases in a physics scene start a fresh engine for each, while the shuffle
    // tests share static state that has to be cleared at the end.
    void SetUp() override {
        PropsFixture::SetUp();
        WriteClip("lock.wav", 0.2f);
        // A half-second turn of the child named "Leaf" about the vertical axis; %F and %T stand
        // for the yaw at its start and end. The path is relative to the object with the Animation,
        // so scenes must put a "Leaf" under the hinge.
        const char* clip = R"({"length": 0.5, "curves": [{"path": "Leaf",
            "property": "localEulerAngles",
            "keys": [{"time": 0, "value": [0, %F, 0]}, {"time": 0.5, "value": [0, %T, 0]}]}]})";
        auto make = [&](const char* from, const char* to) {
            std::string s = clip;
            s.replace(s.find("%F"), 2, from);
            s.replace(s.find("%T"), 2, to);
            return s;
        };
        WriteFile("open.anim.json", make("0", "90"));
        WriteFile("close.anim.json", make("90", "0"));
    }

    // The eye looks along +z at height 1 and the frame's near face lies at 2 - 0.05 = 1.95, so a
    // ray of 3 meets it and one of 1.5 does not. The hinge and leaf have no collider here, so the
    // ray hits the frame whether the door is open or shut.
    void BuildDoor(float rayDistance, const std::string& frameTag) {
        Build(Json::parse(R"({"name": "t", "objects": [
          {"name": "Eye", "position": [0, 1, 0], "components": [
            {"type": "Door", "_AudioSource": "Hinge:AudioSource", "audioClipLock": "lock.wav",
             "_Animation": "Hinge:Animation", "animationOpenClip": "open.anim.json",
             "animationCloseClip": "close.anim.json", "RayDistance": )" +
                          std::to_string(rayDistance) + R"(, "NameTagLock": "KitchenDoor"}]},
          {"name": "Frame", "tag": ")" +
                          frameTag + R"(", "position": [0, 1, 2],
           "components": [{"type": "BoxCollider", "size": [1, 2, 0.1]}]},
          {"name": "Hinge", "position": [0, 0, 2.5],
           "components": [{"type": "Animation"}, {"type": "AudioSource"}],
           "children": [{"name": "Leaf"}]}]})"));
        engine->RunFrames(1);
    }

    Door& door() { return Get<Door>("Eye"); }
    sh::Animation& anim() { return Get<sh::Animation>("Hinge"); }
    sh::AudioSource& sound() { return Get<sh::AudioSource>("Hinge"); }
    float LeafYaw() { return Object("Hinge/Leaf")->transform()->localEulerAngles().y; }
};

TEST_F(DoorTest, QAlternatesOpenAndCloseWithTheSameSoundEachTime) {
    BuildDoor(3, "KitchenDoor");
    Tap(KeyCode::Q);
    EXPECT_EQ(anim().clip->name, "open");
    EXPECT_TRUE(anim().isPlaying());
    EXPECT_EQ(sound().clip->path, "lock.wav");
    EXPECT_TRUE(sound().isPlaying());
    // num is 1 once the door has been told to open and 0 once told to close; it changes at the
    // press, not at the end of the swing.
    EXPECT_EQ(door().num, 1);
    EXPECT_EQ(door().hit.collider->gameObject()->name(), "Frame");

    // A second press while the door still swings is no action at all.
    Tap(KeyCode::Q);
    EXPECT_EQ(door().num, 1);
    // The clips last 0.5 s, so 0.6 s is enough for the leaf to come to rest.
    engine->RunFor(0.6);
    EXPECT_NEAR(LeafYaw(), 90, 1e-3);

    // Silenced first, so the check after the next press can only pass if that press started the
    // sound again.
    sound().Stop();
    Tap(KeyCode::Q);
    EXPECT_EQ(anim().clip->name, "close");
    EXPECT_EQ(sound().clip->path, "lock.wav");
    EXPECT_TRUE(sound().isPlaying());
    EXPECT_EQ(door().num, 0);
    engine->RunFor(0.6);
    EXPECT_NEAR(LeafYaw(), 0, 1e-3);
}

TEST_F(DoorTest, QDoesNothingUnlessTheRayMeetsTheTagWithinItsLength) {
    struct Case {
        const char* what;
        float rayDistance;
        const char* tag;
    };
    // The first case has the right tag but a ray too short; the second has the ray that works
    // elsewhere, so only its tag can stop it.
    const Case cases[] = {{"too short to reach the frame", 1.5f, "KitchenDoor"},
                          {"a frame with another tag", 3, "ShedDoor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartEngine();
        BuildDoor(c.rayDistance, c.tag);
        Tap(KeyCode::Q);
        EXPECT_FALSE(anim().isPlaying());
        EXPECT_FALSE(sound().isPlaying());
        EXPECT_EQ(door().num, 0);
    }
}

// The player on a floor, its eye carrying the door's latch, and a 1 m leaf hinged at (0.5, 2)
// that the open clip swings from pointing west (shut) to pointing north, away from the eye.
class DoorAgainstPlayerTest : public DoorTest {
protected:
    // The board's centre sits 0.5 west of the hinge and it is 1 long, so shut it covers x from
    // -0.5 to 0.5 at z = 2. The latch is on the eye, a child of the player, and moves with it;
    // unlike in BuildDoor it has no tag and no sound.
    void BuildDoorAndPlayer(Vec3 at) {
        Build(Json::parse(R"({"name": "t", "objects": [
          {"name": "Floor", "position": [0, -0.5, 0],
           "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
          {"name": "Player", "position": [)" +
                          std::to_string(at.x) + ", 0, " + std::to_string(at.z) + R"(],
           "components": [{"type": "PlayerController"}, {"type": "PlayerInput"},
            {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
           "children": [{"name": "Eye", "position": [0, 1.6, 0], "components": [
            {"type": "Door", "_Animation": "Hinge:Animation", "animationOpenClip": "open.anim.json",
             "animationCloseClip": "close.anim.json", "RayDistance": 3}]}]},
          {"name": "Hinge", "position": [0.5, 0, 2], "components": [{"type": "Animation"}],
           "children": [{"name": "Leaf", "children": [{"name": "Board", "position": [-0.5, 1, 0],
             "components": [{"type": "BoxCollider", "size": [1, 2, 0.1]}]}]}]}]})"));
        engine->RunFrames(2);
    }
    Door& latch() { return Get<Door>("Player/Eye"); }
    Vec3 PlayerAt() { return Object("Player")->transform()->position(); }
    // Distance on the ground only, so the body settling in height does not count as being shoved.
    static float Flat(Vec3 a, Vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
};

TEST_F(DoorAgainstPlayerTest, ALeafStopsAtThePlayerAndSwingsOnOnceItIsClear) {
    struct Case {
        const char* what;
        bool closing;  // the leaf starts open and the close clip swings it
    };
    const Case cases[] = {{"opening onto the player", false}, {"closing onto the player", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartEngine();
        // Inside the quarter circle the leaf sweeps, clear of it shut and open.
        const Vec3 inSwing(-0.1f, 0, 2.6f);
        // For closing, the player first waits far off so that the leaf can open fully, and is put
        // in its way only afterwards.
        BuildDoorAndPlayer(c.closing ? Vec3(-3, 0, 6) : inSwing);
        if (c.closing) {
            ASSERT_TRUE(latch().Operate());
            engine->RunFor(0.6);
            ASSERT_NEAR(LeafYaw(), 90, 1e-3);
            Object("Player")->transform()->SetPosition(inSwing);
            engine->RunFrames(2);
        }
        ASSERT_TRUE(latch().Operate());
        // Twice the clip's length, so a leaf that was not held would have finished its swing by
        // now.
        engine->RunFor(1);
        EXPECT_LT(Flat(PlayerAt(), inSwing), 1e-3f) << "the leaf shoved the player";
        // The player stands at 45 degrees of the swing, so from either side the leaf has to stop
        // part way; the bounds only rule out a leaf that never left or that went through.
        EXPECT_GT(LeafYaw(), 5);
        EXPECT_LT(LeafYaw(), 85);
        EXPECT_TRUE(anim().isPlaying()) << "held, not ended";

        Object("Player")->transform()->SetPosition(Vec3(-3, 0, 6));
        // The held clip goes on from where it stopped, so 0.6 s covers whatever is left of its 0.5
        // s.
        engine->RunFor(0.6);
        EXPECT_NEAR(LeafYaw(), c.closing ? 0 : 90, 1e-3);
    }
}

TEST_F(DoorAgainstPlayerTest, ALeafSwingingAwayFromAPlayerLeaningOnItGoes) {
    // Against the shut leaf from the eye's side: the body keeps its skin from the board.
    BuildDoorAndPlayer(Vec3(0, 0, 1.57f));
    const Vec3 before = PlayerAt();
    ASSERT_TRUE(latch().Operate());
    engine->RunFor(0.6);
    EXPECT_NEAR(LeafYaw(), 90, 1e-3);
    EXPECT_LT(Flat(PlayerAt(), before), 0.05f);
}

// A zone at the origin, a visitor that walks in and out of it, and the object it reveals.
class EventTrigTest : public PropsFixture {
protected:
    void BuildZone(const std::string& visitorName, bool destroyYesNo, float timeDestroy) {
        Build(Json::parse(R"({"name": "t", "objects": [
          {"name": "Zone", "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
            {"type": "EventTrig", "NachObject": "Reveal", "Trigger": "Marker/Visitor",
             "DestroyYesNo": )" +
                          std::string(destroyYesNo ? "true" : "false") + R"(, "TimeDestroy": )" +
                          std::to_string(timeDestroy) + R"(}]},
          {"name": "Reveal", "active": false},
          {"name": "Marker", "active": false, "children": [{"name": "Visitor"}]},
          {"name": ")" + visitorName +
                          R"(", "position": [10, 0, 0], "components": [
            {"type": "SphereCollider", "radius": 0.3},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]}]})"));
        engine->RunFrames(1);
        visitor = Object(visitorName);
    }
    // Puts the visitor there in one step; the frame that follows lets physics report the entry or
    // exit.
    void Walk(float x) {
        visitor->transform()->SetPosition(Vec3(x, 0, 0));
        engine->RunFrames(1);
    }
    EventTrig& zone() { return Get<EventTrig>("Zone"); }
    sh::GameObject* visitor = nullptr;
};

TEST_F(EventTrigTest, TheNamedVisitorRevealsAndItsExitStartsTheCountdown) {
    BuildZone("Visitor", false, 0.5f);
    Walk(0);
    EXPECT_TRUE(Shown("Reveal"));
    Walk(10);
    // The exit, not the entry, starts the countdown; count stays 1 while it runs.
    EXPECT_EQ(zone().count, 1);
    // Coming back while the countdown runs neither stops it nor hides the object.
    Walk(0);
    Walk(10);
    // The few frames walked plus 0.3 s stay under the 0.5 s delay; the next 0.3 s goes past it.
    engine->RunFor(0.3);
    EXPECT_TRUE(engine->FindObject("Reveal"));
    engine->RunFor(0.3);
    // The end of the countdown removes both the revealed object and the named marker, and puts the
    // zone's counters back to zero.
    EXPECT_FALSE(engine->FindObject("Reveal"));
    EXPECT_FALSE(engine->FindObject("Marker/Visitor"));
    EXPECT_EQ(zone().count, 0);
    EXPECT_EQ(zone().tim, 0);
    // The visitor itself only carried the name.
    EXPECT_TRUE(engine->FindObject("Visitor"));
    // With both objects gone, a further visit must not start another countdown.
    Walk(0);
    Walk(10);
    EXPECT_EQ(zone().count, 0);
}

TEST_F(EventTrigTest, WithTimeDestroyZeroTheRemovalComesInTheFrameOfTheExit) {
    BuildZone("Visitor", false, 0);
    Walk(0);
    Walk(10);
    EXPECT_FALSE(engine->FindObject("Reveal"));
}

TEST_F(EventTrigTest, AStrangerOrAZoneSetToReactToNothingChangesNothing) {
    struct Case {
        const char* visitor;
        bool destroyYesNo;
    };
    // Despite its name, DestroyYesNo set to true makes the zone ignore even the right visitor. The
    // delay is 0, so a removal wrongly started would show within the five frames run below.
    for (const Case c : {Case{"Stranger", false}, Case{"Visitor", true}}) {
        SCOPED_TRACE(c.visitor);
        StartEngine();
        BuildZone(c.visitor, c.destroyYesNo, 0);
        Walk(0);
        EXPECT_FALSE(Shown("Reveal"));
        Walk(10);
        engine->RunFrames(5);
        EXPECT_TRUE(engine->FindObject("Reveal"));
        EXPECT_EQ(zone().count, 0);
    }
}

class PatrolTest : public PropsFixture {
protected:
    // Waypoints become children P0, P1 and so on of Route, listed in the same order as the points,
    // so curIndex is also the number in the waypoint's name. The cat is given no position and the
    // tests count its way from the origin.
    AIMove& Mover(const std::vector<Vec3>& points, float speed) {
        Json pointers = Json::array(), children = Json::array();
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string name = "P" + std::to_string(i);
            pointers.push_back("Route/" + name);
            children.push_back(
                {{"name", name}, {"position", {points[i].x, points[i].y, points[i].z}}});
        }
        Build({{"name", "t"},
               {"objects",
                {{{"name", "Cat"},
                  {"components",
                   {{{"type", "AIMove"}, {"pointers", pointers}, {"moveSpeed", speed}}}}},
                 {{"name", "Route"}, {"children", children}}}}});
        return Get<AIMove>("Cat");
    }
    sh::Transform* cat() { return Object("Cat")->transform(); }
};

TEST_F(PatrolTest, OneWaypointIsWalkedOntoAndKept) {
    AIMove& mover = Mover({Vec3(0, 0, 3)}, 2);
    // At speed 2 the cat is at z = 2 after one second. Two seconds would carry it to 4, past the
    // point at 3, so the exact match below shows that it stops on the waypoint and does not
    // overshoot.
    engine->RunFor(1);
    EXPECT_NEAR(cat()->position().z, 2, 0.05);
    engine->RunFor(1);
    EXPECT_EQ(cat()->position(), Vec3(0, 0, 3));
    EXPECT_EQ(mover.curIndex, 0);
    engine->RunFor(1);
    EXPECT_EQ(cat()->position(), Vec3(0, 0, 3));
}

TEST_F(PatrolTest, SeveralWaypointsAtOtherHeightsLoopWithoutTiltingTheMover) {
    AIMove& mover = Mover({Vec3(0, 2, 5), Vec3(5, -1, 5), Vec3(5, 0, 0)}, 3);
    // Starts with waypoint 0 and gains an entry each time curIndex changes, which gives the order
    // in which targets were taken.
    std::vector<int> order{0};
    for (int f = 0; f < 400; ++f) {
        engine->RunFrames(1);
        const sh::Quat q = cat()->rotation();
        // An up vector with y = 1 means no pitch or roll, though the waypoints lie at heights 2,
        // -1 and 0.
        ASSERT_NEAR(sh::Up(q).y, 1, 1e-4) << "frame " << f;
        if (mover.curIndex != order.back()) {
            // The switch comes in the frame the mover gets within one unit.
            const Vec3 reached =
                Object("Route/P" + std::to_string(order.back()))->transform()->position();
            EXPECT_LT(glm::length(cat()->position() - reached), 1);
            // One frame covers 3 * 0.02 = 0.06, so a switch in the first frame within one unit
            // happens no closer than 0.94; the 1e-4 allows for rounding.
            EXPECT_GT(glm::length(cat()->position() - reached), 1 - 3 * 0.02f - 1e-4);
            order.push_back(mover.curIndex);
        }
    }
    // Must stop the test here, as the slice below would run past the end of a shorter list. Five
    // entries are enough to show the wrap from waypoint 2 back to 0 and the move on to 1.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5),
              (std::vector<int>{0, 1, 2, 0, 1}));
    // Facing the way it walks, on the level.
    const Vec3 f = sh::Forward(cat()->rotation());
    EXPECT_NEAR(f.y, 0, 1e-4);
}

TEST_F(PatrolTest, TimeScaleZeroHoldsThePatrol) {
    Mover({Vec3(0, 0, 10)}, 2);
    // Lets the patrol get under way first, so that standing still afterwards is due to the time
    // scale.
    engine->RunFrames(5);
    const Vec3 before = cat()->position();
    sh::Time::SetTimeScale(*engine, 0);
    engine->RunFrames(20);
    EXPECT_EQ(cat()->position(), before);
}

TEST_F(PropsFixture, EdgeClimbTriggerSwitchesItsColliderOnForGood) {
    Build(Json::parse(R"({"name": "t", "objects": [
      {"name": "Ledge", "components": [{"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": true},
        {"type": "EdgeClimbTriggerActivate", "triggerToActivate": "Climb:BoxCollider"}]},
      {"name": "Climb", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "enabled": false}]},
      {"name": "Walker", "position": [9, 0, 0], "components": [{"type": "SphereCollider"},
        {"type": "Rigidbody", "isKinematic": true}]}]})"));
    engine->RunFrames(2);
    auto& climb = Get<sh::BoxCollider>("Climb");
    EXPECT_FALSE(climb.enabled());
    // Moves the walker from 9 units away onto the ledge's trigger. The climb collider is 3 units
    // higher, so the walker enters only the ledge.
    Object("Walker")->transform()->SetPosition(Vec3(0));
    engine->RunFrames(2);
    EXPECT_TRUE(climb.enabled());
    // Leaving the trigger must not undo the switch.
    Object("Walker")->transform()->SetPosition(Vec3(9, 0, 0));
    engine->RunFrames(2);
    EXPECT_TRUE(climb.enabled());
}

class ShuffleTest : public PropsFixture {
protected:
    // Fills the hand with count new items, only the one at index held active and picked; held = -1
    // leaves none picked. A second call in the same test makes new objects under the same names,
    // but the list then holds only the new ones.
    void Hold(int count, int held) {
        pickupItem::inHandItems.clear();
        for (int i = 0; i < count; ++i) {
            sh::GameObject* item = engine->CreateObject("Item" + std::to_string(i));
            item->SetActive(i == held);
            pickupItem::inHandItems.push_back(item);
        }
        pickupItem::SetPickedItem(held >= 0 ? pickupItem::inHandItems[size_t(held)].Get()
                                            : nullptr);
        button = engine->CreateObject("Shuffle")->AddComponent<shuffleItem>();
    }
    std::string Held() {
        sh::GameObject* h = pickupItem::GetPickedItem();
        return h ? h->name() : "none";
    }
    // Joins the names of the active items in hand order, so two left out at once would read
    // "Item0Item1" and match no single name.
    std::string ShownItems() {
        std::string s;
        for (auto& r : pickupItem::inHandItems)
            if (r->activeSelf()) s += r->name();
        return s;
    }
    // The hand and the picked item are static and outlive the engine, so they are emptied before
    // the base class tears it down; otherwise the next test would start with references to objects
    // that are gone.
    void TearDown() override {
        pickupItem::inHandItems.clear();
        pickupItem::SetPickedItem(nullptr);
        PropsFixture::TearDown();
    }
    shuffleItem* button = nullptr;
};

TEST_F(ShuffleTest, NextItemCyclesThroughTheHandAndWrapsToTheFirst) {
    struct Case {
        int count, held;
        std::vector<std::string> sequence;
    };
    // Each sequence is what successive presses give: three items with index 1 held go 2, 0, 1, 2.
    // A hand of one gives way to itself and must stay shown.
    const Case cases[] = {
        {1, 0, {"Item0", "Item0"}},
        {2, 0, {"Item1", "Item0", "Item1"}},
        {3, 1, {"Item2", "Item0", "Item1", "Item2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Hold(c.count, c.held);
        for (const auto& want : c.sequence) {
            button->NextItem();
            EXPECT_EQ(Held(), want);
            EXPECT_EQ(ShownItems(), want);  // only the held one is out
        }
    }
}

TEST_F(ShuffleTest, NothingHeldDoesNothingAndAStrayHeldItemGivesWayToTheFirst) {
    Hold(2, -1);
    button->NextItem();
    EXPECT_EQ(Held(), "none");
    EXPECT_EQ(ShownItems(), "");

    Hold(2, 1);
    sh::GameObject* stray = engine->CreateObject("Stray");
    // The stray is picked but not in the hand, so there is no position to step on from and the
    // press falls back to the first item.
    pickupItem::SetPickedItem(stray);
    button->NextItem();
    EXPECT_FALSE(stray->activeSelf());
    EXPECT_EQ(Held(), "Item0");
}

TEST_F(PropsFixture, OneLinePropsSetUpTheDisplayTheAnimatorAndTheSoundCheck) {
    WriteClip("beep.wav", 1);
    Build(Json::parse(R"({"name": "t", "objects": [
      {"name": "Display", "components": [{"type": "multiRez"}]},
      {"name": "Skin", "components": [{"type": "Animator"}, {"type": "HuanPiJueSe"}]},
      {"name": "Check", "components": [{"type": "AudioSource"},
        {"type": "TestAudioSource", "source": "Check:AudioSource", "oneShotClip": "beep.wav"}]}]})"));
    engine->RunFrames(1);
    EXPECT_EQ(app->sleepTimeout, -1);
    EXPECT_FLOAT_EQ(app->cameraAspect(), 0.5625f);
    // The scene gives HuanPiJueSe no reference, so the animator must have been found by the
    // component itself on its own object.
    EXPECT_EQ(Get<HuanPiJueSe>("Skin").m_animator.Get(), &Get<sh::Animator>("Skin"));

    auto& source = Get<sh::AudioSource>("Check");
    // The left button plays the clip through the source and the right one stops it.
    Tap(KeyCode::Mouse0);
    EXPECT_TRUE(source.isPlaying());
    Tap(KeyCode::Mouse1);
    EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace props_test
