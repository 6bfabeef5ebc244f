/*
 * Loads a scene in a coroutine while Update draws its progress; the two share async and isLoading.
 */
#include "menus/LoadScene.h"

SH_REFLECT(LoadScene, "LoadScene") {
    r.Field("isLoading", &LoadScene::isLoading);
    r.Field("levelName", &LoadScene::levelName);
    r.Field("lineBar", &LoadScene::lineBar);
    r.Method("_Start", &LoadScene::_Start);
}

float LineBarWidth(float progress) {
    // Not clamped: 0.5 gives 361.
    return progress * kLineBarFullWidth;
}

sh::Routine LoadScene::_Start() {
    async = engine().scenes().LoadSceneAsync(levelName);
    if (!async) {
        // The scene manager has said which name it does not know; nothing will load.
        isLoading = false;
        co_return;
    }
    while (!async->isDone()) co_await sh::NextFrame();
    isLoading = false;
    co_await sh::Wait(async);
}

void LoadScene::Update() {
    // isLoading may be set before _Start has created async, hence both checks.
    if (!isLoading || !async) return;
    sh::Image* bar = lineBar.Get();
    if (!bar) return;
    if (auto* rect = bar->GetComponent<sh::RectTransform>())
        rect->sizeDelta.x = LineBarWidth(async->progress());
}
