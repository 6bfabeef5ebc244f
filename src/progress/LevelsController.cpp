#include "progress/LevelsController.h"

#include "gameplay/ShowHint.h"
#include "gameplay/Task.h"
#include "platform/kit/EnemyGunner.h"
#include "platform/locale/Language.h"
#include "platform/store/PrefsStore.h"
#include "progress/LevelProgress.h"
#include "progress/LevelResult.h"
#include "progress/PrefsManager.h"

#include <algorithm>
#include <string>

SH_REFLECT(LevelsController, "LevelsController") {
    r.Field("isClearPrefsStore", &LevelsController::isClearPrefsStore);
    r.Field("levels", &LevelsController::levels);
    r.Field("_UIController", &LevelsController::_UIController);
    r.Field("player", &LevelsController::player);
    r.Field("levelsWave", &LevelsController::levelsWave);
    r.Field("wavesEnemy", &LevelsController::wavesEnemy);
    r.Field("levelsFriendly", &LevelsController::levelsFriendly);
    r.Field("levelsTime", &LevelsController::levelsTime);
    r.Field("levelsMin3StarTime", &LevelsController::levelsMin3StarTime);
    r.Field("levelsMin2StarTime", &LevelsController::levelsMin2StarTime);
    r.Field("levelsStar", &LevelsController::levelsStar);
    r.Field("levelsBullet", &LevelsController::levelsBullet);
    r.Field("levelsHeadshot", &LevelsController::levelsHeadshot);
    r.Field("levelsReward", &LevelsController::levelsReward);
    r.Field("currentLevel", &LevelsController::currentLevel);
    r.Field("ourPlayer", &LevelsController::ourPlayer);
    r.Field("storyOnly", &LevelsController::storyOnly);
    r.Field("levelStatus", &LevelsController::levelStatus);
    r.Field("resultPopup", &LevelsController::resultPopup);
    r.Field("startTitle", &LevelsController::startTitle);
    r.Field("startMessage", &LevelsController::startMessage);
    r.Method("levelsCountDownTime", &LevelsController::levelsCountDownTime);
    r.Method("CountLevelsTime", &LevelsController::CountLevelsTime);
    r.Method("checkIsLevelComplete", &LevelsController::checkIsLevelComplete);
    r.Method("LevelFaild", &LevelsController::LevelFaild);
    r.Method("setLevelComplete", &LevelsController::setLevelComplete);
    r.Method("setLevelFaild", &LevelsController::setLevelFaild);
    r.Method("OnClickStartLevel", &LevelsController::OnClickStartLevel);
    r.Method("OpenFire", &LevelsController::OpenFire);
    r.Method("headShotsMissing", &LevelsController::headShotsMissing);
}

sh::Ref<LevelsController> LevelsController::instence;
bool LevelsController::isGameOver = false;
bool LevelsController::isLevelComplete = false;
bool LevelsController::levelRequested = false;

namespace {

constexpr int kStartingGun = 1;

// Gives the level object at an index, or null after logging why. The index comes from the store,
// so it may not fit this scene's list.
sh::GameObject* LevelObject(const LevelsController& c, int index) {
    if (index < 0 || size_t(index) >= c.levels.size()) {
        sh::log::EngineError(c.Path() + ": stored level " + std::to_string(index) +
                             " is not one of its " + std::to_string(c.levels.size()) + " levels");
        return nullptr;
    }
    sh::GameObject* level = c.levels[size_t(index)].Get();
    if (!level)
        sh::log::EngineError(c.Path() + ": levels[" + std::to_string(index) + "] is not set");
    return level;
}

template <class T>
void CollectUnder(sh::GameObject* object, std::vector<T*>& out) {
    for (T* c : object->GetComponents<T>()) out.push_back(c);
    for (const auto& child : object->children()) CollectUnder(child.get(), out);
}

// Every T on the object and below it, hidden ones included.
template <class T>
std::vector<T*> ComponentsUnder(sh::GameObject* object) {
    std::vector<T*> out;
    if (object) CollectUnder(object, out);
    return out;
}

// The gun chosen in the shop. A store written when a gun only looked at was chosen may name
// a locked one; the starting gun, which every player owns, goes into play instead.
int OwnedSelectedGun(const LevelsController& c) {
    sh::Engine& engine = c.engine();
    const int selected = PrefsManager::getSelectedGun(engine);
    if (selected == kStartingGun ||
        PrefsManager::getGunStatus(engine, selected) == PrefsManager::unLocked)
        return selected;
    sh::log::EngineWarning(c.Path() + ": the selected gun " + std::to_string(selected) +
                           " is not owned; the level starts with gun " +
                           std::to_string(kStartingGun));
    return kStartingGun;
}

}  // namespace

