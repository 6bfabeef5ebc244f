// The play scene's HUD: every in-game panel and button, the task list built from the registry,
// the task-complete and game-over popups, and the HUD's own buttons.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>

class ShowHint;

class UIController : public sh::Component {
    SH_COMPONENT(UIController, sh::Component)

    sh::Ref<sh::Text> startLevelText;
    sh::Ref<sh::Text> txtNextTask;
    sh::Ref<sh::Text> txtTaskDone;
    sh::Ref<sh::Text> gameOverMessage;
    sh::Ref<sh::GameObject> popupGameOver;
    sh::Ref<sh::GameObject> popupTaskComplete;
    sh::Ref<sh::GameObject> popupPause;
    sh::Ref<sh::GameObject> popupGameStart;
    sh::Ref<sh::GameObject> popuploading;
    sh::Ref<sh::GameObject> popupGameComplete;
    sh::Ref<sh::Text> gameCompleteMessage;  // how the game went, set when it completes
    sh::Ref<sh::GameObject> popupTasks;
    sh::Ref<sh::GameObject> taskcontainer;
    sh::Ref<sh::GameObject> taskRowTemplate;
    sh::AssetRef<sh::Sprite> completedAct;
    sh::AssetRef<sh::Sprite> UncompleteAct;
    sh::Ref<sh::GameObject> taskNeedToComplete;
    sh::Ref<sh::GameObject> pickupButtun;
    sh::Ref<sh::GameObject> dropButtun;
    sh::Ref<sh::GameObject> ShuffleButton;
    sh::Ref<sh::GameObject> hintButton;
    sh::Ref<sh::GameObject> popupAskHint;
    sh::Ref<sh::GameObject> popupHint;
    sh::Ref<sh::Text> HintText;
    sh::Ref<ShowHint> showHintObject;

    static sh::Ref<UIController> instence;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    // From the registry.
    void TaskComplete(std::string taskDone, std::string NextTask, int tasknumber);
    void GameOver(std::string message);
    void DisablecompletePopup();
    void timeZero();
    // "First do X": names an open task the player has to do first. The panel goes a few
    // seconds after it was last shown, at once when that task is done, and whenever a popup
    // covers the play, so it never names a done task nor prints over a popup.
    void ShowTaskNeedToComplete(int taskNumber);
    void HideTaskNeedToComplete();

    // Button handlers.
    void OnCLickLevelStart();
    void OnCLickPause();
    void OnCLickUnPause();
    void OnClickShowTaskPanel();
    void OnClickHideTaskPanel();
    void OnClickShowPopup(sh::GameObject* popup);
    void OnCLickReplay();
    void OnCLickHome();
    void OnCLickWatchVideo();
    void OnVideoComplete();

private:
    bool PopupOpen() const;
    void BuildTaskList();
    // Marks a row open or done: its icon and its band.
    void SetRowImage(sh::GameObject* row, bool done);

    int neededTask_ = -1;
};
