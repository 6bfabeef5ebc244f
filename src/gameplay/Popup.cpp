/*
 * Backs a popup's buttons: hiding the popup, freezing and resuming play through the engine's time
 * scale, quitting, and changing scene. The scene buttons all end in one of the two GoTo overloads,
 * which hand the load to a Loading component when the `loading` object carries one and otherwise
 * ask the scene manager directly.
 */
#include "gameplay/Popup.h"

#include "menus/Loading.h"
#include "platform/app/App.h"

SH_REFLECT(Popup, "Popup") {
    r.Field("loading", &Popup::loading);
    r.Method("buttonClose", &Popup::buttonClose);
    r.Method("buttonExitGame", &Popup::buttonExitGame);
    r.Method("buttonGamePause", &Popup::buttonGamePause);
    r.Method("ButtonGameUnPause", &Popup::ButtonGameUnPause);
    r.Method("buttonHome", &Popup::buttonHome);
    // Both overloads share one reflected name, so the signature is spelled out to select the
    // member meant.
    r.Method<void(int)>("buttonChangeScene", &Popup::buttonChangeScene);
    r.Method<void(std::string)>("buttonChangeScene", &Popup::buttonChangeScene);
    r.Method("ButtonRestart", &Popup::ButtonRestart);
}

namespace {
constexpr float kLoadingDelay = 0.8f;
constexpr int kMenuBuildIndex = 1;
}  // namespace

void Popup::buttonClose() {
    sh::Time::SetTimeScale(engine(), 1);
    gameObject()->SetActive(false);
}

void Popup::buttonExitGame() {
    sh::App::Of(engine()).Quit();
}

void Popup::buttonGamePause() {
    gameObject()->SetActive(true);
    sh::Time::SetTimeScale(engine(), 0);
}

void Popup::ButtonGameUnPause() {
    gameObject()->SetActive(false);
    sh::Time::SetTimeScale(engine(), 1);
}

void Popup::buttonHome() {
    sh::Time::SetTimeScale(engine(), 1);
    GoTo(kMenuBuildIndex);
}

void Popup::buttonChangeScene(int sceneNumber) {
    sh::Time::SetTimeScale(engine(), 1);
    GoTo(sceneNumber);
}

void Popup::buttonChangeScene(std::string SceneName) {
    sh::Time::SetTimeScale(engine(), 1);
    GoTo(SceneName);
}

void Popup::ButtonRestart() {
    sh::Time::SetTimeScale(engine(), 1);
    // Reloads by name, so this takes the string overload of GoTo.
    GoTo(engine().scenes().activeSceneName());
}

// The loading screen waits on scaled time, which is why every road sets the time scale first.
void Popup::GoTo(int buildIndex) {
    // An unset `loading` and one without a Loading component both give null here and end in the
    // direct load, which has no delay.
    if (Loading* screen = loading ? loading->GetComponent<Loading>() : nullptr)
        screen->LoadLevel(buildIndex, kLoadingDelay);
    else
        engine().scenes().LoadScene(buildIndex);
}

void Popup::GoTo(const std::string& sceneName) {
    if (Loading* screen = loading ? loading->GetComponent<Loading>() : nullptr)
        screen->LoadLevel(sceneName, kLoadingDelay);
    else
        engine().scenes().LoadScene(sceneName);
}
