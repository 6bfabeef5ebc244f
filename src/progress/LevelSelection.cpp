/*
 * Draws one cell of the level grid from the preference store and starts its level when pressed.
 * Refresh picks one of three looks: locked, open but unfinished, or finished with stars and best
 * time. It runs on every enable, so a grid shown again picks up new progress, and once more in
 * Start, where the number is written.
 */
#include "progress/LevelSelection.h"

#include "platform/locale/Language.h"
#include "progress/LevelsController.h"
#include "progress/PrefsManager.h"

#include <string>

SH_REFLECT(LevelSelection, "LevelSelection") {
    r.Field("levelNo", &LevelSelection::levelNo);
    r.Field("levelTxt", &LevelSelection::levelTxt);
    r.Field("levelLock", &LevelSelection::levelLock);
    r.Field("starPanel", &LevelSelection::starPanel);
    r.Field("star", &LevelSelection::star);
    r.Field("levelTimeText", &LevelSelection::levelTimeText);
    r.Method("loadLevel", &LevelSelection::loadLevel);
}

namespace {

void Show(const sh::Ref<sh::GameObject>& object, bool on) {
    if (sh::GameObject* o = object.Get()) o->SetActive(on);
}

void SetText(const sh::Ref<sh::Text>& label, std::string text) {
    if (sh::Text* t = label.Get()) t->text = std::move(text);
}

}  // namespace

void LevelSelection::Awake() {
    levelButton = gameObject()->GetComponent<sh::Button>();
    if (!levelButton) sh::log::EngineError(Path() + ": a level button needs a Button to press");
}

void LevelSelection::OnEnable() {
    Refresh();
}

void LevelSelection::Start() {
    // The index counts from 0 and the label from 1. Widening before the addition keeps the largest
    // int32_t from overflowing.
    SetText(levelTxt, std::to_string(int64_t(levelNo) + 1));
    Refresh();
}

void LevelSelection::Refresh() {
    sh::Button* button = levelButton.Get();
    // A locked cell leaves here with its star and time widgets untouched, so they keep whatever
    // they showed before.
    if (PrefsManager::getCurrentLevelStatus(engine(), levelNo) != PrefsManager::unLocked) {
        Show(levelLock, true);
        if (button) button->interactable = false;
        return;
    }
    Show(levelLock, false);
    if (button) button->interactable = true;

    if (PrefsManager::getLevelCompleteStatus(engine(), levelNo) == PrefsManager::completed) {
        SetText(levelTimeText, std::to_string(PrefsManager::getLevelBestTime(engine(), levelNo)) +
                                   " " SH_TEXT("秒"));
        Show(starPanel, true);
        // All stars go dark first, since the cell may be refreshed with fewer lit than before.
        // With three images, a stored 5 lights three and a negative count none.
        for (const auto& s : star) Show(s, false);
        // A stored count above the images lights them all and no more.
        const int stars = PrefsManager::getLevelsStars(engine(), levelNo);
        for (size_t j = 0; j < star.size() && int64_t(j) < stars; ++j) Show(star[j], true);
    } else {
        for (const auto& s : star) Show(s, false);
        SetText(levelTimeText, "--:--");
    }
}

// Both the level number and the request flag are set before the load, because the play scene's
// LevelsController reads them in its Awake.
void LevelSelection::loadLevel() {
    PrefsManager::setCurrentLevel(engine(), levelNo);
    LevelsController::levelRequested = true;
    engine().scenes().LoadSceneAsync("Gameplay");
}
