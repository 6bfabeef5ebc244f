/*
 * Counts calls to CheckRateUS and shows a panel once enough have come, until a stored flag marks
 * the game as rated. Awake keeps the first copy alive across scene loads, so the count survives
 * them, and destroys later copies. The button handlers all end by hiding the panel; the two that
 * lead to rating set the flag first.
 */
#include "menus/RateUS_Popup.h"

#include "platform/app/App.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT(RateUS_Popup, "RateUS_Popup") {
    r.Field("displayPopupAfter", &RateUS_Popup::displayPopupAfter);
    r.Field("popUp", &RateUS_Popup::popUp);
    r.Field("rateUScount", &RateUS_Popup::rateUScount);
    r.Field("allowedStars", &RateUS_Popup::allowedStars);
    r.Method("CheckRateUS", &RateUS_Popup::CheckRateUS);
    r.Method("SetGameAsRated", &RateUS_Popup::SetGameAsRated);
    r.Method("btnRateClick", &RateUS_Popup::btnRateClick);
    r.Method("RateUs", &RateUS_Popup::RateUs);
    r.Method("btnNoClick", &RateUS_Popup::btnNoClick);
}

sh::Ref<RateUS_Popup> RateUS_Popup::instance;

namespace {
// Logs which action was skipped when there is no store, so callers need only test for null.
sh::PrefsStore* StoreFor(sh::Engine& engine, const char* action) {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine);
    if (store == nullptr)
        sh::log::EngineError(std::string("RateUS_Popup: no progress store installed; ") + action +
                             " did nothing");
    return store;
}
}  // namespace

std::string RateUS_Popup::StorePageAddress(sh::Engine& engine) {
    const sh::BuildSettings& settings = sh::App::Of(engine).settings();
    return settings.storeWebAddress + "/store/apps/details?id=" + settings.applicationIdentifier;
}

void RateUS_Popup::Awake() {
    if (!instance) {
        instance = this;
        // The check against this below keeps the holder from destroying itself.
        engine().DontDestroyOnLoad(gameObject());
    } else if (instance.Get() != this) {
        engine().Destroy(gameObject());
    }
}

void RateUS_Popup::CheckRateUS() {
    sh::PrefsStore* store = StoreFor(engine(), "reading isRated");
    // With no store the game counts as unrated, so the prompt is still offered.
    const int rated = store != nullptr ? store->GetInt(isRated, 0) : 0;
    if (rated != 0) return;
    rateUScount += 1;
    // With displayPopupAfter at 3, two calls only count; the third resets the count and shows the
    // panel.
    if (rateUScount >= displayPopupAfter) {
        rateUScount = 0;
        ShowPopUp(true);
    }
}

void RateUS_Popup::SetGameAsRated() {
    // Written to memory only: the store saves itself when the game pauses or quits.
    if (sh::PrefsStore* store = StoreFor(engine(), "writing isRated")) store->SetInt(isRated, 1);
}

void RateUS_Popup::btnRateClick() {
    sh::App::Of(engine()).OpenURL(StorePageAddress(engine()));
    SetGameAsRated();
    ShowPopUp(false);
}

void RateUS_Popup::RateUs(int stars) {
    // With allowedStars at 5, four stars skip the store page but still reach SetGameAsRated.
    if (stars >= allowedStars) sh::App::Of(engine()).OpenURL(StorePageAddress(engine()));
    SetGameAsRated();
    ShowPopUp(false);
}

void RateUS_Popup::btnNoClick() {
    ShowPopUp(false);
}

void RateUS_Popup::ShowPopUp(bool show) {
    if (sh::GameObject* panel = popUp.Get()) panel->SetActive(show);
}
