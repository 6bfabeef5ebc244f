// The levels bot plays the menu's shooting levels as a person would. From a fresh store it goes
// through the first screen and the level grid to the first level, starts it from the start
// popup and takes the enemies down with the gun: the view turned with the mouse onto a head,
// the trigger pulled with the mouse button only when the shot's line meets an enemy's head
// first, a step aside when a friendly (or anything else) stands in that line. Then the result
// popup's next button, level by level, until it has also cleared a time-trial level after the
// first one; back on the grid it checks what the store kept and that each reward came once.
#include "gameplay/UIController.h"
#include "main/bots/Bot.h"
#include "main/scenario/ScenarioCommands.h"
#include "platform/kit/Damage.h"
#include "platform/kit/EnemyGunner.h"
#include "platform/kit/Kit.h"
#include "platform/kit/KitQueries.h"
#include "platform/kit/Weapons.h"
#include "platform/ui/Ui.h"
#include "progress/Level.h"
#include "progress/LevelResult.h"
#include "progress/LevelSelection.h"
#include "progress/LevelsController.h"
#include "progress/PrefsManager.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace sh::bot {

namespace {

// A scene read in the background takes a few frames; this is the most the bot waits for one.
constexpr double kSceneSeconds = 20;
// With no enemy down for this long the bot is stuck, whatever it is doing.
constexpr double kStuckSeconds = 30;
// How far short of the gun's range it stands to shoot: its reach is measured from the view.
constexpr float kRangeMargin = 0.5f;

bool Shown(const GameObject* o) {
    return o && o->activeInHierarchy();
}

const char* ModeName(LevelMode mode) {
    return mode == LevelMode::TimeTrial ? "time trial" : "free time";
}

// The characters of a level that still stand, the waves not yet opened left out.
void Standing(GameObject& o, std::vector<CharacterDamage*>& out) {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.GetComponent<CharacterDamage>(); c && c->enabled() && !c->dead())
        out.push_back(c);
    for (auto& child : o.children()) Standing(*child, out);
}

// Every friendly (or every enemy) of a level, the waves not yet opened included.
void Everyone(GameObject& o, std::vector<CharacterDamage*>& out, bool friendly) {
    for (CharacterDamage* c : o.GetComponents<CharacterDamage>())
        if (c->friendly == friendly) out.push_back(c);
    for (auto& child : o.children()) Everyone(*child, out, friendly);
}

// The middle of a character's head: its head part's collider, else a head's height above it.
Vec3 HeadOf(const CharacterDamage& who) {
    std::vector<const GameObject*> todo{who.gameObject()};
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        const BodyPart* part = o->GetComponent<BodyPart>();
        const Collider* collider = o->GetComponent<Collider>();
        if (part && part->isHead && part->character.Get() == &who && collider)
            return Vec3(o->transform()->LocalToWorld() * glm::vec4(collider->center, 1));
        for (auto& c : o->children()) todo.push_back(c.get());
    }
    return who.transform()->position() + Vec3(0, 1.7f, 0);
}

// Who a ray's hit would hurt, and whether it is that one's head.
CharacterDamage* Struck(const RaycastHit& hit, bool& head) {
    GameObject* o = hit.gameObject();
    head = false;
    if (!o) return nullptr;
    if (BodyPart* part = o->GetComponent<BodyPart>()) {
        head = part->isHead;
        return part->character.Get();
    }
    return kit::FindUpwards<CharacterDamage>(o);
}

// A button of the menus or the HUD, by path: tapped once a finger can reach it (a screen that
// is still fading in, or a popup over it, makes it wait).
bool TapWhenReachable(ScenarioRun& run, Hands& hands, const std::string& path, double seconds,
                      std::string& error) {
    const double end = run.engine.clock().unscaledTime + seconds;
    std::string why;
    while (run.engine.clock().unscaledTime < end && !run.engine.quitRequested()) {
        GameObject* o = FindPath(run.engine, path, &why);
        if (Shown(o)) {
            ScenarioArgs args(path, 0);
            why.clear();
            if (scenario::Tap(run, args, why)) return true;
        } else if (o) {
            why = "'" + path + "' is hidden";
        }
        hands.Frame();
    }
    error = "could not tap " + path + " within " + Fixed(seconds, 0) + " s: " + why;
    return false;
}