void LevelsController::Awake() {
    instence = this;
    playing_ = levelRequested;
    levelRequested = false;

    if (isClearPrefsStore) {
        // Not saved here: the store writes itself out when the game pauses or quits.
        if (sh::PrefsStore* store = sh::PrefsStore::Of(engine())) {
            store->DeleteAll();
        } else {
            sh::log::EngineError(Path() +
                                 ": isClearPrefsStore is set but no progress store is installed");
        }
    }

    if (sh::WeaponInventory* inventory = player.Get()) {
        inventory->firstWeapon = OwnedSelectedGun(*this);
        // The story is played unarmed: its mouse button only throws, and a gun would let the
        // player shoot the neighbour out of the game.
        if (!playing_) inventory->SetEnabled(false);
    } else {
        sh::log::EngineError(Path() + ": no player weapon inventory to arm");
    }

    for (const auto& level : levels)
        if (level) level->SetActive(false);
    // The story keeps every level hidden: their enemies would shoot at a player who came to sneak.
    if (!playing_) return;

    if (sh::GameObject* chosen = LevelObject(*this, PrefsManager::getCurrentLevel(engine())))
        chosen->SetActive(true);

    levelIndex_ = PrefsManager::getCurrentLevel(engine());
    sh::GameObject* chosen = LevelObject(*this, levelIndex_);
    currentLevel = chosen ? chosen->GetComponent<Level>() : nullptr;
    Level* level = currentLevel.Get();
    if (!level) {
        if (chosen) sh::log::EngineError(Path() + ": " + chosen->Path() + " carries no Level");
        playing_ = false;
        return;
    }
    if (level->levelsWave.empty()) {
        sh::log::EngineError(level->Path() + ": a level needs at least one wave");
        playing_ = false;
        return;
    }
    SetUpLevel(*level);
}

void LevelsController::SetUpLevel(Level& level) {
    levelsWave = 0;
    levelsStar = 3;
    wavesEnemy = level.levelsWave[0].levelsEnemy;
    for (const Level::Wave& wave : level.levelsWave) levelsFriendly += wave.levelsFriendly;
    levelsTime = level.levelTime();
    levelsMin3StarTime = level.time3Star();
    levelsMin2StarTime = level.time2Star();
    levelsReward = level.cashFor1Star;

    sh::GameObject* body = ourPlayer.Get();
    sh::Transform* start = level.playerStartPosition.Get();
    if (body && start) {
        body->transform()->SetPosition(start->position());
        body->transform()->SetRotation(start->rotation());
    } else {
        sh::log::EngineError(
            Path() + (body ? ": the level has no playerStartPosition" : ": no ourPlayer to place"));
    }

    for (const Level::Wave& wave : level.levelsWave)
        if (wave.waveParent) wave.waveParent->SetActive(false);
    if (sh::GameObject* first = level.levelsWave[0].waveParent.Get()) first->SetActive(true);

    // Until the start button is pressed the enemies only watch.
    for (const Level::Wave& wave : level.levelsWave)
        if (sh::GameObject* parent = wave.waveParent.Get())
            for (sh::EnemyGunner* gunner : ComponentsUnder<sh::EnemyGunner>(parent))
                gunner->holdFire = true;
}

