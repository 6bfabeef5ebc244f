// The player's weapons against a character in a room: what a shot's ray meets, the shooter's own
// body out of the way, rate of fire, switching weapons and the input switch.
#include "KitWorld.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

#include <functional>

namespace sh::test {
namespace {

// Plain pointers to what Arm makes in one world; they own nothing and are of no use once that
// world is gone.
struct Armoury {
    GameObject* knife;
    GameObject* pistol;  // gun ID 1
    GameObject* rifle;   // gun ID 2
    WeaponInventory* inventory;
};

// Weapons hang under the camera and aim from it (no muzzle of their own).
Armoury Arm(KitWorld& w, PlayerRig& p, int32_t firstWeapon) {
    Armoury a{};
    a.knife = w.Make(
        "Knife", p.camera->transform()->position(),
        [](GameObject& o) { o.AddComponent<MeleeWeapon>(); }, p.camera);
    a.pistol = w.Make(
        "Pistol", p.camera->transform()->position(),
        [](GameObject& o) {
            auto* g = o.AddComponent<Gun>();
            g->gunID = 1;
            g->damage = 10;
        },
        p.camera);
    a.rifle = w.Make(
        "Rifle", p.camera->transform()->position(),
        [](GameObject& o) {
            auto* g = o.AddComponent<Gun>();
            g->gunID = 2;
            g->damage = 40;
        },
        p.camera);
    // Made last, because its list needs the three weapons to exist already. It hangs on the
    // player's root and not on the camera.
    a.inventory = w.Make(
                       "Weapons", p.feet(),
                       [&](GameObject& o) {
                           auto* inv = o.AddComponent<WeaponInventory>();
                           inv->firstWeapon = firstWeapon;
                           // The order here is the order of the number keys: Alpha1 is the knife
                           // and Alpha2 the pistol. The first weapon, in contrast, is looked up by
                           // gun ID.
                           inv->weapons = {a.knife, a.pistol, a.rifle};
                       },
                       p.root)
                      ->GetComponent<WeaponInventory>();
    return a;
}

TEST(Gun, AShotHitsWhatItsRayMeetsFirst) {
    // The muzzle is placed at aimHeight and the shot flies level, so the height alone picks the
    // part of the body that is hit.
    struct Case {
        const char* name;
        float aimHeight;  // of the enemy's body, from the floor
        std::function<void(KitWorld&)> extra;
        float hitPointsAfter;
        int headHits;
    };
    // The gun below sets no damage, so these numbers rest on its own 25 a shot, and a head counts
    // three times: 100 - 25 * 3 = 25. A change to either value has to be followed here.
    const Case cases[] = {
        {"head shot", 1.6f, nullptr, 100 - 25 * 3, 1},
        {"body shot", 0.8f, nullptr, 100 - 25, 0},
        {"over the shoulder", 2.2f, nullptr, 100, 0},
        {"a wall in between", 1.6f, [](KitWorld& w) { w.WallAlongX(-2, 2, 4, 3); }, 100, 0},
        {"glass in between breaks instead", 1.6f,
         [](KitWorld& w) {
             // The pane covers heights from 0.5 to 2.5, so the shot at 1.6 has to meet it. Its 5
             // hit points are fewer than one shot takes, so it breaks, yet the shot goes no
             // further.
             w.Make("Glass", Vec3(0, 1.5f, 4), [](GameObject& o) {
                 o.AddComponent<BoxCollider>()->size = Vec3(2, 2, 0.02f);
                 o.AddComponent<Breakable>()->hitPoints = 5;
             });
         },
         100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitWorld w;
        HookLog hooks;
        hooks.Install(w.engine());
        w.Floor();
        PlayerRig p = w.Player(Vec3(0));
        auto enemy = w.Enemy(Vec3(0, 0, 8));
        if (c.extra) c.extra(w);
        // The muzzle sits inside the player's own capsule: the shot must pass out of it.
        GameObject* muzzle = w.Make(
            "Muzzle", Vec3(0, c.aimHeight, 0.1f), [](GameObject&) {}, p.root);
        // The gun itself is at 1.4 m but fires from the muzzle, which must exist before its
        // transform can be handed over.
        Gun* gun = w.Make(
                        "Gun", Vec3(0, 1.4f, 0),
                        [&](GameObject& o) { o.AddComponent<Gun>()->muzzle = muzzle->transform(); },
                        p.root)
                       ->GetComponent<Gun>();
        w.Run(0.1);
        EXPECT_TRUE(gun->Fire());
        // Exact comparison is fine here, since floats hold these whole numbers without rounding.
        EXPECT_EQ(enemy.damage->hitPoints, c.hitPointsAfter);
        EXPECT_EQ(hooks.headHits, c.headHits);
        // A ray that caught the shooter's own capsule would show up as lost hit points here.
        EXPECT_EQ(p.health->hitPoints, 100);
        // Only one case has a pane; in the others nothing is found and the check is skipped.
        if (GameObject* glass = w.engine().FindObject("Glass")) {
            EXPECT_TRUE(glass->GetComponent<Breakable>()->broken);
        }
    }
}

TEST(Gun, RangeAndRateOfFire) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0));
    auto enemy = w.Enemy(Vec3(0, 0, 8));
    GameObject* muzzle = w.Make(
        "Muzzle", Vec3(0, 0.8f, 0.5f), [](GameObject&) {}, p.root);
    Gun* gun = w.Make(
                    "Gun", Vec3(0, 1.4f, 0),
                    [&](GameObject& o) {
                        auto* g = o.AddComponent<Gun>();
                        g->muzzle = muzzle->transform();
                        // The muzzle is half a metre ahead, leaving about 7.5 m to the enemy, well
                        // beyond this range.
                        g->range = 5;
                        g->secondsPerShot = 0.5f;
                    },
                    p.root)
                   ->GetComponent<Gun>();
    w.Run(0.1);
    // A shot that hits nothing still counts as fired and starts the cooldown.
    EXPECT_TRUE(gun->Fire());
    EXPECT_EQ(enemy.damage->hitPoints, 100) << "out of range";
    // With the enemy now in range, the cooldown is the one thing left that can hold back the next
    // shot.
    gun->range = 20;
    EXPECT_FALSE(gun->Fire()) << "still cooling down";
    w.Run(0.55);
    EXPECT_TRUE(gun->Fire());
    // Just one of the three tries took hit points: 100 - 25.
    EXPECT_EQ(enemy.damage->hitPoints, 75);
}

