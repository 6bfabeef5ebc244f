/*
 * Keeps story progress as numbered keys in the preferences store and turns it into HUD messages
 * and the two endings. TaskComplete stores a task's key and looks for the lowest open task; when
 * none is left it schedules GameComplete, which reads the capture count, clears the progress and
 * shows the final popup. GameOver handles a capture: it stops the player's input, counts the
 * capture and schedules GameOverDelay for the popup. Other components reach the registry through
 * `instance`, which Awake sets.
 */
#include "gameplay/TaskManager.h"

#include "ads/AdEmpty.h"
#include "gameplay/GameHooks.h"
#include "gameplay/GameplaySupport.h"
#include "gameplay/MusicCues.h"
#include "gameplay/UIController.h"
#include "menus/RateUS_Popup.h"
#include "platform/kit/Kit.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT_RECORD(TaskInfo) {
    r.Field("taskDefination", &TaskInfo::taskDefination);
    r.Field("taskHint", &TaskInfo::taskHint);
    r.Field("isTaskComplete", &TaskInfo::isTaskComplete);
}

SH_REFLECT(TaskManager, "TaskManager") {
    r.Field("player", &TaskManager::player);
    r.Field("playerStartPosition", &TaskManager::playerStartPosition);
    r.Field("playerMainCamera", &TaskManager::playerMainCamera);
    r.Field("NeighbourCamera", &TaskManager::NeighbourCamera);
    r.Field("enviroment", &TaskManager::enviroment);
    r.Field("taskInfo", &TaskManager::taskInfo);
    r.Method("TaskComplete", &TaskManager::TaskComplete);
    r.Method("GameOver", &TaskManager::GameOver);
    // GameComplete and GameOverDelay are also started by name through Invoke, so these strings
    // must match the ones passed there.
    r.Method("GameComplete", &TaskManager::GameComplete);
    r.Method("GameOverDelay", &TaskManager::GameOverDelay);
}

sh::Ref<TaskManager> TaskManager::instance;

namespace {

// `forWhat` finishes the logged sentence, as in "no HUD to show the completed task".
UIController* Hud(const char* forWhat) {
    UIController* hud = UIController::instence.Get();
    if (!hud) sh::log::EngineError(std::string("TaskManager: no HUD to ") + forWhat);
    return hud;
}

void RequestInterstitial() {
    if (AdEmpty* ads = AdEmpty::Instance.Get())
        ads->ADShowChaPing();
    else
        sh::log::EngineWarning("TaskManager: no advert facade; the interstitial is skipped");
}

void AskForRating() {
    if (RateUS_Popup* rate = RateUS_Popup::instance.Get())
        rate->CheckRateUS();
    else
        sh::log::EngineWarning("TaskManager: no rate-us prompt in this run");
}

}  // namespace

std::string TaskManager::TaskKey(int taskNumber) {
    return "Task" + std::to_string(taskNumber);
}

int TaskManager::StoredTaskValue(sh::Engine& engine, int taskNumber) {
    sh::PrefsStore* store = gameplay::Store(engine, "task progress");
    // Without a store every task reads as open, so FindNextTaskIndex then returns 0 for any
    // non-empty list.
    return store ? store->GetInt(TaskKey(taskNumber), 0) : 0;
}

void TaskManager::ClearStoryProgress(sh::PrefsStore& store) {
    // Keys are gathered first and deleted after the loop, so nothing is removed from the store
    // while its entries are being walked.
    std::vector<std::string> story;
    for (const auto& [key, value] : store.entries()) {
        // "Task12" matches, having only digits from position 4 on; "Task" alone and "Task1a" do
        // not and are kept.
        const std::string_view k = key;
        // Every task's key, also of tasks a shorter list no longer has.
        if (k.size() > 4 && k.substr(0, 4) == "Task" &&
            k.find_first_not_of("0123456789", 4) == std::string_view::npos)
            story.emplace_back(k);
    }
    // "Load" asks the next start to restore a slot; the slots themselves stay.
    for (const char* key : {"isFirstTime", "isRated", kCapturesKey, "Load"})
        story.emplace_back(key);
    for (const std::string& key : story) store.DeleteKey(key);
}

std::string TaskManager::GameCompleteMessage(int captures) {
    if (captures <= 0) return "The neighbour never saw you coming.";
    if (captures == 1) return "The neighbour caught you once, but you got the job done.";
    return "The neighbour caught you " + std::to_string(captures) +
           " times, but you got the job done.";
}

void TaskManager::Awake() {
    // The kit reports to this registry; a front end that installed the hooks already loses
    // nothing by installing them again.
    InstallGameHooks(engine());
    gameplay::SetShown(enviroment, true, *this, "enviroment");
    instance = this;
    // Placed before the player is shown, so that it is already at its start point when it becomes
    // active.
    PlacePlayer();
    gameplay::SetShown(player, true, *this, "player");
}

