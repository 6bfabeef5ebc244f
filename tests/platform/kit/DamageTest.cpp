// Health and damage: the order in which the kit calls the game's hooks, death of the player and
// of characters, hit locations, hazards and breakables.
#include "KitWorld.h"

namespace sh::test {
namespace {

// Whatever the amount and whatever state the player is in, the game hears of the damage first.
TEST(PlayerHealth, TheDamageHookComesFirstOnEveryCall) {
    struct Case {
        const char* name;
        float amount;
        bool invulnerable;
        bool dead;
        float hitPointsAfter;
    };
    // The dead row sets the flag by hand and leaves hit points at 100, so an unchanged 100 shows
    // the blow was refused.
    const Case cases[] = {
        {"a scratch", 10, false, false, 90},
        {"no damage at all", 0, false, false, 100},
        {"while invulnerable", 10, true, false, 100},
        {"after death", 10, false, true, 100},
        {"a bad amount", std::nanf(""), false, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitWorld w;
        w.Floor();
        PlayerRig p = w.Player(Vec3(0));
        p.health->invulnerable = c.invulnerable;
        p.health->dead = c.dead;
        std::vector<float> seen;
        KitHooks::Of(w.engine()).playerDamaged = [&] { seen.push_back(p.health->hitPoints); };
        p.health->ApplyDamage(c.amount, nullptr, true);
        // One comparison checks both count and timing: a second call would add an element, and a
        // call after the subtraction would record 90 in the first row.
        EXPECT_EQ(seen, std::vector<float>{100}) << "called once, before anything was applied";
        // NaN compares unequal to everything, so this would also fail if the bad amount had
        // reached the hit points.
        EXPECT_EQ(p.health->hitPoints, c.hitPointsAfter);
    }
}

TEST(PlayerHealth, DeathLogsStopsThePlayerAndCallsTheDeathHookOnce) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0));
    w.Run(0.2);
    HookLog hooks;
    // Install must come before the line that replaces playerDied, or it would overwrite the custom
    // hook. The replacement keeps the count itself, since the logging hook it displaces no longer
    // runs.
    hooks.Install(w.engine());
    bool inputOffAtHook = false;
    KitHooks::Of(w.engine()).playerDied = [&] {
        ++hooks.died;
        inputOffAtHook = !p.input->enabled();
    };
    // The first blow leaves 40, the second kills, and the third lands on a dead player: three
    // damage calls but one death.
    p.health->ApplyDamage(60, nullptr, true);
    EXPECT_EQ(hooks.died, 0);
    p.health->ApplyDamage(60, nullptr, true);
    p.health->ApplyDamage(60, nullptr, false);
    EXPECT_EQ(hooks.damaged, 3);
    EXPECT_EQ(hooks.died, 1);
    EXPECT_TRUE(inputOffAtHook) << "the kit's death effects come before the hook";
    EXPECT_TRUE(p.health->dead);
    // The player's hit points stop at zero; plain subtraction would give 100 - 60 - 60 = -20.
    EXPECT_EQ(p.health->hitPoints, 0);
    EXPECT_EQ(w.Count("Die 玩家死亡"), 1);

    // A dead player no longer walks.
    w.Hold(KeyCode::W);
    // The rig faces +z from z = 0 and W stays held, so any walking would show up in z.
    w.Run(0.5);
    EXPECT_NEAR(p.feet().z, 0.f, 1e-3f);
}

TEST(PlayerHealth, DeathLineIsAGameLine) {
    KitWorld w;
    PlayerRig p = w.Player(Vec3(0));
    // Switched off before the blow, so the death line is written while the logger is disabled. The
    // capture still holds it, marked as dropped.
    w.engine().logger().SetEnabled(false);
    p.health->ApplyDamage(500, nullptr, true);
    const auto& lines = w.engine().logger().Captured();
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](const LogLine& l) { return l.text == "Die 玩家死亡"; });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->channel, LogChannel::Game);
    EXPECT_TRUE(it->dropped) << "the game's debug switch gates it";
}

