// The play scene's HUD: every in-game panel and button, the task list built from the registry,
// the task-complete and game-over popups, and the HUD's own buttons and their keys.
//
// One rule for every popup that stops play (pause, the task list, game over, the Escape menu,
// and the pause a lost focus opens): opening it stops time (time scale 0) and frees the
// pointer, so every button on it answers a plain click; nothing but the player's own choice
// on it (Resume, Close) starts time again, so a window that gets its focus back stays paused.
// Popups that only ask or tell (the start popup, the hint) free the pointer without stopping
// time. Losing the window's focus opens the pause popup unless one of these is already up.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>

// A forward declaration is enough for the Ref below; UIController.cpp includes the full type.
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
    // Parent of the task rows; child i must be the row of task i.
    sh::Ref<sh::GameObject> taskcontainer;
    // Cloned once per task. It needs an image on itself and texts on its first two children, for
    // the definition and the number; its position and height set the layout.
    sh::Ref<sh::GameObject> taskRowTemplate;
    sh::AssetRef<sh::Sprite> completedAct;
    sh::AssetRef<sh::Sprite> UncompleteAct;
    // Its first child must carry the text that Task fills with the open prerequisite's definition.
    sh::Ref<sh::GameObject> taskNeedToComplete;
    // Must carry a pickupItem, because Task looks for that component here to make its offer.
    sh::Ref<sh::GameObject> pickupButtun;
    sh::Ref<sh::GameObject> dropButtun;
    // Shown once a second item joins the hand.
    sh::Ref<sh::GameObject> ShuffleButton;
    sh::Ref<sh::GameObject> hintButton;
    sh::Ref<sh::GameObject> popupAskHint;
    sh::Ref<sh::GameObject> popupHint;
    sh::Ref<sh::Text> HintText;
    sh::Ref<ShowHint> showHintObject;

    // Null until Awake has run, so users must check it.
    static sh::Ref<UIController> instence;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void Update() override;

    // Whether a popup that needs the pointer is up (see the rule above).
    bool PopupOpen() const;
    // The window lost its focus: pause, unless play is already stopped.
    void PauseForLostFocus();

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
    void BuildTaskList();
    // Marks a row open or done: its icon and its band.
    void SetRowImage(sh::GameObject* row, bool done);

    int neededTask_ = -1;
};