void TaskManager::PlacePlayer() {
    if (playerStartPosition.empty()) {
        sh::log::EngineError(
            Path() + ": 'playerStartPosition' is empty; the player stays where the scene put it");
        return;
    }
    // The result is used directly as an index, so the upper end has to be exclusive: with three
    // start points k may be 0, 1 or 2.
    const int k = engine().random().Range(0, int(playerStartPosition.size()));
    sh::Transform* start = playerStartPosition[size_t(k)].Get();
    sh::GameObject* body = player.Get();
    if (!start || !body) {
        sh::log::EngineError(Path() + ": start point " + std::to_string(k) +
                             " or the player is not set");
        return;
    }
    body->transform()->SetPosition(start->position());
    body->transform()->SetRotation(start->rotation());
}

int TaskManager::FindNextTaskIndex() const {
    // Goes by list order and stored values alone: with tasks 0 and 2 stored as done, the result is
    // 1. An empty list gives -1, just like a finished one.
    for (int i = 0; i < int(taskInfo.size()); ++i)
        if (StoredTaskValue(engine(), i) == 0) return i;
    return -1;
}

void TaskManager::TaskComplete(int taskNumber) {
    // Numbers outside the list are ignored without a log line; this also guards the indexing by
    // taskNumber below.
    if (taskNumber < 0 || taskNumber >= int(taskInfo.size())) return;
    taskInfo[size_t(taskNumber)].isTaskComplete = true;
    if (sh::PrefsStore* store = gameplay::Store(engine(), "TaskComplete")) {
        // Must come before FindNextTaskIndex, which reads the store; otherwise the task just
        // finished would come back as the next one.
        store->SetInt(TaskKey(taskNumber), 1);
        store->SaveNow();
    }

    const int next = FindNextTaskIndex();
    std::string nextTask;
    if (next == -1) {
        sh::log::Info("游戏通关插屏广告");
        RequestInterstitial();
        sh::log::Info("All task Completed ");
        // The delay lets the HUD call below go first, so the last task is still announced, with an
        // empty next task, before the final popup.
        Invoke("GameComplete", 1.f);
    } else {
        nextTask = taskInfo[size_t(next)].taskDefination;
    }
    if (UIController* hud = Hud("show the completed task"))
        hud->TaskComplete(taskInfo[size_t(taskNumber)].taskDefination, nextTask, taskNumber);
}

void TaskManager::GameComplete() {
    PlayMusicSting(engine(), MusicSting::Complete);
    int captures = 0;
    if (sh::PrefsStore* store = gameplay::Store(engine(), "GameComplete")) {
        // Read before ClearStoryProgress, which deletes this key; the other way round the message
        // would be the one for zero captures.
        captures = store->GetInt(kCapturesKey, 0);
        ClearStoryProgress(*store);
    }
    if (UIController* hud = Hud("show the game-complete popup")) {
        if (sh::Text* message = hud->gameCompleteMessage.Get())
            message->text = GameCompleteMessage(captures);
        gameplay::SetShown(hud->popupGameComplete, true, *hud, "popupGameComplete");
    }
    AskForRating();
}

void TaskManager::StopPlayerInput() {
    // Walks from the camera rig to its first child, that child's CameraControl, its playerObj and
    // the PlayerInput there. A null at one step carries through to the next, so the single check
    // at the end covers every break in the chain.
    sh::GameObject* rig = playerMainCamera.Get();
    sh::Transform* first =
        rig && rig->transform()->childCount() > 0 ? rig->transform()->GetChild(0) : nullptr;
    sh::CameraControl* control = first ? first->GetComponent<sh::CameraControl>() : nullptr;
    sh::GameObject* body = control ? control->playerObj.Get() : nullptr;
    sh::PlayerInput* input = body ? body->GetComponent<sh::PlayerInput>() : nullptr;
    if (!input) {
        sh::log::EngineError(
            Path() +
            ": no player input behind 'playerMainCamera' (first child's CameraControl.playerObj)");
        return;
    }
    input->SetEnabled(false);
}

void TaskManager::GameOver() {
    // Every blow of one capture reports here, and the capture is one game end: the count, the
    // interstitial, the sting and the popup (with its rate-us check) come at its first blow,
    // while the neighbour's camera is still off (play resumed or replayed turns it off again).
    const sh::GameObject* camera = NeighbourCamera.Get();
    const bool sameCapture = camera && camera->activeSelf();
    // Stands before the early return, so input is switched off on repeated blows too.
    StopPlayerInput();
    if (sameCapture) return;
    if (sh::PrefsStore* store = gameplay::Store(engine(), "GameOver"))
        store->SetInt(kCapturesKey, store->GetInt(kCapturesKey, 0) + 1);
    PlayMusicSting(engine(), MusicSting::Caught);
    // Switching this camera on also marks the capture as handled: the next blow finds it active
    // and returns before counting again.
    gameplay::SetShown(NeighbourCamera, true, *this, "NeighbourCamera");
    sh::log::Info("游戏失败插屏广告");
    RequestInterstitial();
    Invoke("GameOverDelay", 1.f);
}

void TaskManager::GameOverDelay() {
    const int next = FindNextTaskIndex();
    // The -1 check keeps the list from being indexed when no task is open; the HUD then gets an
    // empty message instead of a hint.
    const std::string message = next == -1 ? std::string() : taskInfo[size_t(next)].taskHint;
    if (UIController* hud = Hud("show the game-over popup")) hud->GameOver(message);
    AskForRating();
}