bool TapObject(ScenarioRun& run, Hands& hands, const GameObject* o, std::string& error) {
    if (!o) {
        error = "nothing to tap";
        return false;
    }
    return TapWhenReachable(run, hands, o->Path(), 5, error);
}

LevelSelection* GridButton(const Engine& engine, int level) {
    for (LevelSelection* s : engine.FindComponents<LevelSelection>(true))
        if (s->levelNo == level) return s;
    return nullptr;
}

// What one level's result popup said and the level's own counters at the end.
struct Outcome {
    int index = -1;
    LevelMode mode = LevelMode::TimeTrial;
    int timeLimit = 0;
    int seconds = 0;
    int stars = 0;
    int reward = 0;
    int cashBefore = 0;
    double gameSeconds = 0;
    // How a new player fares: the game time from Start to the first hit the player took (< 0
    // when none landed), and the hit points left at the end.
    double firstHitSeconds = -1;
    float healthLeft = 0;
};

class Gunner {
public:
    Gunner(ScenarioRun& run, bool trace)
        : run_(run), world_(run.engine), hands_(run), trace_(trace) {}

    Hands& hands() { return hands_; }
    // From the first screen to the first level's start popup, through the level grid.
    bool ChooseFirstLevel(std::string& error);
    // Waits for the play scene a tap asked for, with the level's start popup up.
    bool AwaitLevel(const LevelsController* before, std::string& error);
    // Starts the level on the screen and plays it to its result popup, which must say complete.
    bool Clear(Outcome& outcome, std::string& error);
    // The result popup's next button (or menu button) and the scene it brings.
    bool Next(std::string& error);
    bool BackToGrid(std::string& error);
    bool CheckGrid(const std::vector<Outcome>& cleared, std::string& error);

private:
    bool Fight(LevelsController& level, Outcome& outcome, std::string& error);
    PlayerHealth* Health() const;
    Gun* Weapon() const;
    Transform* View() const;
    // What the gun's shot would meet now, as the gun casts it: from the view, straight ahead,
    // through the player.
    std::optional<RaycastHit> LineOfFire(float range) const;
    bool ResultUp(const LevelsController& level) const;
    std::string Where(LevelsController& level) const;

    ScenarioRun& run_;
    World world_;
    Hands hands_;
    bool trace_;
    // What the bot was after, for the report of where it got stuck.
    std::string aim_ = "nothing yet";
    std::string blocked_;
};

bool Gunner::ChooseFirstLevel(std::string& error) {
    const std::string agree = "Canvas/FirstScreen/Consent/Window/AgreeButton";
    const std::string play = "Canvas/FirstScreen/PlayButton";
    // The splash comes first; the consent window only on a first run.
    const double end = run_.engine.clock().unscaledTime + kSceneSeconds;
    while (!Shown(FindPath(run_.engine, agree)) && !Shown(FindPath(run_.engine, play))) {
        if (run_.engine.clock().unscaledTime > end) {
            error = "no first screen (" + play + ") within " + Fixed(kSceneSeconds, 0) +
                    " s; the scene is " + run_.engine.scenes().activeSceneName();
            return false;
        }
        hands_.Frame();
    }
    if (Shown(FindPath(run_.engine, agree)) && !TapWhenReachable(run_, hands_, agree, 5, error))
        return false;
    if (!TapWhenReachable(run_, hands_, play, 5, error)) return false;
    if (!TapWhenReachable(run_, hands_, "Canvas/LevelsButton", 5, error)) return false;
    LevelSelection* first = GridButton(run_.engine, 0);
    if (!first) {
        error = "the level grid has no button for the first level";
        return false;
    }
    if (!TapObject(run_, hands_, first->gameObject(), error)) return false;
    return AwaitLevel(nullptr, error);
}

bool Gunner::AwaitLevel(const LevelsController* before, std::string& error) {
    const double end = run_.engine.clock().unscaledTime + kSceneSeconds;
    while (run_.engine.clock().unscaledTime < end && !run_.engine.quitRequested()) {
        const LevelsController* level = LevelsController::instence.Get();
        const UIController* hud = world_.Hud();
        if (level && level != before && level->playing() && hud && Shown(hud->popupGameStart.Get()))
            return true;
        hands_.Frame();
    }
    const LevelsController* level = LevelsController::instence.Get();
    error = "no level's start popup within " + Fixed(kSceneSeconds, 0) + " s (scene " +
            run_.engine.scenes().activeSceneName() +
            (level && level != before && !level->playing() ? ", which plays the story" : "") + ")";
    return false;
}

