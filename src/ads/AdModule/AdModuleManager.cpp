/*
 * Gates the chest panel and routes each show, hide and reward to one of two panels. Awake
 * publishes a module unless another already is, and Start reads the advert switch from the host
 * and may schedule a first show. A show request passes GatesOpen and then Show, at once or after a
 * wait; Show activates the fitting panel and records what the gates read next time, the saved flag
 * and the cool-down. FixedUpdate wears that cool-down down. Hiding acts on currentChestPanel, the
 * panel selected last.
 */
#include "ads/AdModule/AdModuleManager.h"

#include "ads/AdModule/ChestPanel.h"
#include "platform/core/Numbers.h"
#include "platform/host/HostPump.h"
#include "platform/store/PrefsStore.h"

#include <algorithm>
#include <cctype>

SH_ENUM(sh::ScreenOrientation, {{"Unknown", 0},
                                {"Portrait", 1},
                                {"PortraitUpsideDown", 2},
                                {"LandscapeLeft", 3},
                                {"LandscapeRight", 4},
                                {"AutoRotation", 5}});

SH_REFLECT(Orvane::AdModule::AdModuleManager, "AdModuleManager") {
    using M = Orvane::AdModule::AdModuleManager;
    r.Field("showChestOnGameStart", &M::showChestOnGameStart);
    r.Field("showChestOnlyOnce", &M::showChestOnlyOnce);
    r.Field("showChestHaveCD", &M::showChestHaveCD);
    r.Field("showChestCD", &M::showChestCD);
    r.Field("activeByEnableAD", &M::activeByEnableAD);
    r.Field("EnableAD", &M::EnableAD);
    r.Field("chestPanel_H", &M::chestPanel_H);
    r.Field("chestPanel_V", &M::chestPanel_V);
    r.Field("currentChestPanel", &M::currentChestPanel);
    r.Field("debugAdTag", &M::debugAdTag);
    r.Field("debugScreenOrientation", &M::debugScreenOrientation);
    r.Field("chestCDTimer", &M::chestCDTimer);

    // The name is overloaded, so each signature is spelled out: a bare &M::ShowChestPanel would
    // not tell the compiler which one to register.
    r.Method<void()>("ShowChestPanel", &M::ShowChestPanel);
    r.Method<void(float)>("ShowChestPanel", &M::ShowChestPanel);
    r.Method<void()>("HideChestPanel", &M::HideChestPanel);
    r.Method<void(const std::string&)>("HideChestPanel", &M::HideChestPanel);
    r.Method("SetEnableAD", &M::SetEnableAD);
}

namespace Orvane::AdModule {

sh::Ref<AdModuleManager> AdModuleManager::instance;

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// A plain decimal number of seconds, blanks around it allowed; nothing that never ends.
bool ParseSeconds(std::string_view text, float& seconds) {
    // isspace is undefined for negative values other than EOF, so a byte above 127 needs the cast
    // where char is signed.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // One leading plus is dropped, so " +2.5 " is read as 2.5; a lone "+" leaves nothing and fails
    // the next test.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double value = 0;
    if (!sh::ParseDecimal(text, value)) return false;
    seconds = static_cast<float>(value);
    return true;
}

}  // namespace

// ---- where the game runs ----------------------------------------------------------------

bool AdModuleManager::InSceneEditor(sh::Engine& engine) {
    const sh::RuntimePlatform platform = sh::App::Of(engine).platform;
    return platform == sh::RuntimePlatform::WindowsEditor ||
           platform == sh::RuntimePlatform::LinuxEditor;
}

// Narrower than InSceneEditor: the Linux editor uses the debug orientation too, but Start still
// asks a host there.
bool AdModuleManager::InWindowsEditor(sh::Engine& engine) {
    return sh::App::Of(engine).platform == sh::RuntimePlatform::WindowsEditor;
}

bool AdModuleManager::OnPhoneHost(sh::Engine& engine) {
    const sh::RuntimePlatform platform = sh::App::Of(engine).platform;
    if (platform == sh::RuntimePlatform::Android) return true;
    return platform == sh::RuntimePlatform::LinuxPlayer && sh::HasLiveHost(engine);
}

// ---- the published module -----------------------------------------------------------------

AdModuleManager& AdModuleManager::Instance() {
    if (AdModuleManager* live = instance.Get()) return *live;
    // Callers only read a setting or two from it; a fresh one each time, as if just made.
    static AdModuleManager bare;
    bare.ResetToInitialValues();
    return bare;
}

// Must repeat the header's initial values, such as 300 for showChestCD; a setting left out here
// would carry a caller's change into the next bare module.
void AdModuleManager::ResetToInitialValues() {
    showChestOnGameStart = false;
    showChestOnlyOnce = false;
    showChestHaveCD = false;
    showChestCD = 300.f;
    activeByEnableAD = false;
    EnableAD = false;
    chestPanel_H.Reset();
    chestPanel_V.Reset();
    currentChestPanel.Reset();
    debugAdTag = false;
    debugScreenOrientation = sh::ScreenOrientation::Unknown;
    chestCDTimer = 0.f;
}

void AdModuleManager::Awake() {
    if (instance && instance.Get() != this) {
        // Only the component goes: the scene object may carry other things.
        duplicate_ = true;
        engine().Destroy(this);
        return;
    }
    instance = this;
}

