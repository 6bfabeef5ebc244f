/*
 * Sends the game's advert requests to AdvertisingSystem, runs the two yes/no dialogs that lead to
 * a video, and pays a pending reward when the host reports the result. Awake publishes one facade
 * that outlives scene loads, and the dialog and banner methods act through Published so that they
 * share its state. On the way to a video, a caller or dialog button leaves a callback in onReward,
 * ADShowReward sends the request, and ReceiveRewardFromAndroid later pays and restarts time. The
 * callback must be in place before the request, because a result carries no link to the request it
 * answers.
 */
#include "ads/AdEmpty.h"

#include "ads/AdvertisingSystem.h"
#include "platform/core/Scene.h"
#include "platform/host/HostPump.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/Ui.h"

#include <functional>

// Bindings and host messages reach these members by the quoted names, so a C++ member can be
// renamed freely but its string cannot.
SH_REFLECT(AdEmpty, "AdEmpty") {
    r.Field("AdTag", &AdEmpty::AdTag);
    r.Field("loopDialog", &AdEmpty::loopDialog);
    r.Field("rewardDialog", &AdEmpty::rewardDialog);
    r.Field("canvas", &AdEmpty::canvas);

    r.Method("ADShowKaiPing", &AdEmpty::ADShowKaiPing);
    r.Method("ADShowBanner", &AdEmpty::ADShowBanner);
    r.Method("ADShowReward", &AdEmpty::ADShowReward);
    // Both overloads share one name; the spelled-out signature tells the compiler which member
    // pointer is meant.
    r.Method<void()>("ADShowNative", &AdEmpty::ADShowNative);
    r.Method<void(bool)>("ADShowNative", &AdEmpty::ADShowNative);
    r.Method("ADShowNative_IntervalTime", &AdEmpty::ADShowNative_IntervalTime);
    r.Method("ADShowNative_IntervalNumber", &AdEmpty::ADShowNative_IntervalNumber);
    r.Method("ADShowChaPing", &AdEmpty::ADShowChaPing);
    r.Method("ADShowQuit", &AdEmpty::ADShowQuit);
    r.Method("ADShowMoreExciting", &AdEmpty::ADShowMoreExciting);
    r.Method("ADShowMobileType", &AdEmpty::ADShowMobileType);
    r.Method("YinSiZhengCe", &AdEmpty::YinSiZhengCe);

    // The overload taking a callback is left out, so a call by name gets the version whose video
    // pays nothing.
    r.Method<void(const std::string&)>("ShowRewardPanel", &AdEmpty::ShowRewardPanel);
    r.Method("Btn_Yes", &AdEmpty::Btn_Yes);
    r.Method("Btn_No", &AdEmpty::Btn_No);
    r.Method("ShowLoopDialog", &AdEmpty::ShowLoopDialog);
    r.Method("Btn_YesLoop", &AdEmpty::Btn_YesLoop);
    r.Method("Btn_NoLoop", &AdEmpty::Btn_NoLoop);

    r.Method("SetAdTagToTrue", &AdEmpty::SetAdTagToTrue);
    r.Method("Init", &AdEmpty::Init);
    r.Method("Input", &AdEmpty::Input);

    r.Method("BannerOn", &AdEmpty::BannerOn);
    r.Method("BannerOff", &AdEmpty::BannerOff);

    r.Method("Btn_DisableShowBanner", &AdEmpty::Btn_DisableShowBanner);
    r.Method("Btn_EnableShowBanner", &AdEmpty::Btn_EnableShowBanner);
    r.Method("Btn_CloseNativeAd", &AdEmpty::Btn_CloseNativeAd);
    r.Method("ReceiveRewardFromAndroid", &AdEmpty::ReceiveRewardFromAndroid);
}

sh::Ref<AdEmpty> AdEmpty::Instance;
// VIVO also stands when there is no host bridge, or when the name lookup throws or fails, because
// DetectStore then returns without touching it.
AdEmpty::platformName AdEmpty::platform = AdEmpty::platformName::VIVO;