Gun* Gunner::Weapon() const {
    PlayerController* body = world_.Body();
    auto* inventory = body ? kit::FindOnPlayer<WeaponInventory>(body->gameObject()) : nullptr;
    GameObject* weapon = inventory ? inventory->currentWeapon() : nullptr;
    return weapon && weapon->activeInHierarchy() ? weapon->GetComponent<Gun>() : nullptr;
}

Transform* Gunner::View() const {
    if (GameObject* camera = run_.engine.FindActiveWithTag("MainCamera"))
        return camera->transform();
    CameraControl* look = world_.Look();
    return look ? look->transform() : nullptr;
}

std::optional<RaycastHit> Gunner::LineOfFire(float range) const {
    PhysicsSystem* physics = kit::Physics(run_.engine, "the levels bot");
    const Transform* view = View();
    if (!physics || !view) return std::nullopt;
    return kit::FirstHit(*physics, view->position(), view->forward(), range, kDefaultRaycastMask,
                         [](const RaycastHit& h) {
                             GameObject* o = h.gameObject();
                             return o && !o->root()->GetComponentInChildren<PlayerController>(true);
                         });
}

bool Gunner::ResultUp(const LevelsController& level) const {
    const LevelResult* popup = level.resultPopup.Get();
    return popup && Shown(popup->gameObject());
}

std::string Gunner::Where(LevelsController& level) const {
    const Level* data = level.currentLevel.Get();
    const size_t waves = data ? data->levelsWave.size() : 0;
    const int left = level.enemiesLeft();
    return "level " + std::to_string(level.levelIndex()) + ", wave " +
           std::to_string(level.levelsWave + 1) + " of " + std::to_string(waves) + ", " +
           std::to_string(left) + (left == 1 ? " enemy" : " enemies") + " left, at " +
           V(world_.Feet()) + ", aiming at " + aim_ +
           (blocked_.empty() ? "" : "; the line of fire meets " + blocked_);
}

