// The play scene's task registry: the numbered task list, the player's start point, the stored
// progress of each task and the two ways a game ends (every task done, or the player caught).
#pragma once

#include "platform/core/Core.h"
#include "platform/store/PrefsStore.h"

#include <string>
#include <vector>

// One task of the list; its position in the registry's list is its task number.
struct TaskInfo {
    SH_RECORD(TaskInfo)

    std::string taskDefination = "Enter Definition of task";
    std::string taskHint = "Don't Let Neighbour See You!";
    // Only a note for this scene; the stored key is what counts as done.
    bool isTaskComplete = false;
};

class TaskManager : public sh::Component {
    SH_COMPONENT(TaskManager, sh::Component)

    sh::Ref<sh::GameObject> player;
    std::vector<sh::Ref<sh::Transform>> playerStartPosition;
    sh::Ref<sh::GameObject> playerMainCamera;
    sh::Ref<sh::GameObject> NeighbourCamera;
    sh::Ref<sh::GameObject> enviroment;
    std::vector<TaskInfo> taskInfo;

    static sh::Ref<TaskManager> instance;

    // "Task0", "Task12": the stored key of a task number.
    static std::string TaskKey(int taskNumber);
    // The stored value of a task's key (1 done; 0 or absent open), read fresh every time.
    static int StoredTaskValue(sh::Engine& engine, int taskNumber);
    // The stored count of the times the neighbour caught the player in this story game.
    static constexpr const char* kCapturesKey = "StoryCaptures";
    // What a finished story game leaves behind: its own keys go (every task's, the HUD's
    // first-time flag, the rated flag, the capture count, a pending slot restore); what the
    // player earned or chose elsewhere stays (cash, guns, levels, settings, save slots ...).
    static void ClearStoryProgress(sh::PrefsStore& store);
    // The game-complete popup's line for a game with that many captures.
    static std::string GameCompleteMessage(int captures);

    void Awake() override;

    void TaskComplete(int taskNumber);
    // The lowest-numbered open task, or -1 when every task is done.
    int FindNextTaskIndex() const;
    void GameOver();
    void GameComplete();
    void GameOverDelay();

private:
    void PlacePlayer();
    void StopPlayerInput();
};
