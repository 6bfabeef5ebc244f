/*
 * Keeps the panel to one showing per run. The flags are static, so they outlive the scene: a panel
 * made by a later load finds isDisplayed set and hides itself in Start. Play, a released Escape
 * and an opened link each end by hiding the object.
 */
#include "menus/LoadingGame_Manager.h"

#include "platform/app/App.h"

SH_REFLECT(LoadingGame_Manager, "LoadingGame_Manager") {
    r.Method("OpenLink", &LoadingGame_Manager::OpenLink);
    r.Method("btnPlayClick", &LoadingGame_Manager::btnPlayClick);
}

bool LoadingGame_Manager::isDisplayed = false;
bool LoadingGame_Manager::isClicked = false;

void LoadingGame_Manager::ResetRun() {
    isDisplayed = false;
    isClicked = false;
}

void LoadingGame_Manager::Start() {
    if (isDisplayed) gameObject()->SetActive(false);
    isDisplayed = true;
}

void LoadingGame_Manager::Update() {
    if (engine().input().GetKeyUp(sh::KeyCode::Escape)) btnPlayClick();
}

void LoadingGame_Manager::OpenLink(std::string url) {
    isClicked = true;
    sh::App::Of(engine()).OpenURL(url);
    gameObject()->SetActive(false);
}

void LoadingGame_Manager::btnPlayClick() {
    gameObject()->SetActive(false);
}
