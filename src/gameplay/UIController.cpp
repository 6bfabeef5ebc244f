/*
 * Drives the play scene's HUD, where opening or closing a popup also decides whether game time
 * runs. Awake publishes the component through instence and Start builds the task rows; after that,
 * calls arrive from the per-frame methods, the pause listener, the scene's buttons and
 * TaskComplete or GameOver. Rows are made in registry order, so a task's number is also the index
 * of its row in taskcontainer. Time scale is engine state that outlives the scene, hence the
 * resets before a load and in Awake. The "first do X" panel has its own state, neededTask_, which
 * ties it to its timer, to the popups and to the task being done.
 */
#include "gameplay/UIController.h"

#include "gameplay/GameplaySupport.h"
#include "gameplay/HudControls.h"
#include "gameplay/ShowHint.h"
#include "gameplay/TaskList.h"
#include "gameplay/TaskManager.h"
#include "gameplay/Tutorial.h"
#include "platform/locale/Language.h"
#include "platform/store/PrefsStore.h"
#include "progress/LevelsController.h"

#include <memory>

// The strings are the names the scene data and Invoke use, so they must keep their spelling even
// where it is odd. DisablecompletePopup, timeZero and HideTaskNeedToComplete are also named as
// strings in the Invoke calls below, so renaming one means changing both places.
SH_REFLECT(UIController, "UIController") {
    r.Field("startLevelText", &UIController::startLevelText);
    r.Field("txtNextTask", &UIController::txtNextTask);
    r.Field("txtTaskDone", &UIController::txtTaskDone);
    r.Field("gameOverMessage", &UIController::gameOverMessage);
    r.Field("popupGameOver", &UIController::popupGameOver);
    r.Field("popupTaskComplete", &UIController::popupTaskComplete);
    r.Field("popupPause", &UIController::popupPause);
    r.Field("popupGameStart", &UIController::popupGameStart);
    r.Field("popuploading", &UIController::popuploading);
    r.Field("popupGameComplete", &UIController::popupGameComplete);
    r.Field("gameCompleteMessage", &UIController::gameCompleteMessage);
    r.Field("popupTasks", &UIController::popupTasks);
    r.Field("taskcontainer", &UIController::taskcontainer);
    r.Field("taskRowTemplate", &UIController::taskRowTemplate);
    r.Field("completedAct", &UIController::completedAct);
    r.Field("UncompleteAct", &UIController::UncompleteAct);
    r.Field("taskNeedToComplete", &UIController::taskNeedToComplete);
    r.Field("pickupButtun", &UIController::pickupButtun);
    r.Field("dropButtun", &UIController::dropButtun);
    r.Field("ShuffleButton", &UIController::ShuffleButton);
    r.Field("hintButton", &UIController::hintButton);
    r.Field("popupAskHint", &UIController::popupAskHint);
    r.Field("popupHint", &UIController::popupHint);
    r.Field("HintText", &UIController::HintText);
    r.Field("showHintObject", &UIController::showHintObject);
    r.Method("GameOver", &UIController::GameOver);
    r.Method("DisablecompletePopup", &UIController::DisablecompletePopup);
    r.Method("timeZero", &UIController::timeZero);
    r.Method("ShowTaskNeedToComplete", &UIController::ShowTaskNeedToComplete);
    r.Method("HideTaskNeedToComplete", &UIController::HideTaskNeedToComplete);
    r.Method("OnCLickLevelStart", &UIController::OnCLickLevelStart);
    r.Method("OnCLickPause", &UIController::OnCLickPause);
    r.Method("OnCLickUnPause", &UIController::OnCLickUnPause);
    r.Method("OnClickShowTaskPanel", &UIController::OnClickShowTaskPanel);
    r.Method("OnClickHideTaskPanel", &UIController::OnClickHideTaskPanel);
    r.Method("OnClickShowPopup", &UIController::OnClickShowPopup);
    r.Method("OnCLickReplay", &UIController::OnCLickReplay);
    r.Method("OnCLickHome", &UIController::OnCLickHome);
    r.Method("OnCLickWatchVideo", &UIController::OnCLickWatchVideo);
    r.Method("OnVideoComplete", &UIController::OnVideoComplete);
}