TEST(WeaponInventory, StartsWithTheFirstWeaponAndSwitchesOnNumberKeys) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0));
    auto enemy = w.Enemy(Vec3(0, 0, 6));
    // Gun ID 2 is the rifle, the last slot, so starting on it cannot be mistaken for the fallback
    // to the first.
    Armoury a = Arm(w, p, 2);
    w.Run(0.1);
    EXPECT_EQ(a.inventory->currentWeapon(), a.rifle);
    EXPECT_TRUE(a.rifle->activeSelf());
    EXPECT_FALSE(a.pistol->activeSelf());
    EXPECT_FALSE(a.knife->activeSelf());

    // The camera looks straight ahead at head height: the rifle's shot is a head shot.
    w.Hold(KeyCode::Mouse0);
    // The press and the release each get a frame of their own, so the weapon sees one complete
    // click.
    w.engine().Frame();
    w.Release(KeyCode::Mouse0);
    w.engine().Frame();
    // This comes to -20: hit points are not held at zero, and the click must have fired exactly
    // once.
    EXPECT_EQ(enemy.damage->hitPoints, 100 - 40 * 3);

    w.Hold(KeyCode::Alpha2);
    w.engine().Frame();
    w.Release(KeyCode::Alpha2);
    w.engine().Frame();
    EXPECT_EQ(a.inventory->currentWeapon(), a.pistol);
    EXPECT_TRUE(a.pistol->activeSelf());
    // Switching must put the old weapon away as well as bring out the new one.
    EXPECT_FALSE(a.rifle->activeSelf());

    // Switched off with the rest of the player's input.
    p.input->SetEnabled(false);
    // The knife's key, which would change the weapon if the switched-off input let it through.
    w.Hold(KeyCode::Alpha1);
    w.engine().Frame();
    EXPECT_EQ(a.inventory->currentWeapon(), a.pistol);
}

// A tap on a HUD button is no shot: the event system takes that press, and the trigger waits
// for one of its own. A press on open screen still shoots.
TEST(WeaponInventory, APressTheUiTookIsNoShot) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0));
    auto enemy = w.Enemy(Vec3(0, 0, 6));
    Arm(w, p, 2);
    EventSystem::Install(w.engine());
    GameObject* canvas = w.engine().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* start = w.engine().CreateObject("Start", canvas->transform());
    auto* rect = start->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0, 0);
    rect->anchoredPosition = Vec2(100, 100);
    rect->sizeDelta = Vec2(200, 100);
    start->AddComponent<Image>();
    start->AddComponent<Button>();
    w.Run(0.1);

    // The window's router decides whose the press is, as it does for the mouse.
    InputRouter& router = InputRouter::Of(w.engine());
    auto pressAt = [&](Vec2 at) {
        w.engine().input().SetPointer(at);
        router.RouteKey(KeyCode::Mouse0, true);
        w.Run(0.5);  // held past the rifle's interval
        router.RouteKey(KeyCode::Mouse0, false);
        w.engine().Frame();
    };
    pressAt({150, 150});
    EXPECT_EQ(enemy.damage->hitPoints, 100);
    pressAt({900, 500});
    EXPECT_LT(enemy.damage->hitPoints, 100);
}

TEST(WeaponInventory, AnUnknownFirstWeaponFallsBackToTheFirstSlot) {
    KitWorld w;
    PlayerRig p = w.Player(Vec3(0));
    // None of the weapons has ID 9. The inventory must still end up with a usable weapon and say
    // in the log which ID it missed.
    Armoury a = Arm(w, p, 9);
    w.Run(0.1);
    EXPECT_EQ(a.inventory->currentWeapon(), a.knife);
    bool named = false;
    for (const std::string& line : w.Log())
        named |= line.find("no weapon with gun ID 9") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST(MeleeWeapon, ReachesOnlyWhatIsClose) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0));
    auto enemy = w.Enemy(Vec3(0, 0, 3));
    Armoury a = Arm(w, p, 0);
    w.Run(0.1);
    ASSERT_EQ(a.inventory->currentWeapon(), a.knife);
    auto* knife = a.knife->GetComponent<MeleeWeapon>();
    // A swing that meets nothing still counts as an attack, as the enemy is 3 m away.
    EXPECT_TRUE(a.inventory->Attack());
    EXPECT_EQ(enemy.damage->hitPoints, 100);

    // Now about 1.24 m away and a little to one side, so the knife need not be aimed dead centre.
    enemy.root->transform()->SetPosition(Vec3(0.3f, 0, 1.2f));
    // Waits out the first swing, with a little to spare, or the second attack would be refused.
    w.Run(knife->secondsPerSwing + 0.05);
    EXPECT_TRUE(a.inventory->Attack());
    // Any loss will do; the knife's damage may be tuned without touching this test.
    EXPECT_LT(enemy.damage->hitPoints, 100);
}

}  // namespace
}  // namespace sh::test
