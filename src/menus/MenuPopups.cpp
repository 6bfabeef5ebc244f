/*
 * Runs the menu's small popups. DescribedPopup holds the shared part, the random text and the
 * closing No, and leaves Yes to its subclasses; QuitGame_Manager makes its random choice in
 * OnEnable too, so each showing draws again. ResetPopup wipes the store and then hands over to a
 * Loading screen, while the last two classes stand alone.
 */
#include "menus/MenuPopups.h"

#include "menus/Loading.h"
#include "platform/app/App.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT(DescribedPopup, "DescribedPopup") {
    r.Field("descritions", &DescribedPopup::descritions);
    r.Field("showRandomDescriptions", &DescribedPopup::showRandomDescriptions);
    r.Field("descriptionText", &DescribedPopup::descriptionText);
    r.Method("btnYes", &DescribedPopup::btnYes);
    r.Method("btnNo", &DescribedPopup::btnNo);
}

// Nothing to list here: btnYes and btnNo are registered on the base class, and since both are
// virtual a call through the base's entry reaches this class's btnYes.
SH_REFLECT(popupExit, "popupExit") {}

SH_REFLECT(_MoreGames, "_MoreGames") {}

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

void DescribedPopup::OnEnable() {
    if (!showRandomDescriptions) return;
    if (descritions.empty()) {
        // Keeping the editor's text is better than a blank popup.
        sh::log::EngineWarning(Path() + ": showRandomDescriptions is set but descritions is empty");
        return;
    }
    // The result is used as an index with no clamp, so this relies on Range leaving out its upper
    // bound: three texts give 0, 1 or 2. The empty list has to be turned away first.
    const int k = engine().random().Range(0, int(descritions.size()));
    if (sh::Text* text = descriptionText.Get()) text->text = descritions[size_t(k)];
}

void DescribedPopup::btnNo() {
    gameObject()->SetActive(false);
}

void popupExit::btnYes() {
    sh::App::Of(engine()).Quit();
}

void _MoreGames::btnYes() {
    gameObject()->SetActive(false);
}

// Every panel is hidden before one is picked, otherwise the choice of an earlier showing would
// stay visible beside the new one. An unset entry can still be drawn, and then no panel shows.
void QuitGame_Manager::OnEnable() {
    for (const auto& game : Games)
        if (sh::GameObject* o = game.Get()) o->SetActive(false);
    if (Games.empty()) {
        sh::log::EngineWarning(Path() + ": no games to promote on the quit screen");
        return;
    }
    const int k = engine().random().Range(0, int(Games.size()));
    if (sh::GameObject* o = Games[size_t(k)].Get()) o->SetActive(true);
}

void QuitGame_Manager::OpenLink(std::string url) {
    sh::App::Of(engine()).OpenURL(url);
}

void ResetPopup::btnCancel() {
    gameObject()->SetActive(false);
}

void ResetPopup::btnContinue() {
    // Not saved here, like the game's other wipes: the store writes itself out on pause or quit.
    if (sh::PrefsStore* store = sh::PrefsStore::Of(engine()))
        store->DeleteAll();
    else
        sh::log::EngineError(Path() + ": no progress store installed; nothing was wiped");
    // LoadLevel's delay counts game time, so with the scale left at 0 by a paused game the load
    // would never begin. This runs even when no store was found, and the scene is then restarted
    // with the old progress.
    sh::Time::SetTimeScale(engine(), 1);
    sh::GameObject* screen = Loadingpopup.Get();
    Loading* loader = screen ? screen->GetComponent<Loading>() : nullptr;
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