// Set by Awake, so the HUD that woke last is the current one. Users go through Get() and test for
// null, since there may be no HUD.
sh::Ref<UIController> UIController::instence;

namespace {
// Kept in the player's store: 0 or absent means the task list has not yet opened by itself.
// Another key would make it open once more for players who have already seen it.
constexpr const char* kFirstTimeKey = "isFirstTime";
constexpr float kTaskPopupSeconds = 4.f;
constexpr float kNeedToCompleteSeconds = 3.f;
constexpr float kTaskRowGap = 6.f;

// Marks an engine whose pause listener already opens the HUD's pause popup.
struct FocusPauseListener {};

// Gives null when the row is null, has too few children or the child has no Text, so callers need
// a single test. Index 1, for example, needs a row with at least two children.
sh::Text* LabelOfChild(sh::GameObject* row, size_t index) {
    sh::GameObject* child = row && row->childCount() > index ? row->GetChild(index) : nullptr;
    return child ? child->GetComponent<sh::Text>() : nullptr;
}
}  // namespace

void UIController::Awake() {
    // A scene loaded from a paused screen starts running.
    sh::Time::SetTimeScale(engine(), 1);
    instence = this;
    // Once per engine: the listener finds whichever HUD is current when the focus goes.
    sh::Engine& engine = this->engine();
    if (!engine.Get<FocusPauseListener>()) {
        engine.Install(std::make_shared<FocusPauseListener>());
        // The listener belongs to the engine and may run after this HUD is gone, so it captures
        // nothing and asks instence each time. It acts on the pause alone; the call with paused
        // false leaves everything as it was.
        engine.AddPauseListener([](bool paused) {
            if (UIController* hud = instence.Get(); paused && hud) hud->PauseForLostFocus();
        });
    }
}

void UIController::Start() {
    // The first-time flag is the story's: a level played first must leave it for the story's
    // first game. Asked here, once every controller of the scene is awake.
    const LevelsController* level = LevelsController::instence.Get();
    // Without a store the flag can be neither read nor written, so the task list does not open by
    // itself. The flag is written before the list is shown, and time is left running here, unlike
    // in OnClickShowTaskPanel.
    sh::PrefsStore* store = gameplay::Store(engine(), "UIController");
    if (!(level && level->playing()) && store && store->GetInt(kFirstTimeKey, 0) == 0) {
        store->SetInt(kFirstTimeKey, 1);
        gameplay::SetShown(popupTasks, true, *this, "popupTasks");
    }
    gameplay::SetShown(popupGameStart, true, *this, "popupGameStart");
    BuildTaskList();
}

// Catches a popup that opens while the "first do X" panel is up, whoever opened it. neededTask_ is
// tested first, so the popups are not searched while no task is named.
void UIController::LateUpdate() {
    if (neededTask_ >= 0 && PopupOpen()) HideTaskNeedToComplete();
}

// The popups that cover the play; the task-complete popup is only a strip at the top, which the
// panel sits below.
bool UIController::PopupOpen() const {
    // Unset references are skipped, and activeInHierarchy makes a popup under a hidden parent
    // count as closed. A new popup that covers the play has to be added here, or it will neither
    // free the pointer nor hide the "first do X" panel.
    for (const sh::Ref<sh::GameObject>* popup :
         {&popupGameOver, &popupPause, &popupGameStart, &popupGameComplete, &popupTasks,
          &popupAskHint, &popupHint, &popuploading})
        if (const sh::GameObject* p = popup->Get(); p && p->activeInHierarchy()) return true;
    return false;
}