namespace {

// Sent with the video request and compared with the host's answer, so both sides must keep the
// same spelling.
constexpr const char* kAward = "Reward";
// Both paths are relative to the facade's own object, so the dialogs must stay under its
// CustomCanvas child.
constexpr const char* kLoopDialogPath = "CustomCanvas/Panel/LoopDialog";
constexpr const char* kRewardDialogPath = "CustomCanvas/Panel/RewardDialog";

// A missing dialog is logged and passed over, so the caller's later steps, such as asking for the
// video, still run.
void SetDialogActive(sh::GameObject* dialog, bool active, const char* path) {
    if (dialog) {
        dialog->SetActive(active);
    } else {
        sh::log::EngineError(std::string("AdEmpty: no dialog at ") + path +
                             " under the advert facade");
    }
}

// A pending reward that pays nothing: it still takes the place of whatever was pending.
sh::Callback NoReward() {
    return sh::Callback(std::function<void()>([] {}));
}

}  // namespace

// ---- creation -----------------------------------------------------------------------------

void AdEmpty::Awake() {
    sh::log::Info("awake()...");
    // The second test lets the published facade pass through here again without destroying itself.
    if (Instance && Instance.Get() != this) {
        // Every scene may carry a facade so it can be played on its own; only the first one
        // lives, and this copy leaves with its canvas and dialogs.
        sh::log::Info("销毁自身");
        // Start reads this flag, so a rejected copy does not repeat the start-up work if its Start
        // is still called.
        duplicate_ = true;
        engine().Destroy(gameObject());
        return;
    }
    sh::log::Info("赋值自身instance");
    Instance = this;
    // Without this the facade would leave with its first scene, taking the pending reward and the
    // banner state along.
    engine().DontDestroyOnLoad(gameObject());
    DetectStore();
}

// Asks the host for its store name and changes the static platform only on an exact match. A reply
// of "mi", for example, matches none of the three names and leaves the value as it was.
void AdEmpty::DetectStore() {
    sh::HostBridge* host = sh::HostBridge::Of(engine());
    if (!host) return;
    sh::HostResult<std::string> name;
    try {
        name = host->GetStaticString("platformName");
    } catch (...) {
        return;
    }
    if (!name.ok()) return;
    // Exact, case-sensitive names; anything else keeps the VIVO rules.
    if (*name.value == "MI") {
        platform = platformName::MI;
    } else if (*name.value == "VIVO") {
        platform = platformName::VIVO;
    } else if (*name.value == "OPPO") {
        platform = platformName::OPPO;
    }
}

void AdEmpty::Start() {
    if (duplicate_) return;
    // Release builds carry the debug lines; from here on they stay quiet for the whole run.
    sh::Logger::Current().SetEnabled(false);
    Init();
    // The host forgets between runs; the answer given once holds for every run after.
    if (const std::optional<bool> agreed = StoredConsent(engine()))
        SetNonPersonalizedAds(engine(), !*agreed);
}

void AdEmpty::Init() {
    AdTag = true;
}

void AdEmpty::SetAdTagToTrue() {
    AdTag = true;
}

// Falls back to the object it was called on while no facade is published, so callers get a usable
// reference without a null check.
AdEmpty& AdEmpty::Published() {
    AdEmpty* facade = Instance.Get();
    return facade ? *facade : *this;
}

// ---- adverts ------------------------------------------------------------------------------

void AdEmpty::ADShowKaiPing() {
    AdvertisingSystem::ADShowKaiPing(engine());
}

void AdEmpty::ADShowBanner() {
    AdvertisingSystem::ADShowBanner(engine());
}

// Only sends the request. Callers set onReward and, where they want a pause, the time scale
// beforehand.
void AdEmpty::ADShowReward(const std::string& award) {
    AdTag = true;
    AdvertisingSystem::ADShowReward(engine(), award);
}

void AdEmpty::ADShowNative() {
    ADShowNative(true);
}

// With apply false, an MI build shows the advert and a VIVO or OPPO build only logs. With apply
// true the store makes no difference, which is how the overload without arguments behaves.
void AdEmpty::ADShowNative(bool apply) {
    // Native adverts are only worth their space in MI builds unless the caller insists.
    if (platform == platformName::MI || apply) {
        AdvertisingSystem::ADShowNative(engine());
    } else {
        sh::log::Info("非小米平台，原生已禁用");
    }
}

void AdEmpty::ADShowNative_IntervalTime() {
    AdvertisingSystem::ADShowNative_IntervalTime(engine());
}

void AdEmpty::ADShowNative_IntervalNumber() {
    AdvertisingSystem::ADShowNative_IntervalNumber(engine());
}

