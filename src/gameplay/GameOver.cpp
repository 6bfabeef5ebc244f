#include "gameplay/GameOver.h"

#include "ads/AdEmpty.h"
#include "gameplay/GameplaySupport.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "platform/kit/Kit.h"

SH_REFLECT(GameOver, "GameOver") {
    r.Field("onVideoWatched", &GameOver::onVideoWatched);
    r.Method("btnWatchVideo", &GameOver::btnWatchVideo);
    r.Method("ResumePlay", &GameOver::ResumePlay);
}

void GameOver::OnEnable() {
    sh::log::Info("游戏结束");
    if (AdEmpty* ads = AdEmpty::Instance.Get())
        ads->ADShowChaPing();
    else
        sh::log::EngineWarning(Path() + ": no advert facade; the interstitial is skipped");
}

void GameOver::btnWatchVideo() {
    AdEmpty* ads = AdEmpty::Instance.Get();
    if (!ads) {
        sh::log::EngineWarning(Path() + ": no advert facade; no video to watch");
        return;
    }
    // Listening once, however often the button is pressed.
    ads->RewardVideoEndCallback.Remove(this, &GameOver::VideoEnded);
    ads->RewardVideoEndCallback.Add(this, &GameOver::VideoEnded);
    videoAsked_ = true;
    videoPaid_ = false;
    ads->ShowRewardPanel("", sh::Callback(this, &GameOver::VideoPaid));
}

// The facade pays a reward before it tells its listeners the video has ended.
void GameOver::VideoPaid() {
    videoPaid_ = true;
}

void GameOver::VideoEnded() {
    // Other videos (a hint's, the chest's) end through the same listeners.
    if (!videoAsked_) return;
    videoAsked_ = false;
    if (!videoPaid_) {
        // The facade ends every video by setting the world running; behind a game-over popup
        // that is still up it must stand still until one of the popup's buttons is used.
        if (gameObject()->activeInHierarchy()) sh::Time::SetTimeScale(engine(), 0);
        return;
    }
    videoPaid_ = false;
    onVideoWatched.Invoke();
}

void GameOver::ResumePlay() {
    sh::Time::SetTimeScale(engine(), 1);
    TaskManager* registry = TaskManager::instance.Get();
    if (!registry) {
        sh::log::EngineError(Path() + ": no task registry to find the player and cameras by");
        return;
    }
    sh::GameObject* player = registry->player.Get();
    sh::PlayerInput* input = player ? player->GetComponent<sh::PlayerInput>() : nullptr;
    if (input)
        input->SetEnabled(true);
    else
        sh::log::EngineError(Path() + ": the registry's player has no input to switch back on");
    // The blows of the catch took hit points, and a fourth catch the player's life: the player
    // who plays on is whole again, or the next catch would find a dead player nobody chases.
    if (sh::PlayerHealth* health =
            player ? player->GetComponentInChildren<sh::PlayerHealth>(true) : nullptr)
        health->Revive();
    else
        sh::log::EngineError(Path() + ": the registry's player has no health to restore");
    gameplay::SetShown(registry->NeighbourCamera, false, *this, "NeighbourCamera");
    // A game over still waiting (play resumed inside the catch's second) would bring the popup
    // back and freeze the world again.
    registry->CancelInvoke("GameOverDelay");
    if (UIController* hud = UIController::instence.Get()) hud->CancelInvoke("timeZero");
    // Where the player was caught the neighbour still stands: play goes on from a start point.
    const auto& starts = registry->playerStartPosition;
    sh::Transform* start =
        starts.empty() ? nullptr
                       : starts[size_t(engine().random().Range(0, int(starts.size())))].Get();
    if (start && player) {
        player->transform()->SetPosition(start->position());
        player->transform()->SetRotation(start->rotation());
    } else {
        sh::log::EngineError(Path() + ": no start point to put the player back at");
    }
}
