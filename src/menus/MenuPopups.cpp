/*
 * Runs the menu's small dialogs. The popups with a random text and the quit screen with its random
 * game panel draw again at each OnEnable, so reopening one can change what it shows. Closing a
 * popup means deactivating its own object. The exit popup's Yes quits the application, and the
 * reset popup wipes the progress store before handing over to the Loading screen.
 */
#include "menus/MenuPopups.h"

#include "menus/Loading.h"
#include "platform/app/App.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT(popupExit, "popupExit") {
    r.Field("descritions", &popupExit::descritions);
    r.Field("showRandomDescriptions", &popupExit::showRandomDescriptions);
    r.Field("descriptionText", &popupExit::descriptionText);
    r.Method("btnYes", &popupExit::btnYes);
    r.Method("btnNo", &popupExit::btnNo);
}

SH_REFLECT(_MoreGames, "_MoreGames") {
    r.Field("descritions", &_MoreGames::descritions);
    r.Field("showRandomDescriptions", &_MoreGames::showRandomDescriptions);
    r.Field("descriptionText", &_MoreGames::descriptionText);
    r.Method("btnYes", &_MoreGames::btnYes);
    r.Method("btnNo", &_MoreGames::btnNo);
}

SH_REFLECT(QuitGame_Manager, "QuitGame_Manager") {
    r.Field("Games", &QuitGame_Manager::Games);
    r.Method("OpenLink", &QuitGame_Manager::OpenLink);
}

SH_REFLECT(ResetPopup, "ResetPopup") {
    r.Field("Loadingpopup", &ResetPopup::Loadingpopup);
    r.Method("btnCancel", &ResetPopup::btnCancel);
    r.Method("btnContinue", &ResetPopup::btnContinue);
}

SH_REFLECT(ShowLeaderBoard, "ShowLeaderBoard") {
    r.Method("Clicked", &ShowLeaderBoard::Clicked);
}

SH_REFLECT(Store, "Store") {
    r.Method("close", &Store::close);
}

// Shared by popupExit, _MoreGames and PrivacyPolicy. With `random` off or the list empty, the
// label keeps its present text.
void ShowRandomDescription(const sh::Component& owner, const std::vector<std::string>& descriptions,
                           bool random, const sh::Ref<sh::Text>& label) {
    if (!random) return;
    if (descriptions.empty()) {
        // Keeping the editor's text is better than a blank popup.
        sh::log::EngineWarning(owner.Path() +
                               ": showRandomDescriptions is set but descritions is empty");
        return;
    }
    // The index goes straight into the list, so three descriptions need k to be 0, 1 or 2; an
    // empty list has no valid index and has already returned.
    const int k = sh::Engine::Current().random().Range(0, int(descriptions.size()));
    if (sh::Text* text = label.Get()) text->text = descriptions[size_t(k)];
}

void popupExit::OnEnable() {
    ShowRandomDescription(*this, descritions, showRandomDescriptions, descriptionText);
}

void popupExit::btnYes() {
    sh::App::Current().Quit();
}

void popupExit::btnNo() {
    gameObject()->SetActive(false);
}

void _MoreGames::OnEnable() {
    ShowRandomDescription(*this, descritions, showRandomDescriptions, descriptionText);
}

void _MoreGames::btnYes() {
    gameObject()->SetActive(false);
}

void _MoreGames::btnNo() {
    gameObject()->SetActive(false);
}

void QuitGame_Manager::OnEnable() {
    // All panels go off first, so one left on by an earlier opening does not stay beside the new
    // choice.
    for (const auto& game : Games)
        if (sh::GameObject* o = game.Get()) o->SetActive(false);
    if (Games.empty()) {
        sh::log::EngineWarning(Path() + ": no games to promote on the quit screen");
        return;
    }
    const int k = sh::Engine::Current().random().Range(0, int(Games.size()));
    // If the drawn entry is not set, no panel is shown this time.
    if (sh::GameObject* o = Games[size_t(k)].Get()) o->SetActive(true);
}

void QuitGame_Manager::OpenLink(std::string url) {
    sh::App::Current().OpenURL(url);
}

void ResetPopup::btnCancel() {
    gameObject()->SetActive(false);
}

// The wipe comes before the load, so the play scene starts without the old progress. It covers the
// whole store, so the rate prompt's isRated mark and the fetched more-games lists go too. A
// missing store is logged but does not stop the load.
void ResetPopup::btnContinue() {
    // Not saved here, like the game's other wipes: the store writes itself out on pause or quit.
    if (sh::PrefsStore* store = sh::PrefsStore::Current())
        store->DeleteAll();
    else
        sh::log::EngineError(Path() + ": no progress store installed; nothing was wiped");
    // Loading counts its delay in game time, so a time scale left at 0 would keep the load from
    // starting.
    sh::Time::SetTimeScale(1);
    sh::GameObject* screen = Loadingpopup.Get();
    Loading* loader = screen ? screen->GetComponent<Loading>() : nullptr;
    // The wipe is already done at this point; only the scene change is skipped, and the popup
    // stays open.
    if (!loader) {
        sh::log::EngineError(Path() + ": 'Loadingpopup' carries no Loading screen");
        return;
    }
    loader->LoadLevel(std::string("Gameplay"), 0.8f);
}

void ShowLeaderBoard::Clicked() {}

void Store::close() {
    gameObject()->SetActive(false);
}
