// An armed enemy against the player in a room: it shoots only what it can see, after taking aim,
// not while told to hold fire, and its shots hurt the player and nobody else.
#include "platform/kit/EnemyGunner.h"

#include "KitWorld.h"

#include <cmath>

namespace sh::test {
namespace {

struct Gunman {
    KitWorld::Character body;
    EnemyGunner* gunner;
    Gun* gun;
};

// A character with a gun whose muzzle the gunner turns; it stands facing -z, away from +z.
Gunman MakeGunman(KitWorld& w, Vec3 feet, float yaw = 180) {
    Gunman g{};
    g.body = w.Enemy(feet, 30);
    g.body.root->transform()->SetRotation(FromEuler(Vec3(0, yaw, 0)));
    GameObject* gunObject = w.Make(
        "Gun", feet + Vec3(0.3f, 1.3f, 0),
        [&](GameObject& o) {
            g.gun = o.AddComponent<Gun>();
            g.gun->damage = 10;
            g.gun->secondsPerShot = 1;
            g.gun->range = 20;
        },
        g.body.root);
    g.gun->muzzle = w.Make(
                         "Muzzle", feet + Vec3(0.3f, 1.3f, 0.4f), [](GameObject&) {}, gunObject)
                        ->transform();
    g.body.root->SetActive(false);
    g.gunner = g.body.root->AddComponent<EnemyGunner>();
    g.gunner->gun = g.gun;
    g.gunner->reactionSeconds = 0.5f;
    g.body.root->SetActive(true);
    return g;
}

TEST(EnemyGunner, ShootsThePlayerItSeesAfterTakingAim) {
    struct Case {
        const char* name;
        bool wall;       // a wall between them
        bool holdFire;   // told to wait
        float distance;  // metres apart
        bool hurt;
    };
    const Case cases[] = {
        {"in plain sight", false, false, 6, true},
        {"behind a wall", true, false, 6, false},
        {"holding fire", false, true, 6, false},
        {"out of view", false, false, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitWorld w;
        w.Floor();
        PlayerRig p = w.Player(Vec3(0, 0, 0));
        if (c.wall) w.WallAlongX(-3, 3, c.distance / 2, 3);
        // It starts facing away: it must turn to the player before a shot can land.
        Gunman g = MakeGunman(w, Vec3(0, 0, c.distance), 0);
        g.gunner->holdFire = c.holdFire;
        w.Run(0.3);
        EXPECT_FLOAT_EQ(p.health->hitPoints, 100) << "no shot before it has taken aim";
        w.Run(2.5);
        EXPECT_EQ(p.health->hitPoints < 100, c.hurt);
        EXPECT_EQ(g.gunner->seesPlayer(), !c.wall && c.distance < g.gunner->viewDistance);
        if (!c.hurt) continue;
        const float yaw = g.body.root->transform()->eulerAngles().y;
        EXPECT_NEAR(std::remainder(yaw - 180, 360.f), 0, 2) << "it turned to face the player";
        EXPECT_FLOAT_EQ(std::fmod(100 - p.health->hitPoints, 10), 0) << "whole shots only";
    }
}

TEST(EnemyGunner, ItsShotsPassItsFellowsAndStopAtThePlayer) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    // Both in one group, as a wave holds them: the one behind fires through the one in front.
    GameObject* wave = w.Make("Wave", Vec3(0), [](GameObject&) {});
    Gunman front = MakeGunman(w, Vec3(0, 0, 3));
    Gunman back = MakeGunman(w, Vec3(0, 0, 6));
    front.body.root->transform()->SetParent(wave->transform(), true);
    back.body.root->transform()->SetParent(wave->transform(), true);
    front.gunner->holdFire = true;
    w.Run(3);
    EXPECT_FLOAT_EQ(front.body.damage->hitPoints, 30) << "a fellow in the way is not hit";
    EXPECT_LT(p.health->hitPoints, 100);
}

TEST(EnemyGunner, ThePlayersShotsStillPassThePlayer) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    KitWorld::Character target = w.Enemy(Vec3(0, 0, 5), 30);
    GameObject* pistol = w.Make(
        "Pistol", p.camera->transform()->position(),
        [](GameObject& o) { o.AddComponent<Gun>()->damage = 10; }, p.camera);
    // Fired from inside the player's own capsule, the ray leaves it behind.
    ASSERT_TRUE(pistol->GetComponent<Gun>()->Fire());
    EXPECT_FLOAT_EQ(p.health->hitPoints, 100);
    EXPECT_FLOAT_EQ(target.damage->hitPoints, 0) << "a head-height shot, three times the damage";
}

}  // namespace
}  // namespace sh::test
