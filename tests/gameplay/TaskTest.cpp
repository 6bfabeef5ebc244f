#include "GameplayFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"

// Counts how often its object is shown, to see a panel replay its appearance.
class EnableCounter : public sh::Component {
    SH_COMPONENT(EnableCounter, sh::Component)
    int enables = 0;
    // A panel left open and one hidden and shown again both end up active, so activeSelf cannot
    // tell them apart. Only the second raises this count.
    void OnEnable() override { ++enables; }
};
SH_REFLECT(EnableCounter, "EnableCounter") {}

namespace gameplay_test {
namespace {

class TaskObjects : public PlayFixture {
protected:
    // A task object with a trigger, optionally naming an extra object to hide with it.
    Task* MakeTask(const std::string& name, int number,
                   const std::function<void(Task&)>& setUp = {}) {
        sh::GameObject* extra = sh::GameObject::Create(*engine, name + "Extra");
        sh::GameObject* o = Make(name, sh::Vec3(0, 0, 30), [&](sh::GameObject& g) {
            auto* box = g.AddComponent<sh::BoxCollider>();
            box->isTrigger = true;
            auto* task = g.AddComponent<Task>();
            task->taskNumber = number;
            task->disableObjectsOnCompletion = {extra};
            if (setUp) setUp(*task);
        });
        return o->GetComponent<Task>();
    }
    sh::Collider* PlayerCollider() const {
        return Object("Player")->GetComponent<sh::CapsuleCollider>();
    }
    sh::Collision TouchBy(sh::GameObject* other, sh::Vec3 relativeVelocity = sh::Vec3(0)) const {
        sh::Collision c;
        c.gameObject = other;
        c.collider = other->GetComponent<sh::Collider>();
        c.relativeVelocity = relativeVelocity;
        return c;
    }
    // Walks the player to x (at z), half a metre a step's worth at a time, one frame each.
    void WalkPlayerTo(float x, float z) {
        sh::Transform* t = Object("Player")->transform();
        const sh::Vec3 to(x, 0, z);
        while (glm::distance(t->position(), to) > 1e-4f) {
            const sh::Vec3 d = to - t->position();
            const float step = std::min(glm::length(d), 0.08f);
            t->SetPosition(t->position() + glm::normalize(d) * step);
            engine->Frame();
        }
    }
};

TEST_F(TaskObjects, ADoneTaskHidesItselfAndItsObjectsAtCreationOnlyWhenItsKeyHoldsOne) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool hidden;
    };
    const Case cases[] = {{"done", 1, true},
                          {"open", 0, false},
                          {"no key", std::nullopt, false},
                          {"another value", 2, false}};
    StartPlay();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own task number, 0 to 3, so a key stored for one cannot decide another
        // and the store needs no wipe in between. The key has to be written before MakeTask, since
        // the check happens at creation.
        const int number = n++;
        if (c.stored) store->SetInt(TaskManager::TaskKey(number), *c.stored);
        Task* task = MakeTask("Task" + std::to_string(number), number);
        EXPECT_EQ(task->gameObject()->activeSelf(), !c.hidden);
        EXPECT_EQ(Object(task->name() + "Extra")->activeSelf(), !c.hidden);
    }
}

TEST_F(TaskObjects, CompletingHidesTheObjectAndItsListReportsAndSchedulesTheEffectStep) {
    StartPlay();
    Task* task = MakeTask("Gate", 1);
    // No frame runs between this call and the checks up to the pending step, so hiding, storing
    // and reporting must all happen inside the handler.
    task->OnTriggerEnter(PlayerCollider());
    EXPECT_FALSE(task->gameObject()->activeSelf());
    EXPECT_FALSE(Object("GateExtra")->activeSelf());
    EXPECT_EQ(store->GetInt("Task1"), 1);
    EXPECT_TRUE(Shown("HUD/TaskComplete"));
    EXPECT_EQ(TextOf("HUD/TaskComplete/Done"), "task 1");
    // The delayed step runs although its object is hidden.
    EXPECT_TRUE(task->IsInvoking("DiableWithEffect"));
    engine->RunFor(1.05);
    EXPECT_FALSE(task->IsInvoking("DiableWithEffect"));
}