void LevelsController::Start() {
    if (!playing_) return;
    Level* level = currentLevel.Get();
    HideStory();
    if (sh::GameObject* status = levelStatus.Get()) status->SetActive(true);
    if (sh::Text* title = startTitle.Get())
        title->text = SH_TEXT("关卡") + std::string(" ") + std::to_string(levelIndex_ + 1);
    if (sh::Text* message = startMessage.Get()) message->text = level->LevelStartMessage;
}

void LevelsController::Update() {
    if (!playing_ || placed_) return;
    placed_ = true;
    // The story's registry and the save slots put the player where they like while the scene
    // starts; in a level the level's start point stands, so it is taken once they are done.
    Level* level = currentLevel.Get();
    sh::GameObject* body = ourPlayer.Get();
    sh::Transform* start = level ? level->playerStartPosition.Get() : nullptr;
    if (!body || !start) return;
    body->transform()->SetPosition(start->position());
    body->transform()->SetRotation(start->rotation());
    if (auto* controller = body->GetComponent<sh::PlayerController>()) controller->Stop();
}

void LevelsController::HideStory() {
    for (const auto& object : storyOnly)
        if (object) object->SetActive(false);
    // Walking through a task's trigger in a level must not count for the story, nor a hint
    // area offer an advert for the hint of a task nobody is playing.
    for (Task* task : engine().FindComponents<Task>(true)) task->SetEnabled(false);
    for (ShowHint* hint : engine().FindComponents<ShowHint>(true)) hint->SetEnabled(false);
    if (UIController* hud = UIController::instence.Get()) {
        if (sh::GameObject* tasks = hud->popupTasks.Get()) tasks->SetActive(false);
        if (sh::GameObject* hintButton = hud->hintButton.Get()) hintButton->SetActive(false);
    }
}

// The flags are static and outlive a controller. Left set by the previous level, they would stop
// the new level's timer on its first tick.
void LevelsController::OnEnable() {
    isGameOver = false;
    isLevelComplete = false;
}

// Passing the first threshold takes one star, passing the second leaves one. Counting down with
// thresholds 30 and 10, the player has 3 stars until the tick at 30, 2 until the tick at 10, then
// 1. If both thresholds are equal, only the first branch runs.
void LevelsController::StepStars() {
    // Equality on the value before the step: each threshold is met on exactly one tick.
    if (levelsTime == levelsMin3StarTime)
        levelsStar -= 1;
    else if (levelsTime == levelsMin2StarTime)
        levelsStar = 1;
}

void LevelsController::levelsCountDownTime() {
    if (levelsStar <= 0) {
        if (!isGameOver && !isLevelComplete) FailLevel(LevelEnd::FriendliesHit);
        isGameOver = true;
        return;
    }
    if (levelsTime <= 0) {
        if (!isLevelComplete && !isGameOver) FailLevel(LevelEnd::TimeUp);
        return;
    }
    if (isLevelComplete || isGameOver) return;
    StepStars();
    levelsTime -= 1;
    Invoke("levelsCountDownTime", 1.f);
}

// Has no limit of its own: it ends only once one of the flags has been set elsewhere.
void LevelsController::CountLevelsTime() {
    if (isLevelComplete || isGameOver) return;
    StepStars();
    levelsTime += 1;
    Invoke("CountLevelsTime", 1.f);
}

void LevelsController::checkIsLevelComplete() {
    if (wavesEnemy > 0) return;
    Level* level = currentLevel.Get();
    if (!level) return;
    levelsWave += 1;
    const int32_t waves = int32_t(level->levelsWave.size());
    if (levelsWave != waves) {
        if (levelsWave < 0 || levelsWave > waves) {
            // Only reachable by further kills after the last wave: there is nothing left to open.
            return;
        }
        const Level::Wave& wave = level->levelsWave[size_t(levelsWave)];
        if (wave.waveParent) wave.waveParent->SetActive(true);
        wavesEnemy = wave.levelsEnemy;
        return;
    }
    if (level->headShotCount - levelsHeadshot <= 0) {
        LevelComplete();
        return;
    }
    // The kit counts a head hit after the kill it made, so a head shot that drops the last
    // enemy arrives just after this test; only a shortfall that outlasts it fails the level.
    Invoke("headShotsMissing", 0.1f);
}

