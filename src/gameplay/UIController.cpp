#include "gameplay/UIController.h"

#include "gameplay/GameplaySupport.h"
#include "gameplay/HudControls.h"
#include "gameplay/ShowHint.h"
#include "gameplay/TaskManager.h"
#include "platform/store/PrefsStore.h"
#include "progress/LevelsController.h"

#include <memory>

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

sh::Ref<UIController> UIController::instence;

namespace {
constexpr const char* kFirstTimeKey = "isFirstTime";
constexpr float kTaskPopupSeconds = 4.f;

// Marks an engine whose pause listener already opens the HUD's pause popup.
struct FocusPauseListener {};

sh::Text* LabelOfChild(sh::GameObject* row, size_t index) {
    sh::GameObject* child = row && row->childCount() > index ? row->GetChild(index) : nullptr;
    return child ? child->GetComponent<sh::Text>() : nullptr;
}
}  // namespace

void UIController::Awake() {
    // A scene loaded from a paused screen starts running.
    sh::Time::SetTimeScale(1);
    instence = this;
    // Once per engine: the listener finds whichever HUD is current when the focus goes.
    sh::Engine& engine = sh::Engine::Current();
    if (!engine.Get<FocusPauseListener>()) {
        engine.Install(std::make_shared<FocusPauseListener>());
        engine.AddPauseListener([](bool paused) {
            if (UIController* hud = instence.Get(); paused && hud) hud->PauseForLostFocus();
        });
    }
    sh::PrefsStore* store = gameplay::Store("UIController");
    if (store && store->GetInt(kFirstTimeKey, 0) == 0) {
        store->SetInt(kFirstTimeKey, 1);
        gameplay::SetShown(popupTasks, true, *this, "popupTasks");
    }
}

void UIController::Start() {
    gameplay::SetShown(popupGameStart, true, *this, "popupGameStart");
    BuildTaskList();
}

void UIController::Update() {
    gameplay::HandleHudKeys(*this);
    gameplay::HighlightOffer();
    if (PopupOpen()) sh::Engine::Current().input().RequestFreePointer();
}

bool UIController::PopupOpen() const {
    for (const auto* popup : {&popupPause, &popupTasks, &popupGameOver, &popupGameComplete,
                              &popupGameStart, &popupAskHint, &popupHint, &popuploading})
        if (const sh::GameObject* o = popup->Get(); o && o->activeInHierarchy()) return true;
    return false;
}

void UIController::PauseForLostFocus() {
    // Play already stopped (a popup, the Escape menu, game over) stays as it is.
    if (sh::Time::timeScale() <= 0) return;
    if (!isActiveAndEnabled()) return;
    OnCLickPause();
}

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
    for (int i = 0; i < int(registry->taskInfo.size()); ++i) {
        sh::GameObject* row =
            sh::Engine::Current().Instantiate(*rowTemplate, container->transform());
        // The template waits hidden in the scene so it never shows as a row of its own.
        row->SetActive(true);
        // Rows stack downwards from where the template sits.
        if (auto* place = row->GetComponent<sh::RectTransform>())
            place->anchoredPosition.y -= float(i) * place->sizeDelta.y;
        SetRowImage(row, TaskManager::StoredTaskValue(i) == 1 ? completedAct : UncompleteAct);
        if (sh::Text* definition = LabelOfChild(row, 0))
            definition->text = registry->taskInfo[size_t(i)].taskDefination;
        else
            sh::log::EngineWarning(Path() +
                                   ": the task row template has no text on its first child");
        if (sh::Text* number = LabelOfChild(row, 1))
            number->text = "任务 # " + std::to_string(i);
        else
            sh::log::EngineWarning(Path() +
                                   ": the task row template has no text on its second child");
    }
}

void UIController::SetRowImage(sh::GameObject* row, const sh::AssetRef<sh::Sprite>& sprite) {
    if (sh::Image* image = row ? row->GetComponent<sh::Image>() : nullptr)
        image->sprite = sprite;
    else
        sh::log::EngineWarning(Path() + ": a task row has no image");
}

void UIController::TaskComplete(std::string taskDone, std::string NextTask, int tasknumber) {
    if (sh::Text* next = txtNextTask.Get()) {
        next->text = NextTask;
        next->gameObject()->SetActive(!NextTask.empty());
    }
    if (sh::Text* done = txtTaskDone.Get()) done->text = taskDone;
    gameplay::SetShown(popupTaskComplete, true, *this, "popupTaskComplete");
    sh::GameObject* container = taskcontainer.Get();
    if (container && tasknumber >= 0 && size_t(tasknumber) < container->childCount())
        SetRowImage(container->GetChild(size_t(tasknumber)), completedAct);
    else
        sh::log::EngineWarning(Path() + ": no task row " + std::to_string(tasknumber) +
                               " to mark done");
    Invoke("DisablecompletePopup", kTaskPopupSeconds);
}

void UIController::GameOver(std::string message) {
    if (sh::Text* label = gameOverMessage.Get()) label->text = message;
    gameplay::SetShown(popupGameOver, true, *this, "popupGameOver");
    Invoke("timeZero", 1.f);
}

void UIController::DisablecompletePopup() {
    gameplay::SetShown(popupTaskComplete, false, *this, "popupTaskComplete");
}

void UIController::timeZero() {
    sh::Time::SetTimeScale(0);
}

void UIController::OnCLickLevelStart() {
    gameplay::SetShown(popupGameStart, false, *this, "popupGameStart");
}

void UIController::OnCLickPause() {
    gameplay::SetShown(popupPause, true, *this, "popupPause");
    sh::Time::SetTimeScale(0);
}

void UIController::OnCLickUnPause() {
    sh::Time::SetTimeScale(1);
    gameplay::SetShown(popupPause, false, *this, "popupPause");
}

void UIController::OnClickShowTaskPanel() {
    gameplay::SetShown(popupTasks, true, *this, "popupTasks");
    sh::Time::SetTimeScale(0);
}

void UIController::OnClickHideTaskPanel() {
    sh::Time::SetTimeScale(1);
    gameplay::SetShown(popupTasks, false, *this, "popupTasks");
}

void UIController::OnClickShowPopup(sh::GameObject* popup) {
    if (popup)
        popup->SetActive(true);
    else
        sh::log::EngineWarning(Path() + ": OnClickShowPopup was given no object");
}

void UIController::OnCLickReplay() {
    sh::Time::SetTimeScale(1);
    // A level played again is the same level, not the story.
    if (LevelsController* level = LevelsController::instence.Get(); level && level->playing())
        LevelsController::levelRequested = true;
    sh::SceneManager& scenes = sh::Engine::Current().scenes();
    scenes.LoadSceneAsync(scenes.activeSceneName());
}

void UIController::OnCLickHome() {
    sh::Time::SetTimeScale(1);
    gameplay::SetShown(popupPause, false, *this, "popupPause");
    sh::Engine::Current().scenes().LoadSceneAsync("Main");
}

void UIController::OnCLickWatchVideo() {}

void UIController::OnVideoComplete() {
    gameplay::SetShown(popupGameOver, false, *this, "popupGameOver");
    LevelsController::isGameOver = false;
}