TEST_F(TaskObjects, OnlyTheFirstOpenPrerequisiteIsNamedAndThePanelReplays) {
    struct Case {
        const char* name;
        std::vector<int> done;
        bool showMessage;
        std::string message;  // empty: the panel stays hidden
    };
    const Case cases[] = {
        {"second open", {1}, true, "task 2"},
        {"both open", {}, true, "task 1"},
        {"silent", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        for (int t : c.done) MarkDone({t});
        StartPlay();
        // Past the start popup and the first play's task list, which the panel keeps clear of.
        Hud().OnCLickLevelStart();
        Hud().OnClickHideTaskPanel();
        sh::GameObject* panel = Object("HUD/NeedToComplete");
        auto* counter = panel->AddComponent<EnableCounter>();
        panel->SetActive(true);
        const int shownBefore = counter->enables;
        Task* task = MakeTask("Door", 3, [](Task& t) {
            t.dependsOnTask = {1, 2};
            t.showMessageOnTrigger = false;
        });
        task->showMessageOnTrigger = c.showMessage;
        task->OnTriggerEnter(PlayerCollider());
        EXPECT_TRUE(task->gameObject()->activeSelf());
        EXPECT_FALSE(store->HasKey("Task3"));
        if (c.message.empty()) {
            EXPECT_EQ(counter->enables, shownBefore);
            EXPECT_EQ(TextOf("HUD/NeedToComplete/Text"), "");
        } else {
            EXPECT_EQ(TextOf("HUD/NeedToComplete/Text"), c.message);
            EXPECT_EQ(counter->enables, shownBefore + 1) << "an open panel is shown anew";
            EXPECT_TRUE(panel->activeSelf());
        }
    }
}

TEST_F(TaskObjects, ATakeTaskWithAnOpenPrerequisiteStaysWhenTheButtonIsPressed) {
    StartPlay();
    Task* key = MakeTask("Key", 2, [](Task& t) {
        t.picupItem = true;
        t.dependsOnTask = {0};
    });
    // Entering makes the offer even though task 0 is open. The prerequisite only counts once the
    // button is pressed, which then takes the offer away, names task 0 and leaves the hand empty.
    key->OnTriggerEnter(PlayerCollider());
    ASSERT_TRUE(Shown("HUD/Pickup"));
    PickButton().btnPickupItem();
    EXPECT_FALSE(Shown("HUD/Pickup"));
    EXPECT_TRUE(key->gameObject()->activeSelf());
    EXPECT_EQ(TextOf("HUD/NeedToComplete/Text"), "task 0");
    EXPECT_FALSE(store->HasKey("Task2"));
    EXPECT_TRUE(pickupItem::inHandItems.empty());
}

TEST_F(TaskObjects, OnlyTheEnteringCollidersOwnPlayerTagCounts) {
    StartPlay();
    Task* task = MakeTask("Gate", 0);
    // A part of the player's hierarchy without the tag of its own.
    sh::GameObject* arm =
        Make("Arm", sh::Vec3(0), [](sh::GameObject& o) { o.AddComponent<sh::SphereCollider>(); });
    // As a child of the player, the arm would be accepted by a check that looked up the hierarchy
    // for the tag. The player's own collider then completes the same task, which shows that the
    // tag made the difference and not the setup.
    arm->transform()->SetParent(Object("Player")->transform());
    task->OnTriggerEnter(arm->GetComponent<sh::Collider>());
    EXPECT_TRUE(task->gameObject()->activeSelf());
    task->OnTriggerEnter(PlayerCollider());
    EXPECT_FALSE(task->gameObject()->activeSelf());
}

TEST_F(TaskObjects, ACarriedItemIsOfferedByTriggerOnlyToAnEmptyHandButAlwaysByCollision) {
    StartPlay();
    sh::GameObject* held = MakeItem("Held", sh::Vec3(0, 0, 20));
    PickUp(held);
    // The refusal below proves something only if the hand is really full, so the test stops here
    // if picking up failed.
    ASSERT_EQ(Hand()->childCount(), 1u);
    sh::GameObject* ball = MakeItem("Ball", sh::Vec3(0, 0, 25));
    Task* task = ball->GetComponent<Task>();

    task->OnTriggerEnter(PlayerCollider());
    EXPECT_FALSE(Shown("HUD/Pickup"));
    EXPECT_EQ(pickupItem::_itemToPic.Get(), held);

    // Same item, same full hand, but by collision: now the offer is made, and _itemToPic moves
    // from the held item to the ball.
    task->OnCollisionEnter(TouchBy(Object("Player")));
    EXPECT_TRUE(Shown("HUD/Pickup"));
    EXPECT_EQ(pickupItem::_itemToPic.Get(), ball);
    EXPECT_TRUE(PickButton()._showAfterPick);
    task->OnCollisionExit(TouchBy(Object("Player")));
    EXPECT_FALSE(Shown("HUD/Pickup"));
}

// The player stands in two items' reach and the button offers the second: only the second
// item's own leaving withdraws that offer.
TEST_F(TaskObjects, OnlyTheOfferingItemsOwnExitWithdrawsItsOffer) {
    struct Case {
        const char* name;
        bool byOfferingItem;  // else by the item offered before it
        bool hideItemFirst;   // the item hides itself (its task done) before its exit
        bool byPlayer;        // else a stone rolling out of the trigger
        bool withdrawn;
    };
    const Case cases[] = {
        {"the player walks out of the offering item's reach", true, false, true, true},
        {"the player walks out of the earlier item's reach", false, false, true, false},
        {"a stone rolls out of the offering item's reach", true, false, false, false},
        {"the earlier item hides itself", false, true, true, false},
        {"the offering item hides itself", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPlay();
        Task* first = MakeTask("First", 1, [](Task& t) { t.picupItem = true; });
        Task* second = MakeTask("Second", 2, [](Task& t) { t.picupItem = true; });
        first->OnTriggerEnter(PlayerCollider());
        second->OnTriggerEnter(PlayerCollider());
        ASSERT_EQ(pickupItem::_itemToPic.Get(), second->gameObject());
        sh::GameObject* stone = Make(
            "Stone", sh::Vec3(0), [](sh::GameObject& o) { o.AddComponent<sh::SphereCollider>(); });
        Task* leaving = c.byOfferingItem ? second : first;
        if (c.hideItemFirst) leaving->gameObject()->SetActive(false);
        leaving->OnTriggerExit(c.byPlayer ? PlayerCollider() : stone->GetComponent<sh::Collider>());
        EXPECT_EQ(Shown("HUD/Pickup"), !c.withdrawn);
        EXPECT_EQ(pickupItem::_itemToPic.Get() == second->gameObject(), !c.withdrawn);
    }
}

TEST_F(TaskObjects, OnlyAFreeItemDamagesGlassByThreeTimesItsSpeed) {
    StartPlay();
    auto makeGlass = [&](const std::string& name, const char* tag, bool breakable) {
        return Make(name, sh::Vec3(5, 1, 30), [&](sh::GameObject& o) {
            o.SetTag(tag);
            o.AddComponent<sh::BoxCollider>();
            if (breakable) o.AddComponent<sh::Breakable>()->hitPoints = 100;
        });
    };
    // The wall lacks only the tag and the plain pane only the breakable part, so each condition is
    // tested alone against the pane that has both.
    sh::GameObject* glass = makeGlass("Pane", "Glass", true);
    sh::GameObject* wall = makeGlass("Wall", "Untagged", true);
    sh::GameObject* plainGlass = makeGlass("PlainPane", "Glass", false);
    sh::GameObject* ball = MakeItem("Ball", sh::Vec3(0, 1, 30));
    Task* task = ball->GetComponent<Task>();
    ASSERT_EQ(task->rigidbody.Get(), ball->GetComponent<sh::Rigidbody>());
    const sh::Vec3 impact(0, 0, 4);

    task->OnCollisionEnter(TouchBy(glass, impact));
    // Speed 4 times 3 is 12, and 100 - 12 leaves 88.
    EXPECT_FLOAT_EQ(glass->GetComponent<sh::Breakable>()->hitPoints, 88);
    EXPECT_TRUE(Logged("4"));
    task->OnCollisionEnter(TouchBy(wall, impact));
    EXPECT_FLOAT_EQ(wall->GetComponent<sh::Breakable>()->hitPoints, 100);
    task->OnCollisionEnter(TouchBy(plainGlass, impact));  // nothing to break, nothing happens

    // The same item in the hand counts as the player touching the glass, and is not offered
    // again: it is already held.
    PickUp(ball);
    // The same impact with the ball in the hand: a second hit that counted would bring the pane
    // down to 76.
    task->OnCollisionEnter(TouchBy(glass, impact));
    EXPECT_FLOAT_EQ(glass->GetComponent<sh::Breakable>()->hitPoints, 88);
    EXPECT_FALSE(Shown("HUD/Pickup"));
}

// The damage is three times the speed the item hit with, as the physics step saw the impact,
// not what the solver left of it by the time the handler runs.
TEST_F(TaskObjects, AThrownItemDamagesGlassByThreeTimesItsImpactSpeed) {
    for (float speed : {4.f, 10.f, 22.f}) {
        SCOPED_TRACE(speed);
        StartPlay();
        // The pane is only 0.04 thick, and at 22 the ball covers its own 0.3 width in about 0.014
        // seconds, so the fastest case also checks that it does not pass through. 1000 hit points
        // far exceed the largest expected damage, 66, so the pane outlasts every throw.
        sh::GameObject* glass = Make("Pane", sh::Vec3(0, 1, 34), [](sh::GameObject& o) {
            o.SetTag("Glass");
            o.AddComponent<sh::BoxCollider>()->size = sh::Vec3(2, 1, 0.04f);
            o.AddComponent<sh::Breakable>()->hitPoints = 1000;
        });
        sh::GameObject* ball = MakeItem("Ball", sh::Vec3(0, 1, 30));
        ball->GetComponent<sh::SphereCollider>()->radius = 0.15f;
        ball->GetComponent<sh::Rigidbody>()->mass = 0.5f;
        ball->GetComponent<sh::Rigidbody>()->SetVelocity(sh::Vec3(0, 0, speed));
        engine->RunFor(1.5);
        const float damage = 1000 - glass->GetComponent<sh::Breakable>()->hitPoints;
        // The ball really flies here, so its speed at impact may differ a little from the one it
        // was given. Five percent is allowed: at speed 10 the damage must lie between 28.5 and
        // 31.5.
        EXPECT_NEAR(damage, 3 * speed, 0.05f * 3 * speed);
        EXPECT_LT(ball->transform()->position().z, 34.f) << "the pane stops the ball";
    }
}

// The shed key's trigger and a contact task inside it: completing the inner one hides it with
// the player still standing in the key's trigger, which must keep its offer.
TEST_F(TaskObjects, AnObjectHidingItselfWithdrawsNoOfferItDidNotMake) {
    StartPlay();
    Make("Key", sh::Vec3(0, 1, 20), [](sh::GameObject& o) {
        auto* box = o.AddComponent<sh::BoxCollider>();
        box->size = sh::Vec3(4, 2, 4);
        box->isTrigger = true;
        auto* task = o.AddComponent<Task>();
        task->taskNumber = 1;
        task->picupItem = true;
    });
    sh::GameObject* inner = Make("Gate", sh::Vec3(1, 1, 20), [](sh::GameObject& o) {
        auto* box = o.AddComponent<sh::BoxCollider>();
        box->size = sh::Vec3(1, 2, 1);
        box->isTrigger = true;
        o.AddComponent<Task>()->taskNumber = 0;
    });
    // The key's box spans x from -2 to 2 and the gate's from 0.5 to 1.5. At -1 the player, 0.35 in
    // radius, is inside the first and clear of the second; at 1 the player is inside both.
    WalkPlayerTo(-1, 20);
    ASSERT_TRUE(Shown("HUD/Pickup"));
    ASSERT_EQ(pickupItem::_itemToPic.Get(), Object("Key"));
    WalkPlayerTo(1, 20);
    // Gives the physics some frames after the gate has vanished, so that an exit wrongly passed on
    // to the key would have shown by now.
    engine->RunFrames(5);
    EXPECT_FALSE(inner->activeSelf()) << "the inner task is done";
    EXPECT_TRUE(Shown("HUD/Pickup")) << "the key's offer stands";
    EXPECT_EQ(pickupItem::_itemToPic.Get(), Object("Key"));
    // Walking out of the key's trigger still withdraws it.
    WalkPlayerTo(-6, 20);
    engine->RunFrames(2);
    EXPECT_FALSE(Shown("HUD/Pickup"));
}

// A task trigger lets go as soon as the player is out of it, whichever side the player came
// from, standing still after.
TEST_F(TaskObjects, TheKeysOfferGoesAsSoonAsThePlayerIsOutOfItsTrigger) {
    // The sign mirrors the whole walk: in from 2.95 on one side, through the middle, and out to
    // 1.0 on the other, which is 0.05 beyond the edge at 0.95.
    for (float side : {-1.f, 1.f}) {
        SCOPED_TRACE(side);
        StartPlay();
        Make("Key", sh::Vec3(0, 0.5f, 20), [](sh::GameObject& o) {
            auto* box = o.AddComponent<sh::BoxCollider>();
            box->size = sh::Vec3(1.2f, 1, 1.2f);
            box->isTrigger = true;
            auto* task = o.AddComponent<Task>();
            task->taskNumber = 1;
            task->picupItem = true;
        });
        const float edge = 0.6f + 0.35f;  // half the box and the capsule's radius
        WalkPlayerTo(side * (edge + 2), 20);
        WalkPlayerTo(0, 20);
        ASSERT_TRUE(Shown("HUD/Pickup"));
        WalkPlayerTo(-side * (edge + 0.05f), 20);
        // The player no longer moves, so the exit must be noticed without a further step to
        // trigger it.
        engine->RunFrames(3);
        EXPECT_FALSE(Shown("HUD/Pickup")) << "0.05 outside the trigger";
    }
}

TEST_F(TaskObjects, TheCompletionSoundOutlivesTheHiddenObjectForTheLengthOfItsClip) {
    StartPlay();
    sh::Audio::Install(*engine);
    auto clip = std::make_shared<sh::AudioClip>();
    clip->channels = 1;
    clip->frequency = 1000;
    // 500 samples at 1000 a second last 0.5, so the 0.6 run below ends just after the clip. The
    // samples are all zero because only the length matters.
    clip->samples = 500;  // half a second
    clip->data.assign(500, 0.f);
    Task* task = MakeTask(
        "Radio", 1, [&](Task& t) { t.gameObject()->AddComponent<sh::AudioSource>()->clip = clip; });
    task->Pickitem();
    ASSERT_FALSE(task->gameObject()->activeSelf());
    // The sound plays from a separate object, named after the task and placed where it stood,
    // since the task's own object is already hidden. It must be gone once the clip has ended, or
    // each completion would leave one behind.
    sh::GameObject* standIn = engine->FindObject("Radio (completion sound)");
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->GetComponent<sh::AudioSource>()->isPlaying());
    EXPECT_LT(glm::distance(standIn->transform()->position(), task->transform()->position()),
              1e-5f);
    engine->RunFor(0.6);
    EXPECT_EQ(engine->FindObject("Radio (completion sound)"), nullptr);
}

}  // namespace
}  // namespace gameplay_test