TEST(CharacterDamage, TheKillHookFiresOnlyOnTheKillingBlowBeforeTheBodyIsHidden) {
    KitWorld w;
    auto enemy = w.Enemy(Vec3(0), 100);
    // Make leaves what it builds active, so the corpse has to be hidden again afterwards. As a
    // child of the enemy's root it would vanish with the body unless the kill takes it out from
    // under that root.
    GameObject* corpse = w.Make(
        "Corpse", Vec3(0), [](GameObject&) {}, enemy.root);
    corpse->SetActive(false);
    enemy.damage->deadForm = corpse;
    int kills = 0;
    bool visibleAtHook = false;
    // Visibility is read inside the hook because by the time ApplyDamage returns the root is
    // already inactive.
    KitHooks::Of(w.engine()).characterKilled = [&](CharacterDamage& c) {
        ++kills;
        EXPECT_EQ(&c, enemy.damage);
        visibleAtHook = c.gameObject()->activeSelf();
    };
    enemy.damage->ApplyDamage(60, nullptr, true);
    EXPECT_EQ(kills, 0);
    EXPECT_TRUE(enemy.root->activeSelf());
    enemy.damage->ApplyDamage(60, nullptr, false);
    EXPECT_EQ(kills, 1);
    EXPECT_TRUE(visibleAtHook);
    // Unlike the player's, a character's hit points may go below zero, here to 100 - 120 = -20, so
    // the check is not for an exact zero.
    EXPECT_LE(enemy.damage->hitPoints, 0);
    EXPECT_FALSE(enemy.root->activeSelf());
    EXPECT_TRUE(corpse->activeInHierarchy())
        << "the dead form is shown although it lived inside the body";

    // Saved so that the next blow can be shown to change nothing; if it still counted, the value
    // would drop by another 60.
    const float after = enemy.damage->hitPoints;
    enemy.damage->ApplyDamage(60, nullptr, true);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(enemy.damage->hitPoints, after);
}