bool Gunner::Clear(Outcome& outcome, std::string& error) {
    LevelsController* level = LevelsController::instence.Get();
    Level* data = level ? level->currentLevel.Get() : nullptr;
    if (!level || !data || !level->playing()) {
        error = "no level is being played";
        return false;
    }
    const Clocks clocks(run_.engine);
    outcome.index = level->levelIndex();
    outcome.mode = data->mode();
    outcome.timeLimit = data->levelTime();
    outcome.cashBefore = PrefsManager::getTotalCash(run_.engine);
    aim_ = "nothing yet";
    blocked_.clear();
    run_.out << "bot levels: level " << outcome.index << " (" << data->gameObject()->Path() << ", "
             << ModeName(outcome.mode);
    if (outcome.mode == LevelMode::TimeTrial) run_.out << ", " << outcome.timeLimit << " s";
    run_.out << ", " << data->levelsWave.size() << " wave(s), " << data->headShotCount
             << " head shot(s) asked) is on the start popup\n";

    std::vector<CharacterDamage*> friends;
    Everyone(*data->gameObject(), friends, true);
    const UIController* hud = world_.Hud();
    GameObject* start = hud ? hud->popupGameStart.Get() : nullptr;
    if (!start) {
        error = "no start popup on the HUD";
        return false;
    }
    if (!TapObject(run_, hands_, FindPath(run_.engine, start->Path() + "/Panel/StartButton"),
                   error))
        return false;
    hands_.Frame();
    if (!level->started()) {
        error = "the start button did not start level " + std::to_string(outcome.index);
        return false;
    }
    if (!Fight(*level, outcome, error)) {
        hands_.LetGo();
        error = "stuck in " + Where(*level) + ": " + error;
        return false;
    }
    hands_.LetGo();
    if (const PlayerHealth* health = Health()) outcome.healthLeft = health->hitPoints;
    for (const CharacterDamage* f : friends)
        if (f->dead()) {
            error = "level " + std::to_string(outcome.index) + ": the bot hit the friendly " +
                    f->gameObject()->Path();
            return false;
        }

    const LevelResult* popup = level->resultPopup.Get();
    const std::string title = popup->title.Get() ? popup->title.Get()->text : "";
    if (level->ending() != LevelEnd::Complete || title.find("关卡完成") == std::string::npos) {
        error = "level " + std::to_string(outcome.index) + " ended \"" + title + "\" (" +
                (popup->reason.Get() ? popup->reason.Get()->text : "") + ") at " + V(world_.Feet());
        return false;
    }
    for (const auto& star : popup->stars) outcome.stars += Shown(star.Get()) ? 1 : 0;
    outcome.seconds = level->secondsPlayed();
    outcome.reward = level->levelsReward;
    outcome.gameSeconds = clocks.Now().gameSeconds;
    const std::string shownTime = popup->timeText.Get() ? popup->timeText.Get()->text : "";
    const std::string shownReward = popup->rewardText.Get() ? popup->rewardText.Get()->text : "";
    if (outcome.stars != level->levelsStar ||
        shownTime.find(LevelResult::Clock(outcome.seconds)) == std::string::npos ||
        shownReward.find("+" + std::to_string(outcome.reward)) == std::string::npos) {
        error = "level " + std::to_string(outcome.index) + "'s result shows " +
                std::to_string(outcome.stars) + " star(s), \"" + shownTime + "\", \"" +
                shownReward + "\"; the level kept " + std::to_string(level->levelsStar) +
                " star(s) in " + std::to_string(outcome.seconds) + " s for " +
                std::to_string(outcome.reward);
        return false;
    }
    if (outcome.mode == LevelMode::TimeTrial && outcome.seconds >= outcome.timeLimit) {
        error = "level " + std::to_string(outcome.index) + " says complete after " +
                std::to_string(outcome.seconds) + " s, but its time was " +
                std::to_string(outcome.timeLimit) + " s";
        return false;
    }
    run_.out << "bot levels: level " << outcome.index << " complete in " << outcome.seconds
             << " s of its clock, " << outcome.stars << " star(s), reward +" << outcome.reward
             << "; " << Fixed(outcome.gameSeconds, 1) << " s of game time from the start popup; "
             << (outcome.firstHitSeconds < 0
                     ? std::string("never hit")
                     : "first hit taken " + Fixed(outcome.firstHitSeconds, 2) + " s after Start")
             << ", health left " << Fixed(outcome.healthLeft, 0) << "\n";

    // What the store kept of it, and the reward paid once: the popup staying up pays no more.
    const int i = outcome.index;
    hands_.Wait(2);
    const int cash = PrefsManager::getTotalCash(run_.engine);
    const bool last = i + 1 >= int(level->levels.size());
    std::string wrong;
    if (PrefsManager::getLevelCompleteStatus(run_.engine, i) != PrefsManager::completed)
        wrong += " not stored as completed (\"" +
                 PrefsManager::getLevelCompleteStatus(run_.engine, i) + "\");";
    if (PrefsManager::getLevelsStars(run_.engine, i) != outcome.stars)
        wrong +=
            " " + std::to_string(PrefsManager::getLevelsStars(run_.engine, i)) + " star(s) stored;";
    if (PrefsManager::getLevelBestTime(run_.engine, i) != outcome.seconds)
        wrong += " best time " + std::to_string(PrefsManager::getLevelBestTime(run_.engine, i)) +
                 " s stored;";
    if (!last && PrefsManager::getCurrentLevelStatus(run_.engine, i + 1) != PrefsManager::unLocked)
        wrong += " level " + std::to_string(i + 1) + " is \"" +
                 PrefsManager::getCurrentLevelStatus(run_.engine, i + 1) + "\", not unlocked;";
    if (cash != outcome.cashBefore + outcome.reward)
        wrong += " cash " + std::to_string(outcome.cashBefore) + " became " + std::to_string(cash) +
                 " for a reward of " + std::to_string(outcome.reward) + ";";
    if (!wrong.empty()) {
        wrong.pop_back();
        error = "level " + std::to_string(i) + " is complete, but" + wrong;
        return false;
    }
    return true;
}

PlayerHealth* Gunner::Health() const {
    PlayerController* body = world_.Body();
    return body ? kit::FindOnPlayer<PlayerHealth>(body->gameObject()) : nullptr;
}

