/*
 * Turns the menu's button clicks into panels being shown. Five handlers go through Open with a
 * reference held by this component; the rate prompt and the privacy panels are instead found
 * through objects their own classes publish. A target that is not set leaves the menu as it was.
 */
#include "menus/MainMenuButton.h"

#include "menus/ExtraInfoModule.h"
#include "menus/RateUS_Popup.h"

SH_REFLECT(MainMenuButton, "MainMenuButton") {
    r.Field("popupMoreGame", &MainMenuButton::popupMoreGame);
    r.Field("popupPrivcyPolicy", &MainMenuButton::popupPrivcyPolicy);
    r.Field("popupFacebook", &MainMenuButton::popupFacebook);
    r.Field("popupFreeCash", &MainMenuButton::popupFreeCash);
    r.Field("popupExit", &MainMenuButton::popupExit);
    r.Method("OnClickExit", &MainMenuButton::OnClickExit);
    r.Method("OnClickRateus", &MainMenuButton::OnClickRateus);
    r.Method("OnClickMoreGames", &MainMenuButton::OnClickMoreGames);
    r.Method("OnClickPrivcyPolicy", &MainMenuButton::OnClickPrivcyPolicy);
    r.Method("OnclickFacebook", &MainMenuButton::OnclickFacebook);
    r.Method("OnClickbtnFreeCash", &MainMenuButton::OnClickbtnFreeCash);
    r.Method("OnClickPrivacyInfo", &MainMenuButton::OnClickPrivacyInfo);
}

// `field` serves only the error text, so it must repeat the member's name for the log to point at
// the right reference.
void MainMenuButton::Open(const sh::Ref<sh::GameObject>& popup, const char* field) {
    if (sh::GameObject* o = popup.Get())
        o->SetActive(true);
    else
        sh::log::EngineError(Path() + ": " + field + " is not set");
}

void MainMenuButton::OnClickExit() {
    Open(popupExit, "popupExit");
}

// Turns the prompt's panel on directly, so neither the count of game ends nor a rating already
// recorded holds it back. Without a prompt or a panel nothing happens and nothing is logged.
void MainMenuButton::OnClickRateus() {
    if (RateUS_Popup* prompt = RateUS_Popup::instance.Get())
        if (sh::GameObject* panel = prompt->popUp.Get()) panel->SetActive(true);
}

void MainMenuButton::OnClickMoreGames() {
    Open(popupMoreGame, "popupMoreGame");
}

void MainMenuButton::OnClickPrivcyPolicy() {
    Open(popupPrivcyPolicy, "popupPrivcyPolicy");
}

void MainMenuButton::OnclickFacebook() {
    Open(popupFacebook, "popupFacebook");
}

void MainMenuButton::OnClickbtnFreeCash() {
    Open(popupFreeCash, "popupFreeCash");
}

void MainMenuButton::OnClickPrivacyInfo() {
    if (ExtraInfoModule* module = ExtraInfoModule::Instance())
        module->ShowExtraInfoPanel();
    else
        sh::log::EngineError(Path() + ": no privacy information panels in this run");
}