// Writes the task's text into the panel's first child, shows the panel and starts its timer.
// Without a registry or a panel it logs an error and changes nothing.
void UIController::ShowTaskNeedToComplete(int taskNumber) {
    TaskManager* registry = TaskManager::instance.Get();
    sh::GameObject* panel = taskNeedToComplete.Get();
    if (!registry || !panel) {
        sh::log::EngineError(Path() + ": no registry or 'taskNeedToComplete' panel to name task " +
                             std::to_string(taskNumber));
        return;
    }
    sh::Text* label = LabelOfChild(panel, 0);
    if (label && taskNumber >= 0 && size_t(taskNumber) < registry->taskInfo.size())
        label->text = registry->taskInfo[size_t(taskNumber)].taskDefination;
    else
        sh::log::EngineWarning(Path() + ": cannot name prerequisite task " +
                               std::to_string(taskNumber));
    // With a popup up the panel stays hidden and no timer starts; the request is dropped, not kept
    // for later.
    if (PopupOpen()) return;
    // Hidden and shown again so the panel replays its appearance when it is already up.
    panel->SetActive(false);
    panel->SetActive(true);
    neededTask_ = taskNumber;
    // Drops the timer of an earlier showing, so the seconds count from the latest one. Shown at 0
    // s and again at 2 s, the panel goes at 5 s; with the old timer left in place it would go at 3
    // s.
    CancelInvoke("HideTaskNeedToComplete");
    Invoke("HideTaskNeedToComplete", kNeedToCompleteSeconds);
}

// Reached from the timer, from TaskComplete and from LateUpdate. Setting neededTask_ back to -1
// stops LateUpdate from calling this again every frame a popup is up, and the cancel drops a timer
// that has not run yet.
void UIController::HideTaskNeedToComplete() {
    neededTask_ = -1;
    CancelInvoke("HideTaskNeedToComplete");
    gameplay::SetShown(taskNeedToComplete, false, *this, "taskNeedToComplete");
}

// The pointer is asked for last, so a popup opened earlier in this same call frees it in the same
// frame. The request is repeated each frame while a popup is up.
void UIController::Update() {
    gameplay::HandleHudKeys(*this);
    gameplay::HighlightOffer();
    gameplay::UpdateTutorial(engine());
    if (PopupOpen()) engine().input().RequestFreePointer();
}

void UIController::PauseForLostFocus() {
    // Play already stopped (a popup, the Escape menu, game over) stays as it is.
    if (sh::Time::timeScale(engine()) <= 0) return;
    // A HUD that is switched off must not stop time, since its pause popup may not be visible to
    // start it again.
    if (!isActiveAndEnabled()) return;
    OnCLickPause();
}

// Makes one row per registry task by copying the template. All three references are needed: if one
// is missing, the error names the first one found missing and no row is made.
void UIController::BuildTaskList() {
    TaskManager* registry = TaskManager::instance.Get();
    sh::GameObject* container = taskcontainer.Get();
    sh::GameObject* rowTemplate = taskRowTemplate.Get();
    if (!registry || !container || !rowTemplate) {
        sh::log::EngineError(Path() + ": cannot build the task list (" +
                             (!registry    ? "no task registry"
                              : !container ? "'taskcontainer' is not set"
                                           : "'taskRowTemplate' is not set") +
                             ")");
        return;
    }
    // Rows are added in registry order because TaskComplete finds task n as child n of the
    // container. A child placed ahead of the rows, or a skipped task, would mark the wrong row.
    for (int i = 0; i < int(registry->taskInfo.size()); ++i) {
        sh::GameObject* row = engine().Instantiate(*rowTemplate, container->transform());
        // The template waits hidden in the scene so it never shows as a row of its own.
        row->SetActive(true);
        // A stored value of 1 means done, so tasks finished before this scene loaded start out
        // marked as such.
        SetRowImage(row, TaskManager::StoredTaskValue(engine(), i) == 1);
        if (sh::Text* definition = LabelOfChild(row, 0))
            definition->text = registry->taskInfo[size_t(i)].taskDefination;
        else
            sh::log::EngineWarning(Path() +
                                   ": the task row template has no text on its first child");
        // The number shown is the registry index and so counts from 0: the first row reads "任务 #
        // 0".
        if (sh::Text* number = LabelOfChild(row, 1))
            number->text = SH_TEXT("任务 # ") + std::to_string(i);
        else
            sh::log::EngineWarning(Path() +
                                   ": the task row template has no text on its second child");
        // Two languages take two lines or more: each row is as tall as its text.
        if (auto* place = rowTemplate->GetComponent<sh::RectTransform>())
            gameplay::FitTaskRow(*row, place->sizeDelta.y);
    }
    // Done once after the loop, when the rows have their text and have been fitted to it; stacking
    // them earlier would use heights that still change.
    gameplay::StackTaskRows(*container, kTaskRowGap);
}