bool Gunner::Fight(LevelsController& level, Outcome& outcome, std::string& error) {
    Engine& e = run_.engine;
    Level* data = level.currentLevel.Get();
    double downAt = e.clock().unscaledTime;
    const double startedAt = e.clock().unscaledTime;
    PlayerHealth* health = Health();
    const float fullHealth = health ? health->hitPoints : 0;
    int side = 1, steps = 0, shots = 0;
    std::vector<std::string> before;
    while (!ResultUp(level)) {
        if (e.quitRequested()) {
            error = "the game quit";
            return false;
        }
        if (e.clock().unscaledTime - downAt > kStuckSeconds) {
            error = "no enemy down for " + Fixed(kStuckSeconds, 0) + " s after " +
                    std::to_string(shots) + " shot(s)";
            return false;
        }
        if (health && outcome.firstHitSeconds < 0 && health->hitPoints < fullHealth)
            outcome.firstHitSeconds = e.clock().unscaledTime - startedAt;
        std::vector<CharacterDamage*> people;
        Standing(*data->gameObject(), people);
        std::vector<std::string> standing;
        for (const CharacterDamage* c : people)
            if (!c->friendly) standing.push_back(c->gameObject()->Path());
        for (const std::string& was : before)
            if (std::find(standing.begin(), standing.end(), was) == standing.end()) {
                downAt = e.clock().unscaledTime;
                run_.out << "bot levels: " << was << " down at " << level.secondsPlayed()
                         << " s of the level's clock, " << level.levelsHeadshot
                         << " head shot(s) so far\n";
            }
        before = standing;
        const Transform* view = View();
        Gun* gun = Weapon();
        if (!view || !gun) {
            error = view ? "the player holds no gun" : "the player has no view";
            return false;
        }
        // The nearest enemy, which is also the first to shoot.
        CharacterDamage* target = nullptr;
        float nearest = INFINITY;
        for (CharacterDamage* c : people) {
            const float d = glm::distance(HeadOf(*c), view->position());
            if (!c->friendly && d < nearest) nearest = d, target = c;
        }
        if (!target) {
            // The next wave opens on the last kill, the result a moment after the last wave.
            hands_.LetGo();
            hands_.Frame();
            continue;
        }
        const Vec3 head = HeadOf(*target);
        aim_ = target->gameObject()->Path() + "'s head " + V(head);
        if (nearest > gun->range - kRangeMargin) {
            // Out of the gun's reach: walk up to it.
            const float yaw = hands_.SteerTowards(head);
            hands_.Hold(KeyCode::W, std::fabs(yaw) < 30);
            hands_.Frame();
            continue;
        }
        hands_.Hold(KeyCode::W, false);
        std::string why;
        if (!hands_.TurnTo(head, why)) {
            if (ResultUp(level)) break;
            error = "could not aim: " + why;
            return false;
        }
        bool onHead = false;
        const auto hit = LineOfFire(gun->range);
        CharacterDamage* struck = hit ? Struck(*hit, onHead) : nullptr;
        if (struck && !struck->friendly && !struck->dead() && onHead) {
            blocked_.clear();
            hands_.Press(KeyCode::Mouse0);
            ++shots;
            // The gun is ready again after its interval; a press before then does nothing.
            hands_.Wait(gun->secondsPerShot);
            if (trace_ && !struck->dead()) {
                run_.out << "bot trace: shot " << shots << " at " << aim_ << ", "
                         << Fixed(struck->hitPoints, 0) << " hit points left\n";
            }
            continue;
        }
        // Something else would take the shot: a friendly, another's body, a wall. A short step
        // to the side away from it, then aim again; the other way after a few that did not help.
        const Vec3 from = view->position();
        const Vec3 toHead = glm::normalize(head - from);
        const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), toHead));
        const bool newly = blocked_.empty();
        if (hit) {
            blocked_ = (hit->gameObject() ? hit->gameObject()->Path() : std::string("something")) +
                       (struck && struck->friendly ? " (a friendly)" : "") + " at " + V(hit->point);
            side = glm::dot(hit->point - from, right) > 0 ? -1 : 1;
        } else {
            blocked_ = "nothing within the gun's reach";
        }
        if (++steps % 6 == 0) side = -side;
        if (newly || trace_)
            run_.out << "bot levels: " << aim_ << " is behind " << blocked_ << "; a step to the "
                     << (side > 0 ? "right" : "left") << "\n";
        const KeyCode key = side > 0 ? KeyCode::D : KeyCode::A;
        hands_.Hold(key, true);
        hands_.Wait(0.3);
        hands_.Hold(key, false);
    }
    return true;
}