void AdEmpty::ADShowChaPing() {
    if (platform == platformName::OPPO) {
        // OPPO's store takes native adverts where others take interstitials; straight to the
        // host so the MI-only native rule does not swallow it.
        AdvertisingSystem::ADShowNative(engine());
        sh::log::Info("OPPO平台插屏自动转化为原生");
    } else {
        AdvertisingSystem::ADShowChaPing(engine());
    }
}

void AdEmpty::ADShowQuit() {
    AdvertisingSystem::ADShowQuit(engine());
}

void AdEmpty::ADShowMoreExciting() {
    AdvertisingSystem::ADShowMoreExciting(engine());
}

void AdEmpty::ADShowMobileType() {
    AdvertisingSystem::ADShowMobileType(engine());
}

void AdEmpty::YinSiZhengCe() {
    AdvertisingSystem::YinSiZhengCe(engine());
}

void AdEmpty::ADShowKaiPing_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowKaiPing(engine);
}
void AdEmpty::ADShowBanner_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowBanner(engine);
}
void AdEmpty::ADShowNative_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowNative(engine);
}
void AdEmpty::ADShowNative_IntervalTime_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowNative_IntervalTime(engine);
}
void AdEmpty::ADShowNative_IntervalNumber_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowNative_IntervalNumber(engine);
}
// Skips the OPPO swap made by ADShowChaPing: on OPPO this still asks for an interstitial, where
// the member function asks for a native advert.
void AdEmpty::ADShowChaPing_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowChaPing(engine);
}
void AdEmpty::ADShowQuit_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowQuit(engine);
}
void AdEmpty::ADShowMoreExciting_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowMoreExciting(engine);
}
void AdEmpty::ADShowMobileType_Static(sh::Engine& engine) {
    AdvertisingSystem::ADShowMobileType(engine);
}
void AdEmpty::YinSiZhengCe_Static(sh::Engine& engine) {
    AdvertisingSystem::YinSiZhengCe(engine);
}

// Speaks to the host alone and leaves bannerAsked_ and bannerUp_ as they are; BannerOn and
// BannerOff keep those flags.
void AdEmpty::Btn_DisableShowBanner() {
    AdvertisingSystem::CallHost(engine(), "DisableShowBanner", "DisableShowBanner");
}

void AdEmpty::Btn_EnableShowBanner() {
    AdvertisingSystem::CallHost(engine(), "EnableShowBanner", "EnableShowBanner");
}

// Unlike the two banner calls above, the two names passed here differ, so one cannot be derived
// from the other.
void AdEmpty::Btn_CloseNativeAd() {
    AdvertisingSystem::CallHost(engine(), "CloseNativeAd", "DestroyNativeAd");
}

// ---- consent and banner --------------------------------------------------------------------

std::optional<bool> AdEmpty::StoredConsent(sh::Engine& engine) {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine);
    // A missing store reads the same as a player who has not answered. The key test comes first
    // because GetInt with a default of 0 would make "never asked" look like "declined".
    if (!store || !store->HasKey(kConsentKey)) return std::nullopt;
    // Callers test the optional for presence, then its value: a stored 0 comes back as an answer
    // of false, which Start turns into a request for non-personalized adverts.
    return store->GetInt(kConsentKey, 0) != 0;
}

void AdEmpty::RecordConsent(sh::Engine& engine, bool agreed) {
    // Must be read before SetInt below, which creates the key and would make every answer look
    // like a repeat. Without a store there is nothing to find, so each answer counts as the first.
    const bool firstAnswer = !StoredConsent(engine);
    if (sh::PrefsStore* store = sh::PrefsStore::Of(engine)) {
        store->SetInt(kConsentKey, agreed ? 1 : 0);
        // A setting: a crash straight after must not ask the player again.
        store->Save();
    } else {
        sh::log::EngineError("AdEmpty: no store to keep the privacy consent in");
    }
    // The flag is the inverse of the answer, and it goes out before the splash request so the host
    // already knows the choice when that advert is asked for.
    SetNonPersonalizedAds(engine, !agreed);
    if (firstAnswer) AdvertisingSystem::ADShowKaiPing(engine);
}

void AdEmpty::SetNonPersonalizedAds(sh::Engine& engine, bool nonPersonalized) {
    AdvertisingSystem::SetNonPersonalizedAds(engine, nonPersonalized);
}