void UIController::SetRowImage(sh::GameObject* row, bool done) {
    if (row)
        gameplay::MarkTaskRow(*row, done, done ? completedAct : UncompleteAct, *this);
    else
        sh::log::EngineWarning(Path() + ": no task row to mark");
}

// Takes down the "first do X" panel if it names this very task, fills in and shows the strip, then
// marks the task's row. The strip goes again after kTaskPopupSeconds.
void UIController::TaskComplete(std::string taskDone, std::string NextTask, int tasknumber) {
    if (tasknumber == neededTask_) HideTaskNeedToComplete();
    if (sh::Text* next = txtNextTask.Get()) {
        // An empty next task hides its label; a later call with text brings the label back.
        next->text = NextTask;
        next->gameObject()->SetActive(!NextTask.empty());
    }
    if (sh::Text* done = txtTaskDone.Get()) done->text = taskDone;
    gameplay::SetShown(popupTaskComplete, true, *this, "popupTaskComplete");
    sh::GameObject* container = taskcontainer.Get();
    if (container && tasknumber >= 0 && size_t(tasknumber) < container->childCount())
        SetRowImage(container->GetChild(size_t(tasknumber)), true);
    else
        sh::log::EngineWarning(Path() + ": no task row " + std::to_string(tasknumber) +
                               " to mark done");
    Invoke("DisablecompletePopup", kTaskPopupSeconds);
}

// The popup is up at once, but time stops a second later through timeZero, so the scene keeps
// moving behind it for that second.
void UIController::GameOver(std::string message) {
    if (sh::Text* label = gameOverMessage.Get()) label->text = message;
    gameplay::SetShown(popupGameOver, true, *this, "popupGameOver");
    Invoke("timeZero", 1.f);
}

void UIController::DisablecompletePopup() {
    gameplay::SetShown(popupTaskComplete, false, *this, "popupTaskComplete");
}

void UIController::timeZero() {
    sh::Time::SetTimeScale(engine(), 0);
}

void UIController::OnCLickLevelStart() {
    gameplay::SetShown(popupGameStart, false, *this, "popupGameStart");
}

void UIController::OnCLickPause() {
    gameplay::SetShown(popupPause, true, *this, "popupPause");
    sh::Time::SetTimeScale(engine(), 0);
}

void UIController::OnCLickUnPause() {
    sh::Time::SetTimeScale(engine(), 1);
    gameplay::SetShown(popupPause, false, *this, "popupPause");
}

void UIController::OnClickShowTaskPanel() {
    gameplay::SetShown(popupTasks, true, *this, "popupTasks");
    sh::Time::SetTimeScale(engine(), 0);
}

// Also closes the list that Start opened. Time was not stopped for that one, so setting the scale
// to 1 changes nothing there.
void UIController::OnClickHideTaskPanel() {
    sh::Time::SetTimeScale(engine(), 1);
    gameplay::SetShown(popupTasks, false, *this, "popupTasks");
}

// Shows whatever object the button passes and leaves time alone, so a popup opened this way does
// not pause play.
void UIController::OnClickShowPopup(sh::GameObject* popup) {
    if (popup)
        popup->SetActive(true);
    else
        sh::log::EngineWarning(Path() + ": OnClickShowPopup was given no object");
}

// Time is set going before the load, because the scale belongs to the engine and the 0 of a paused
// or lost game would otherwise last into it.
void UIController::OnCLickReplay() {
    sh::Time::SetTimeScale(engine(), 1);
    // A level played again is the same level, not the story.
    if (LevelsController* level = LevelsController::instence.Get(); level && level->playing())
        LevelsController::levelRequested = true;
    sh::SceneManager& scenes = engine().scenes();
    scenes.LoadSceneAsync(scenes.activeSceneName());
}

// "Main" is a different scene, so this code cannot count on a HUD there whose Awake would set the
// time scale back to 1.
void UIController::OnCLickHome() {
    sh::Time::SetTimeScale(engine(), 1);
    gameplay::SetShown(popupPause, false, *this, "popupPause");
    engine().scenes().LoadSceneAsync("Main");
}

void UIController::OnCLickWatchVideo() {}

void UIController::OnVideoComplete() {
    gameplay::SetShown(popupGameOver, false, *this, "popupGameOver");
    LevelsController::isGameOver = false;
}