bool Gunner::Next(std::string& error) {
    const LevelsController* level = LevelsController::instence.Get();
    const LevelResult* popup = level ? level->resultPopup.Get() : nullptr;
    if (!popup || !Shown(popup->nextButton.Get())) {
        error = "the result popup has no next button";
        return false;
    }
    if (!TapObject(run_, hands_, popup->nextButton.Get(), error)) return false;
    return AwaitLevel(level, error);
}

bool Gunner::BackToGrid(std::string& error) {
    const LevelsController* level = LevelsController::instence.Get();
    const LevelResult* popup = level ? level->resultPopup.Get() : nullptr;
    if (!popup || !TapWhenReachable(run_, hands_, popup->gameObject()->Path() + "/Panel/MenuButton",
                                    5, error))
        return false;
    const double end = run_.engine.clock().unscaledTime + kSceneSeconds;
    while (run_.engine.scenes().activeSceneName() != "Main" || !GridButton(run_.engine, 0)) {
        if (run_.engine.clock().unscaledTime > end) {
            error =
                "the menu button did not bring the menu within " + Fixed(kSceneSeconds, 0) + " s";
            return false;
        }
        hands_.Frame();
    }
    return TapWhenReachable(run_, hands_, "Canvas/LevelsButton", 5, error);
}

bool Gunner::CheckGrid(const std::vector<Outcome>& cleared, std::string& error) {
    for (const Outcome& o : cleared) {
        const LevelSelection* done = GridButton(run_.engine, o.index);
        const LevelSelection* next = GridButton(run_.engine, o.index + 1);
        int lit = 0;
        if (done)
            for (const auto& star : done->star) lit += Shown(star.Get()) ? 1 : 0;
        const std::string shown =
            done && done->levelTimeText.Get() ? done->levelTimeText.Get()->text : "";
        if (!done || !Shown(done->starPanel.Get()) || lit != o.stars ||
            shown != std::to_string(o.seconds) + " 秒") {
            error = "the grid shows level " + std::to_string(o.index) + " with " +
                    std::to_string(lit) + " star(s) and \"" + shown + "\", not " +
                    std::to_string(o.stars) + " in " + std::to_string(o.seconds) + " s";
            return false;
        }
        if (next && Shown(next->levelLock.Get())) {
            error = "the grid still shows level " + std::to_string(o.index + 1) + " locked";
            return false;
        }
    }
    return true;
}

}  // namespace

bool Levels(ScenarioRun& run, bool trace, std::string& error) {
    const Clocks clocks(run.engine);
    Gunner gunner(run, trace);
    auto fail = [&](const std::string& why) {
        gunner.hands().LetGo();
        error = "bot levels: " + why;
        return false;
    };
    std::string why;
    // A scenario may have chosen a level already (to set up a case); else the menu it is.
    const bool chosen = run.engine.scenes().activeSceneName() == "Gameplay";
    if (!(chosen ? gunner.AwaitLevel(nullptr, why) : gunner.ChooseFirstLevel(why)))
        return fail(why);
    std::vector<Outcome> cleared;
    // The first level (or the one chosen), then on with the next button until a time-trial
    // level after it is cleared: the grid opens the levels one at a time, so those between are
    // played too.
    while (true) {
        Outcome outcome;
        if (!gunner.Clear(outcome, why)) return fail(why);
        cleared.push_back(outcome);
        if (cleared.size() > 1 && outcome.mode == LevelMode::TimeTrial) break;
        if (!gunner.Next(why)) return fail(why);
    }
    const int cashBefore = cleared.front().cashBefore;
    int rewards = 0;
    for (const Outcome& o : cleared) rewards += o.reward;
    if (!gunner.BackToGrid(why)) return fail(why);
    if (!gunner.CheckGrid(cleared, why)) return fail(why);
    if (PrefsManager::getTotalCash(run.engine) != cashBefore + rewards)
        return fail("cash went from " + std::to_string(cashBefore) + " to " +
                    std::to_string(PrefsManager::getTotalCash(run.engine)) + " for rewards of " +
                    std::to_string(rewards) + " in all");
    gunner.hands().LetGo();
    run.out << "bot levels: cleared";
    for (const Outcome& o : cleared)
        run.out << " level " << o.index << " (" << ModeName(o.mode) << ", " << o.seconds << " s, "
                << o.stars << " star(s))";
    run.out << "; the grid and the store agree, cash " << cashBefore << " + " << rewards << ": "
            << Report(clocks.Now()) << "\n";
    return true;
}

}  // namespace sh::bot
