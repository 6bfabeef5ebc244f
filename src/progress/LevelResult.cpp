/*
 * Fills the end-of-level popup, stops game time and carries out the choice the player makes on it.
 * Show sets the time scale to 0, and each way out sets it back to 1 before loading a scene. Retry
 * and next share PlayLevelAgain; next first moves the stored current level on, which the reloaded
 * scene's controller then reads.
 */
#include "progress/LevelResult.h"

#include "platform/locale/Language.h"
#include "progress/PrefsManager.h"

#include <algorithm>

SH_REFLECT(LevelResult, "LevelResult") {
    r.Field("title", &LevelResult::title);
    r.Field("reason", &LevelResult::reason);
    r.Field("stars", &LevelResult::stars);
    r.Field("timeText", &LevelResult::timeText);
    r.Field("rewardText", &LevelResult::rewardText);
    r.Field("nextButton", &LevelResult::nextButton);
    r.Method("OnClickRetry", &LevelResult::OnClickRetry);
    r.Method("OnClickNext", &LevelResult::OnClickNext);
    r.Method("OnClickMenu", &LevelResult::OnClickMenu);
}

namespace {

void SetText(const sh::Ref<sh::Text>& label, const std::string& text) {
    if (sh::Text* t = label.Get()) t->text = text;
}

// levelRequested must be set before the reload: LevelsController::Awake takes it to choose a level
// over the story, and clears it, so each reload has to ask again.
void PlayLevelAgain(sh::Engine& engine) {
    sh::Time::SetTimeScale(engine, 1);
    LevelsController::levelRequested = true;
    sh::SceneManager& scenes = engine.scenes();
    scenes.LoadSceneAsync(scenes.activeSceneName());
}

}  // namespace

// Minutes are not split into hours and negative input counts as 0: 65 gives "1:05", 3600 gives
// "60:00", -3 gives "0:00".
std::string LevelResult::Clock(int seconds) {
    seconds = std::max(seconds, 0);
    const int s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// None, or a value outside the enum, gives an empty line.
std::string LevelResult::ReasonText(LevelEnd end) {
    switch (end) {
        case LevelEnd::Complete:
            return SH_TEXT("敌人全部倒下");
        case LevelEnd::Died:
            return SH_TEXT("你被打倒了");
        case LevelEnd::TimeUp:
            return SH_TEXT("时间到了");
        case LevelEnd::FriendliesHit:
            return SH_TEXT("误伤了太多朋友");
        case LevelEnd::HeadShotsMissing:
            return SH_TEXT("爆头次数不够");
        case LevelEnd::None:
            break;
    }
    return "";
}

void LevelResult::Show(LevelEnd end, int starsKept, int seconds, int reward, bool hasNext) {
    const bool complete = end == LevelEnd::Complete;
    gameObject()->SetActive(true);
    SetText(title, complete ? SH_TEXT("关卡完成") : SH_TEXT("关卡失败"));
    SetText(reason, ReasonText(end));
    // Clamped to the images present, so 2 kept stars light the first two of three. A failed level
    // lights none, whatever count is passed in.
    const int lit = complete ? std::clamp(starsKept, 0, int(stars.size())) : 0;
    for (size_t i = 0; i < stars.size(); ++i)
        if (sh::GameObject* star = stars[i].Get()) star->SetActive(int(i) < lit);
    SetText(timeText, SH_TEXT("用时") + std::string("  ") + Clock(seconds));
    SetText(rewardText,
            complete ? SH_TEXT("奖励") + std::string("  +") + std::to_string(reward) : "");
    if (sh::GameObject* next = nextButton.Get()) next->SetActive(complete && hasNext);
    // The enemies stop where they stand while the player reads the result.
    sh::Time::SetTimeScale(engine(), 0);
}

void LevelResult::OnClickRetry() {
    PlayLevelAgain(engine());
}

void LevelResult::OnClickNext() {
    // The stored level is still the one just played, because finishing a level does not move it;
    // the step happens here.
    const int next = PrefsManager::getCurrentLevel(engine()) + 1;
    // Completion opened it; a level that is still locked is not skipped to.
    if (PrefsManager::getCurrentLevelStatus(engine(), next) != PrefsManager::unLocked) {
        sh::log::EngineWarning(Path() + ": level " + std::to_string(next) +
                               " is locked; playing the same level again");
    } else {
        PrefsManager::setCurrentLevel(engine(), next);
    }
    PlayLevelAgain(engine());
}

void LevelResult::OnClickMenu() {
    // Show left the time scale at 0. levelRequested stays unset here, since no level is being
    // asked for.
    sh::Time::SetTimeScale(engine(), 1);
    engine().scenes().LoadSceneAsync(1);
}