void AdModuleManager::Start() {
    // A duplicate must neither ask the host nor schedule a second show, should Start still reach
    // it after Awake asked for its removal.
    if (duplicate_) return;
    // The Windows editor has no activity to ask; the debug values stand in for it there.
    if (!InWindowsEditor(engine())) {
        sh::HostBridge* host = sh::HostBridge::Of(engine());
        sh::HostResult<bool> read = host ? host->GetBool("EnableAD")
                                         : sh::HostResult<bool>(sh::HostError{"no host bridge"});
        // A failed read leaves EnableAD as it was and is only logged, so the module carries on.
        if (read.ok()) {
            EnableAD = *read.value;
            sh::log::Info(std::string("获取 EnableAD:") + TrueFalse(EnableAD));
        } else {
            sh::log::Exception("EnableAD could not be read from the host: " + read.error);
        }
    }
    sh::log::Info(std::string("EnableAD : ") + TrueFalse(EnableAD));
    // The gates are tested when the 3 second delay ends, not here, so a switch or cool-down that
    // changes meanwhile still counts.
    if (showChestOnGameStart) Invoke("ShowChestPanel", kGameStartDelay);
}

void AdModuleManager::FixedUpdate() {
    // Physics time only: a paused game does not wear the cool-down down.
    if (chestCDTimer > 0) chestCDTimer -= sh::Time::deltaTime(engine());
}

// ---- showing and hiding -------------------------------------------------------------------

bool AdModuleManager::GatesOpen() const {
    if (activeByEnableAD && !EnableAD) return false;
    if (showChestOnlyOnce) {
        // With no store the panel counts as not yet shown, just as when the key is absent and the
        // fallback 0 comes back.
        const sh::PrefsStore* store = sh::PrefsStore::Of(engine());
        if (store && store->GetInt(kShownKey, 0) == 1) return false;
    }
    // The timer starts at 0, so a first show passes. After a show with showChestCD at 300,
    // requests are refused until FixedUpdate has taken off 300 seconds.
    if (showChestHaveCD && chestCDTimer > 0) return false;
    return true;
}

void AdModuleManager::ShowChestPanel() {
    if (GatesOpen()) Show();
}

void AdModuleManager::ShowChestPanel(float delayTime) {
    if (!GatesOpen()) return;
    // The gates were asked now; what changes during the wait does not stop the show.
    StartCoroutine(ShowAfter(delayTime));
}

sh::Routine AdModuleManager::ShowAfter(float seconds) {
    co_await sh::WaitForSeconds(seconds);
    Show();
}

void AdModuleManager::Show() {
    // Chosen afresh for each show, so a screen turned during ShowAfter's wait gets the panel that
    // fits it now.
    SelectPanelByOrientation();
    if (ChestPanel* panel = currentChestPanel.Get()) {
        panel->gameObject()->SetActive(true);
    } else {
        sh::log::EngineError("AdModuleManager: no chest panel for this orientation (" + Path() +
                             ")");
    }
    if (showChestOnlyOnce) {
        // Left for the store's own save when the game pauses or quits.
        if (sh::PrefsStore* store = sh::PrefsStore::Of(engine())) {
            store->SetInt(kShownKey, 1);
        } else {
            sh::log::EngineError(
                "AdModuleManager: no progress store installed; the chest panel's "
                "show-once flag was not kept");
        }
    }
    if (showChestHaveCD) chestCDTimer = showChestCD;
}

// Only Portrait selects chestPanel_V; every other value, Unknown included, selects chestPanel_H.
void AdModuleManager::SelectPanelByOrientation() {
    currentChestPanel =
        ScreenOrientation() == sh::ScreenOrientation::Portrait ? chestPanel_V : chestPanel_H;
}

sh::ScreenOrientation AdModuleManager::ScreenOrientation() const {
    // The bare stand-in Instance() hands out is in no engine: it sees a fresh app's screen.
    if (!gameObject() || !gameObject()->engine()) return sh::App().orientation;
    // debugScreenOrientation starts as Unknown, so the editor gets the horizontal panel until it
    // is set to Portrait.
    if (InSceneEditor(engine())) return debugScreenOrientation;
    return sh::App::Of(engine()).orientation;
}

void AdModuleManager::HideChestPanel() {
    sh::log::Exception("HideChestPanel: no number of seconds was given; hiding at once");
    HideNow();
}

void AdModuleManager::HideChestPanel(const std::string& para) {
    float seconds = 0;
    if (!ParseSeconds(para, seconds)) {
        sh::log::Exception("HideChestPanel: \"" + para +
                           "\" is not a number of seconds; hiding at once");
        HideNow();
        return;
    }
    // A wait that cannot start would leave the panel up for good, hence the immediate hide as a
    // fallback.
    if (!StartCoroutine(HideAfter(seconds))) {
        sh::log::Exception("HideChestPanel: the wait could not start on " + Path() +
                           "; hiding at once");
        HideNow();
    }
}

sh::Routine AdModuleManager::HideAfter(float seconds) {
    co_await sh::WaitForSeconds(seconds);
    HideNow();
}

void AdModuleManager::HideNow() {
    // The orientation is not asked again: after the screen turned, that would hide the other panel
    // and leave the shown one up.
    if (ChestPanel* panel = currentChestPanel.Get()) panel->gameObject()->SetActive(false);
}

void AdModuleManager::SetEnableAD(const std::string& value) {
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Nothing is trimmed and no other spelling counts: "TRUE" gives true, while "1" and " true"
    // give false.
    EnableAD = lower == "true";
}

void AdModuleManager::AddChestPanelReward(sh::Callback action, std::string rewardText) {
    // Needed before the first show, when currentChestPanel may still be unset. The reward replaces
    // the one that panel held and stays with it until the next call that selects it.
    SelectPanelByOrientation();
    ChestPanel* panel = currentChestPanel.Get();
    if (!panel) {
        sh::log::EngineError("AdModuleManager: no chest panel to take the reward (" + Path() + ")");
        return;
    }
    panel->videoRewardAction = std::move(action);
    panel->rewardString = std::move(rewardText);
}

}  // namespace Orvane::AdModule
