/*
 * Plays the part of the phone activity on a desktop: calls arrive by method name, are logged and
 * recorded, and change a simulated advert state. Reward adverts wait in a queue and answer with a
 * posted message, while an interstitial is shown after a load time and sends no reply here. Time
 * moves only through Tick, so a call never answers or shows an interstitial by itself.
 * CloseFrontAdvert ends the playing reward advert early, and its answer still goes out through
 * Tick.
 */
#include "platform/host/DesktopHost.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sh {

namespace {

// The phone activity's void methods without arguments; ADShowReward alone takes text.
constexpr std::array<std::string_view, 13> kPlainMethods = {
    "ADShowKaiPing",
    "ADShowBanner",
    "ADShowNative",
    "ADShowNative_IntervalTime",
    "ADShowNative_IntervalNumber",
    "ADShowChaPing",
    "ADShowQuit",
    "MoreExciting",
    "ADShowMobileType",
    "YinSiZhengCe",
    "DisableShowBanner",
    "EnableShowBanner",
    "DestroyNativeAd",
};
constexpr std::string_view kRewardMethod = "ADShowReward";
// Ours, not the phone SDKs': "true" when the player declined the privacy consent.
constexpr std::string_view kNonPersonalizedMethod = "SetNonPersonalizedAds";
constexpr std::string_view kInterstitialMethod = "ADShowChaPing";
constexpr std::string_view kRewardReply = "ReceiveRewardFromAndroid";

bool IsPlainMethod(std::string_view method) {
    return std::find(kPlainMethods.begin(), kPlainMethods.end(), method) != kPlainMethods.end();
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostSettings settings) : settings_(std::move(settings)) {}

HostResult<bool> DesktopHost::CallVoid(std::string_view method) {
    return Call(method, nullptr);
}

HostResult<bool> DesktopHost::CallVoid(std::string_view method, std::string_view text) {
    return Call(method, &text);
}

// A null text stands for the overload without arguments, and the two are told apart as signatures:
// "ADShowReward" without text fails just as an unknown name does.
HostResult<bool> DesktopHost::Call(std::string_view method, const std::string_view* text) {
    const bool known =
        text ? method == kRewardMethod || method == kNonPersonalizedMethod : IsPlainMethod(method);
    if (!known) {
        // Worded like the JVM bridge's failure, so logs read the same on both.
        std::string error = "no method " + std::string(method) +
                            (text ? "(Ljava/lang/String;)V" : "()V") + " on the desktop activity";
        log::EngineWarning("host: " + error);
        return HostError{std::move(error)};
    }
    if (text && method == kNonPersonalizedMethod) {
        log::EngineInfo("host: " + std::string(method) + "(" + std::string(*text) + ")");
        calls_.push_back(std::string(method) + ":" + std::string(*text));
        // Only the exact text "true" turns this on; anything else, "True" included, turns it off.
        nonPersonalized_ = *text == "true";
    } else if (text) {
        log::EngineInfo("host: " + std::string(method) + "(" + std::string(*text) + ")");
        calls_.push_back(std::string(method) + ":" + std::string(*text));
        shown_.push_back(std::string(method));
        // A negative or non-finite delay becomes 0, so the answer comes with the next Tick unless
        // other adverts are ahead of it.
        const double delay = std::isfinite(settings_.rewardDelaySeconds)
                                 ? std::max(0.0, settings_.rewardDelaySeconds)
                                 : 0.0;
        playing_.push_back(PlayingAdvert{delay, settings_.rewardAnswer});
    } else {
        log::EngineInfo("host: " + std::string(method));
        calls_.emplace_back(method);
        if (method == kInterstitialMethod)
            AskForInterstitial();
        else
            Show(method);
    }
    return true;
}

// Updates what counts as visible. Names matched by no branch are still added to shown_. The rfind
// at position 0 is a prefix test, so "ADShowNative_IntervalTime" counts as a native advert.
void DesktopHost::Show(std::string_view method) {
    shown_.emplace_back(method);
    if (method == "ADShowBanner" || method == "EnableShowBanner")
        adverts_.banner = true;
    else if (method == "DisableShowBanner")
        adverts_.banner = false;
    else if (method.rfind("ADShowNative", 0) == 0)
        adverts_.native = true;
    else if (method == "DestroyNativeAd")
        adverts_.native = false;
    else if (method == "ADShowChaPing" || method == "ADShowKaiPing" || method == "ADShowQuit") {
        adverts_.fullScreen = method == "ADShowKaiPing" ? FullScreenAdvert::Splash
                              : method == "ADShowQuit"  ? FullScreenAdvert::Quit
                                                        : FullScreenAdvert::Interstitial;
        ++adverts_.fullScreenShown;
    }
}

void DesktopHost::AskForInterstitial() {
    // A capture asks at its first blow and again with its popup; a player should see one advert
    // for it, and only once what happened is on screen.
    if (interstitialDue_ >= 0) {
        log::EngineInfo("host: an interstitial is already loading; this request joins it");
        return;
    }
    // With a gap of 60 and the last one shown at 100, a request at 130 is skipped and one at 160
    // goes ahead.
    const double since = clock_ - lastInterstitial_;
    if (since < settings_.interstitialGapSeconds) {
        log::EngineInfo("host: interstitial skipped, the last one showed " +
                        std::to_string(int(since)) + " s ago");
        return;
    }
    const double load = std::isfinite(settings_.interstitialLoadSeconds)
                            ? std::max(0.0, settings_.interstitialLoadSeconds)
                            : 0.0;
    // A point on clock_, not a duration. Even with a load time of 0 the advert waits for the next
    // Tick.
    interstitialDue_ = clock_ + load;
}

// An unset platformName gives the same error as an unknown field.
HostResult<std::string> DesktopHost::GetStaticString(std::string_view field) {
    if (field == "platformName" && settings_.platformName) return *settings_.platformName;
    return HostError{"no static field " + std::string(field) + " on the desktop activity"};
}

HostResult<bool> DesktopHost::GetBool(std::string_view field) {
    if (field == "EnableAD") return settings_.enableAd;
    return HostError{"no boolean field " + std::string(field) + " on the desktop activity"};
}

void DesktopHost::Tick(double realDeltaSeconds) {
    // A rewound or broken clock must not answer early.
    double left = std::isfinite(realDeltaSeconds) ? std::max(0.0, realDeltaSeconds) : 0.0;
    clock_ += left;
    if (interstitialDue_ >= 0 && clock_ >= interstitialDue_) {
        interstitialDue_ = -1;
        // The gap is counted from the showing, not from the request.
        lastInterstitial_ = clock_;
        Show(kInterstitialMethod);
        log::EngineInfo("host: interstitial shown");
    }
    // A phone shows one advert at a time: the next one starts playing when the front one ends,
    // and a long frame carries its remaining time over to it.
    while (!playing_.empty()) {
        PlayingAdvert& front = playing_.front();
        // With 5 and 3 seconds queued, a Tick of 6 ends the first and leaves 2 on the second. An
        // advert with exactly the elapsed time left ends now.
        if (front.secondsLeft > left) {
            front.secondsLeft -= left;
            return;
        }
        left -= front.secondsLeft;
        // Posted before the pop, because front refers into the queue.
        Post(HostMessage{settings_.facadeObjectName, std::string(kRewardReply),
                         std::move(front.answer)});
        playing_.pop_front();
    }
}

double DesktopHost::AdvertSecondsLeft() const {
    return playing_.empty() ? 0.0 : std::max(0.0, playing_.front().secondsLeft);
}

}  // namespace sh

namespace sh {

// Ends the front advert with the given answer, or returns false if none is playing. The reply goes
// out at the next Tick, even one of 0 seconds, and the adverts behind it keep their full time.
bool DesktopHost::CloseFrontAdvert(const std::string& answer) {
    if (playing_.empty()) return false;
    playing_.front().secondsLeft = 0;
    playing_.front().answer = answer;
    return true;
}

}  // namespace sh
