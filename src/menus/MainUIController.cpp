/*
 * Answers the main menu's buttons. A press switches a referenced object on or off, hands an
 * address taken from the build settings to the app service, quits, or asks the Loading screen for
 * the "Gameplay" scene. The quit and reset dialogs go through Show, which logs a reference that is
 * not set.
 */
#include "menus/MainUIController.h"

#include "menus/Loading.h"
#include "platform/app/App.h"

SH_REFLECT(MainUIController, "MainUIController") {
    r.Field("loading", &MainUIController::loading);
    r.Field("quitDialog", &MainUIController::quitDialog);
    r.Field("popupResetGame", &MainUIController::popupResetGame);
    r.Method("OnClickPlay", &MainUIController::OnClickPlay);
    r.Method("OnClickExit", &MainUIController::OnClickExit);
    r.Method("OnClickYes", &MainUIController::OnClickYes);
    r.Method("OnClickNo", &MainUIController::OnClickNo);
    r.Method("objectDeactive", &MainUIController::objectDeactive);
    r.Method("objectActive", &MainUIController::objectActive);
    r.Method("OnRateUs", &MainUIController::OnRateUs);
    r.Method("OnMoreGames", &MainUIController::OnMoreGames);
    r.Method("OnClickPrivacyPolicy", &MainUIController::OnClickPrivacyPolicy);
    r.Method("OnClickNewGame", &MainUIController::OnClickNewGame);
}

namespace {

// Game seconds between showing the loading screen and starting the load. They pass as real seconds
// at the time scale of 1 that Awake sets.
constexpr float kLoadDelay = 0.8f;

// An empty reference ends as a log line instead of a null call; `owner` and `field` are there just
// to tell which object and which field to mend in the scene.
void Show(const sh::Ref<sh::GameObject>& object, bool on, const sh::Component& owner,
          const char* field) {
    if (sh::GameObject* o = object.Get())
        o->SetActive(on);
    else
        sh::log::EngineError(owner.Path() + ": " + field + " is not set");
}

}  // namespace

// The path begins with a slash, so storeWebAddress has to come without one at its end. The
// identifier is appended as it stands, with no escaping.
std::string MainUIController::StorePageAddress(sh::Engine& engine) {
    const sh::BuildSettings& settings = sh::App::Of(engine).settings();
    return settings.storeWebAddress + "/store/apps/details?id=" + settings.applicationIdentifier;
}

std::string MainUIController::DeveloperPageAddress(sh::Engine& engine) {
    const sh::BuildSettings& settings = sh::App::Of(engine).settings();
    return settings.storeWebAddress + "/store/apps/developer?id=" + settings.developerPageId;
}

void MainUIController::Awake() {
    // The loading screen waits on game time: a menu left paused would never load anything.
    sh::Time::SetTimeScale(engine(), 1);
}

void MainUIController::OnClickPlay() {
    sh::GameObject* screen = loading.Get();
    // One check covers both an unset reference and an object that has no Loading component, so the
    // error message fits either case.
    Loading* loader = screen ? screen->GetComponent<Loading>() : nullptr;
    if (!loader) {
        sh::log::EngineError(Path() + ": 'loading' carries no Loading screen; play did nothing");
        return;
    }
    loader->LoadLevel(std::string("Gameplay"), kLoadDelay);
}

void MainUIController::OnClickExit() {
    Show(quitDialog, true, *this, "quitDialog");
}

void MainUIController::OnClickYes() {
    sh::App::Of(engine()).Quit();
}

void MainUIController::OnClickNo() {
    Show(quitDialog, false, *this, "quitDialog");
}

// The object comes from the button's binding. A null one is passed over without a log line, unlike
// in Show.
void MainUIController::objectDeactive(sh::GameObject* dialog) {
    if (dialog) dialog->SetActive(false);
}

void MainUIController::objectActive(sh::GameObject* screen) {
    if (screen) screen->SetActive(true);
}

void MainUIController::OnRateUs() {
    sh::App::Of(engine()).OpenURL(StorePageAddress(engine()));
}

void MainUIController::OnMoreGames() {
    sh::App::Of(engine()).OpenURL(DeveloperPageAddress(engine()));
}

void MainUIController::OnClickPrivacyPolicy() {
    sh::App::Of(engine()).OpenURL(sh::App::Of(engine()).settings().privacyPolicyAddress);
}

void MainUIController::OnClickNewGame() {
    Show(popupResetGame, true, *this, "popupResetGame");
}
