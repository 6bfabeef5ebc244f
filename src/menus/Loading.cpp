#include "menus/Loading.h"

#include <cstdio>

SH_REFLECT(Loading, "Loading") {
    r.Field("loadingBar", &Loading::loadingBar);
    r.Field("LoadingCounter", &Loading::LoadingCounter);
    r.Method("OnClickLoad", &Loading::OnClickLoad);
}

namespace {
constexpr float kButtonLoadDelay = 0.8f;
constexpr size_t kPercentChars = 4;
}  // namespace

std::string LoadingCounterText(float progress) {
    // The percent is written as a 32-bit float's default text (up to 7 significant digits, no
    // trailing zeros) and cut to four characters, so "76.47059" shows as "76.4".
    const float pct = progress * 100.0f;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(pct));
    std::string text(buffer);
    if (text.size() > kPercentChars) text.resize(kPercentChars);
    return text + " %";
}

void Loading::LoadLevel(std::string level, float delay) {
    gameObject()->SetActive(true);
    StartCoroutine(loadLevel(std::move(level), delay));
}

void Loading::LoadLevel(int level, float delay) {
    gameObject()->SetActive(true);
    StartCoroutine(loadLevel(level, delay));
}

void Loading::OnClickLoad(std::string scene) {
    LoadLevel(std::move(scene), kButtonLoadDelay);
}

void Loading::OnEnable() {
    if (sh::Image* bar = loadingBar.Get()) bar->SetFillAmount(0);
    if (sh::Text* counter = LoadingCounter.Get()) counter->text = LoadingCounterText(0);
}

void Loading::Update() {
    if (!a) return;
    const float progress = a->progress();
    if (sh::Image* bar = loadingBar.Get()) bar->SetFillAmount(progress);
    if (sh::Text* counter = LoadingCounter.Get()) counter->text = LoadingCounterText(progress);
    if (a->isDone()) sh::Engine::Current().Destroy(gameObject());
}

sh::Routine Loading::loadLevel(std::string level, float delay) {
    co_await sh::WaitForSeconds(delay);
    a = sh::Engine::Current().scenes().LoadSceneAsync(level);
}

sh::Routine Loading::loadLevel(int level, float delay) {
    co_await sh::WaitForSeconds(delay);
    a = sh::Engine::Current().scenes().LoadSceneAsync(level);
}