// Calls the host only when the state changes. The sequence on, on, off, on sends ADShowBanner,
// nothing, DisableShowBanner, then EnableShowBanner.
void AdEmpty::BannerOn() {
    AdEmpty& facade = Published();
    if (!facade.bannerAsked_) {
        facade.bannerAsked_ = true;
        facade.ADShowBanner();
    } else if (!facade.bannerUp_) {
        facade.Btn_EnableShowBanner();
    }
    facade.bannerUp_ = true;
}

// Sends nothing if the banner is already down, which includes a call before the first BannerOn.
void AdEmpty::BannerOff() {
    AdEmpty& facade = Published();
    if (facade.bannerUp_) facade.Btn_DisableShowBanner();
    facade.bannerUp_ = false;
}

// ---- reward dialog ------------------------------------------------------------------------

void AdEmpty::ShowRewardPanel(const std::string& dialog, sh::Callback action) {
    AdEmpty& facade = Published();
    if (dialog.empty()) {
        // Stored before the request, so a result that arrives during the call finds this reward
        // and not an earlier one.
        facade.onReward = std::move(action);
        facade.ADShowReward(kAward);
        return;
    }
    if (sh::Text* text = facade.DialogText()) text->text = dialog;
    SetDialogActive(facade.RewardDialog(), true, kRewardDialogPath);
    // No video is requested yet: the reward waits here until Btn_Yes asks for one, and it replaces
    // any reward still pending.
    facade.onReward = std::move(action);
}

void AdEmpty::ShowRewardPanel(const std::string& dialog) {
    AdEmpty& facade = Published();
    // Drops a reward left over from an earlier dialog, so the video requested below cannot pay it.
    facade.onReward = NoReward();
    if (sh::Text* text = facade.DialogText()) text->text = dialog;
    SetDialogActive(facade.RewardDialog(), true, kRewardDialogPath);
    facade.ADShowReward(kAward);
}

// Time stops before the request goes out. Were the order reversed, a result arriving during the
// call would set the scale to 1 first and the game would then stay frozen at 0.
void AdEmpty::Btn_Yes() {
    AdEmpty& facade = Published();
    // Paused until the host's result, which always restores the time scale.
    sh::Time::SetTimeScale(engine(), 0);
    SetDialogActive(facade.RewardDialog(), false, kRewardDialogPath);
    facade.ADShowReward(kAward);
}

// Goes through the store-aware ADShowChaPing, so declining on OPPO brings a native advert. Time
// keeps running, as no video result will follow to restart it.
void AdEmpty::Btn_No() {
    AdEmpty& facade = Published();
    SetDialogActive(facade.RewardDialog(), false, kRewardDialogPath);
    // The pending reward stays: a later successful video still pays it.
    facade.ADShowChaPing();
}

// ---- loop dialog --------------------------------------------------------------------------

void AdEmpty::ShowLoopDialog() {
    // The splash scene is no place for it.
    if (engine().scenes().activeSceneBuildIndex() == 0) return;
    AdEmpty& facade = Published();
    // Passing true lifts the MI-only rule, so the native advert is requested in any store build.
    facade.ADShowNative(true);
    SetDialogActive(facade.LoopDialog(), true, kLoopDialogPath);
}

void AdEmpty::Btn_YesLoop() {
    AdEmpty& facade = Published();
    sh::Time::SetTimeScale(engine(), 0);
    SetDialogActive(facade.LoopDialog(), false, kLoopDialogPath);
    // Replaces whatever was pending. If the player said no to a reward dialog and then yes here,
    // the earlier reward is gone and this video pays nothing.
    facade.onReward = NoReward();
    facade.ADShowReward(kAward);
}

// Leaves onReward alone, so a reward already waiting can still be paid by a later video.
void AdEmpty::Btn_NoLoop() {
    AdEmpty& facade = Published();
    SetDialogActive(facade.LoopDialog(), false, kLoopDialogPath);
    facade.ADShowChaPing();
}

// ---- accessors ----------------------------------------------------------------------------