void LevelsController::HeadShotCounted() {
    Level* level = currentLevel.Get();
    if (!level || isLevelComplete || isGameOver) return;
    if (levelsWave == int32_t(level->levelsWave.size()) &&
        level->headShotCount - levelsHeadshot <= 0)
        LevelComplete();
}

void LevelsController::headShotsMissing() {
    Level* level = currentLevel.Get();
    if (!level || isLevelComplete || isGameOver) return;
    if (level->headShotCount - levelsHeadshot > 0) FailLevel(LevelEnd::HeadShotsMissing);
}

void LevelsController::LevelFaild() {
    if (ending_ == LevelEnd::None) ending_ = LevelEnd::Died;
    isGameOver = true;
    Invoke("setLevelFaild", 0.5f);
}

void LevelsController::FailLevel(LevelEnd reason) {
    if (isLevelComplete || isGameOver) return;
    ending_ = reason;
    LevelFaild();
}

void LevelsController::LevelComplete() {
    // A second completion (a stray call after the end) must neither record nor pay again, and a
    // failed level is not completed by a kill that comes after its end.
    if (isLevelComplete || isGameOver) return;
    isLevelComplete = true;
    ending_ = LevelEnd::Complete;
    LevelProgress::RecordCompleted(*this);
    if (playing_ && !rewardPaid_) {
        // Paid and saved at the moment of completion, not when the popup shows: a reload
        // after this point finds the cash already in the store and pays nothing more.
        rewardPaid_ = true;
        PrefsManager::setTotalCash(engine(), levelsReward);
    }
    Invoke("setLevelComplete", 1.5f);
}

void LevelsController::setLevelComplete() {
    ShowResult();
}

void LevelsController::setLevelFaild() {
    ShowResult();
}

void LevelsController::ShowResult() {
    if (!playing_) return;
    LevelResult* popup = resultPopup.Get();
    if (!popup) {
        sh::log::EngineError(Path() + ": no resultPopup to show how the level ended");
        return;
    }
    const bool complete = isLevelComplete && ending_ == LevelEnd::Complete;
    const bool hasNext = complete && levelIndex_ + 1 < int(levels.size());
    popup->Show(complete ? LevelEnd::Complete : ending_, complete ? levelsStar : 0, secondsPlayed(),
                complete ? levelsReward : 0, hasNext);
}

void LevelsController::OpenFire() {
    Level* level = currentLevel.Get();
    if (!level || !started_) return;
    for (const Level::Wave& wave : level->levelsWave)
        if (sh::GameObject* parent = wave.waveParent.Get())
            for (sh::EnemyGunner* gunner : ComponentsUnder<sh::EnemyGunner>(parent))
                gunner->holdFire = false;
}

void LevelsController::OnClickStartLevel() {
    if (!playing_ || started_) return;
    Level* level = currentLevel.Get();
    if (!level) return;
    started_ = true;
    if (level->openingSeconds > 0)
        Invoke("OpenFire", level->openingSeconds);
    else
        OpenFire();
    if (level->mode() == LevelMode::TimeTrial)
        levelsCountDownTime();
    else
        CountLevelsTime();
}

int LevelsController::secondsPlayed() {
    Level* level = currentLevel.Get();
    if (!level) return 0;
    return level->mode() == LevelMode::TimeTrial ? level->levelTime() - levelsTime : levelsTime;
}

int LevelsController::enemiesLeft() {
    Level* level = currentLevel.Get();
    if (!level) return 0;
    int left = std::max(0, int(wavesEnemy));
    for (size_t i = size_t(std::max(0, levelsWave + 1)); i < level->levelsWave.size(); ++i)
        left += std::max(0, int(level->levelsWave[i].levelsEnemy));
    return left;
}