// Who dealt the blow decides the multiplier and whether a head hit counts.
TEST(BodyPart, ForwardsDamageAndCountsHeadHitsFromThePlayerOnly) {
    struct Case {
        const char* name;
        bool fromPlayer;
        bool head;
        bool linked;  // the part knows its character
        float startHitPoints;
        float hitPointsAfter;
        int headHits;
        std::vector<std::string> order;
    };
    // KitWorld gives the head a multiplier of 3, so the player's 10 becomes 30 there, while other
    // attackers deal the plain 10. In the killing row "killed" precedes "head" because the part
    // passes the blow on before it reports the hit. A character already at 0 loses nothing and is
    // not killed again, yet the head hit still counts.
    const Case cases[] = {
        {"player hits the head", true, true, true, 100, 100 - 30, 1, {"head"}},
        {"player hits the body", true, false, true, 100, 100 - 10, 0, {}},
        {"something else hits the head", false, true, true, 100, 100 - 10, 0, {}},
        {"player kills with a head shot", true, true, true, 20, 20 - 30, 1, {"killed", "head"}},
        {"player hits the head of the dead", true, true, true, 0, 0, 1, {"head"}},
        {"a part without its character", true, true, false, 100, 100, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitWorld w;
        HookLog hooks;
        hooks.Install(w.engine());
        auto enemy = w.Enemy(Vec3(0), c.startHitPoints);
        BodyPart* part = c.head ? enemy.head : enemy.body;
        // Enemy() links every part to its character, so the unlinked case has to undo that.
        if (!c.linked) part->character.Reset();
        part->ApplyDamage(10, nullptr, c.fromPlayer);
        EXPECT_EQ(enemy.damage->hitPoints, c.hitPointsAfter);
        EXPECT_EQ(hooks.headHits, c.headHits);
        EXPECT_EQ(hooks.order, c.order);
    }
}

TEST(DamageZone, HurtsThePlayerEveryStepInside) {
    KitWorld w;
    HookLog hooks;
    hooks.Install(w.engine());
    w.Floor();
    // The trigger spans -1 to 1 in x and z and 0 to 2 in y, so a player at x = 5 starts well clear
    // of it.
    auto* zone = w.Make("Fire", Vec3(0, 1, 0), [](GameObject& o) {
                      auto* box = o.AddComponent<BoxCollider>();
                      box->size = Vec3(2, 2, 2);
                      box->isTrigger = true;
                      o.AddComponent<DamageZone>()->damagePerSecond = 10;
                  })->GetComponent<DamageZone>();
    PlayerRig outside = w.Player(Vec3(5, 0, 0));
    w.Run(0.5);
    EXPECT_EQ(hooks.damaged, 0);
    EXPECT_EQ(outside.health->hitPoints, 100);

    outside.root->transform()->SetPosition(Vec3(0, 0, 0));
    hooks.damaged = 0;
    // Step advances exactly one fixed step, so hurts can be counted one by one, which Run's 1/60 s
    // frames would not allow.
    for (int i = 0; i < 50; ++i) w.Step();
    // One hurt per step inside; the step that moved the player in may or may not count yet.
    EXPECT_GE(hooks.damaged, 49);
    EXPECT_LE(hooks.damaged, 50);
    // Each hurt takes 10 * 0.02 = 0.2, so 50 of them leave 90 and 49 leave 90.2. Using the counted
    // hurts keeps the check exact in either case.
    EXPECT_NEAR(outside.health->hitPoints, 100 - hooks.damaged * zone->damagePerSecond * 0.02f,
                1e-3f);
}

TEST(Breakable, BreaksOnceAndShowsItsBrokenForm) {
    KitWorld w;
    GameObject* pane = w.Make("Glass", Vec3(0, 1, 0), [](GameObject& o) {
        o.AddComponent<BoxCollider>()->size = Vec3(1, 1, 0.02f);
        o.AddComponent<Breakable>()->hitPoints = 10;
    });
    // The shards are a child of the pane, so they can only show after the break if they no longer
    // depend on the hidden pane.
    GameObject* shards = w.Make(
        "Shards", Vec3(0, 1, 0), [](GameObject&) {}, pane);
    shards->SetActive(false);
    auto* glass = pane->GetComponent<Breakable>();
    glass->brokenForm = shards;

    glass->Damage(4);
    EXPECT_FALSE(glass->broken);
    EXPECT_TRUE(pane->activeSelf());
    EXPECT_FALSE(shards->activeInHierarchy());

    // 4 + 6 uses up exactly the 10 hit points: reaching zero is enough to break, without going
    // below it.
    glass->Damage(6);
    EXPECT_TRUE(glass->broken);
    EXPECT_FALSE(pane->activeSelf());
    EXPECT_TRUE(shards->activeInHierarchy());

    // Later blows change nothing, even once the game has cleared the shards away.
    shards->SetActive(false);
    // Breaking a second time would show the shards again, and an unguarded subtraction would leave
    // -100.
    glass->Damage(100);
    EXPECT_FALSE(shards->activeSelf());
    EXPECT_EQ(glass->hitPoints, 0);
}

// Engines side by side in one process (as tests make them) each call their own game's hooks
// and wake their own neighbours.
TEST(KitServices, EnginesSideBySideKeepTheirOwnHooksAndNoiseListeners) {
    KitWorld older;
    older.Floor();
    Neighbour* olderNeighbour = older.MakeNeighbour(Vec3(0));
    older.Step();

    KitWorld newer;  // the current engine from here on
    newer.Floor();
    PlayerRig p = newer.Player(Vec3(0, 0, -10));
    Neighbour* newerNeighbour = newer.MakeNeighbour(Vec3(0));
    newer.Step();
    HookLog newerHooks;
    newerHooks.Install(newer.engine());
    HookLog olderHooks;  // filled last, so process-wide hooks would be the older engine's
    olderHooks.Install(older.engine());

    p.health->ApplyDamage(10, nullptr, false);
    EXPECT_EQ(newerHooks.damaged, 1);
    EXPECT_EQ(olderHooks.damaged, 0);

    // Both neighbours stand at the origin of their own world, 1 m from the noise, so distance
    // cannot explain why only one hears it; the engine passed in decides.
    Neighbour::MakeNoise(newer.engine(), Vec3(1, 0, 0), 5);
    EXPECT_TRUE(newerNeighbour->lastHeardNoise().has_value());
    EXPECT_FALSE(olderNeighbour->lastHeardNoise().has_value());
}

}  // namespace
}  // namespace sh::test