sh::GameObject* AdEmpty::FindDialog(sh::Ref<sh::GameObject>& cache, const char* path,
                                    void (AdEmpty::*onNo)(), void (AdEmpty::*onYes)()) {
    // Returning here skips the wiring below, so repeated calls do not add a second listener to the
    // buttons; a doubled one would send two video requests per click.
    if (sh::GameObject* cached = cache.Get()) return cached;
    sh::GameObject* root = Published().gameObject();
    sh::GameObject* dialog = root ? root->Find(path) : nullptr;
    // A failed search stores null, so the next call looks again.
    cache = dialog;
    if (!dialog) return nullptr;
    // Each button is wired on its own: if one is missing, that is logged, the other still works
    // and the dialog is still returned.
    const auto wire = [dialog](const char* child, void (AdEmpty::*handler)()) {
        sh::GameObject* o = dialog->Find(child);
        sh::Button* button = o ? o->GetComponent<sh::Button>() : nullptr;
        if (!button) {
            sh::log::EngineError("AdEmpty: " + dialog->Path() + " has no button " + child);
            return;
        }
        // Reaches the facade published at click time, not the one that wired the button.
        button->onClick.AddListener(std::function<void()>([handler] {
            // Captures only the member pointer, not an object, and a click while no facade is
            // published does nothing.
            if (AdEmpty* facade = AdEmpty::Instance.Get()) (facade->*handler)();
        }));
    };
    wire("Button_No", onNo);
    wire("Button_Yes", onYes);
    return dialog;
}

sh::GameObject* AdEmpty::LoopDialog() {
    return FindDialog(loopDialog, kLoopDialogPath, &AdEmpty::Btn_NoLoop, &AdEmpty::Btn_YesLoop);
}

sh::GameObject* AdEmpty::RewardDialog() {
    return FindDialog(rewardDialog, kRewardDialogPath, &AdEmpty::Btn_No, &AdEmpty::Btn_Yes);
}

// Looks the label up through RewardDialog, so a first call also wires the dialog's buttons. Any
// missing step gives null, and callers then open the dialog with its text unchanged.
sh::Text* AdEmpty::DialogText() {
    sh::GameObject* dialog = RewardDialog();
    sh::GameObject* label = dialog ? dialog->Find("Text_Dialog") : nullptr;
    return label ? label->GetComponent<sh::Text>() : nullptr;
}

// Tries the cached object, then the facade's own child, then a lookup by tag. The outcome is
// cached, but a null one leads to a new search next time.
sh::GameObject* AdEmpty::m_Canvas() {
    if (sh::GameObject* cached = canvas.Get()) return cached;
    sh::GameObject* root = Published().gameObject();
    sh::GameObject* found = root ? root->Find("CustomCanvas") : nullptr;
    if (!found) found = engine().FindActiveWithTag("CustomCanvas");
    canvas = found;
    return found;
}

// ---- loading panel ------------------------------------------------------------------------

void AdEmpty::Input(sh::GameObject* LoadingPanle) {
    if (!LoadingPanle) {
        sh::log::EngineWarning("AdEmpty: Input was given no loading panel (" + Path() + ")");
        return;
    }
    StartCoroutine(ShowLoadingPanel(LoadingPanle));
}

// Takes a Ref by value because the coroutine outlives the call and the panel may be destroyed
// during the wait, for instance by a scene load. Each use therefore asks for the object again.
sh::Routine AdEmpty::ShowLoadingPanel(sh::Ref<sh::GameObject> panel) {
    if (sh::GameObject* p = panel.Get()) p->SetActive(true);
    // Real time: the panel covers loads that happen while the game is paused for a video.
    co_await sh::WaitForSecondsRealtime(2);
    if (sh::GameObject* p = panel.Get()) p->SetActive(false);
}

// ---- the host's result --------------------------------------------------------------------

void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
    const bool failed = rewardIndex.find("fail") != std::string::npos;
    // Only the exact text pays: "reward" or "Reward fail" leaves onReward in place for a later
    // result.
    if (!failed && rewardIndex == kAward) {
        // The reward is read from the published facade, whichever facade received the message;
        // with none published or nothing pending, the steps after this still run.
        if (AdEmpty* facade = Instance.Get(); facade && facade->onReward) {
            // A copy runs, so a reward that asks for another video cannot pull its own
            // callable out from under itself.
            const sh::Callback reward = facade->onReward;
            reward();
            facade->onReward = nullptr;
        }
    }
    // Every result ends the pause the dialogs started before asking for the video.
    sh::Time::SetTimeScale(engine(), 1);
    // Runs after the reward and after time has restarted, so a handler can rely on both. This is
    // the receiving object's own callback, not the published facade's.
    RewardVideoEndCallback.Invoke();
}
