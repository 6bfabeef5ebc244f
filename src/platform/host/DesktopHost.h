// The desktop game's stand-in for the phone activity: it knows the advert contract's methods,
// records each call, paces interstitials as an advert SDK does, keeps what its adverts have on
// screen for the window to draw, and answers reward adverts after a delay counted in real seconds.
#pragma once

#include "platform/host/HostBridge.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

// The full-screen adverts the player must close: ADShowKaiPing, ADShowQuit, ADShowChaPing.
enum class FullScreenAdvert { None, Splash, Quit, Interstitial };

// What the stand-in activity has on screen, as the game's calls and the player's closes left it.
// The host keeps it and the desktop window draws it, so the window never reads the call record.
struct DesktopAdverts {
    bool banner = false;  // ADShowBanner or EnableShowBanner, until DisableShowBanner
    bool native = false;  // any ADShowNative call, until DestroyNativeAd or the player's close
    FullScreenAdvert fullScreen = FullScreenAdvert::None;  // until the player closes it
    // Full-screen adverts shown so far, so a reader tells a new one from the one it saw (its
    // close button waits from the moment it shows).
    uint64_t fullScreenShown = 0;
};

class DesktopHost final : public HostBridge {
public:
    explicit DesktopHost(DesktopHostSettings settings = {});

    HostResult<bool> CallVoid(std::string_view method) override;
    HostResult<bool> CallVoid(std::string_view method, std::string_view text) override;
    HostResult<std::string> GetStaticString(std::string_view field) override;
    HostResult<bool> GetBool(std::string_view field) override;

    // Plays the reward adverts one after another; each one that ends Posts
    // {facadeObjectName, "ReceiveRewardFromAndroid", rewardAnswer} (the answer as set when it
    // was asked for). A delay of zero answers on the next Tick, never inside CallVoid.
    void Tick(double realDeltaSeconds) override;

    // Every call the activity accepted, in order: "ADShowChaPing" for a call without text,
    // "ADShowReward:宝箱激励" (name, colon, text as given) for one with text. Refused calls
    // (unknown method, wrong arguments) are logged, not recorded.
    const std::vector<std::string>& calls() const { return calls_; }
    // Clears the record only: what is on screen stays.
    void ClearCalls() { calls_.clear(); }

    const DesktopAdverts& adverts() const { return adverts_; }
    // What the activity put on screen, in order, by the method that asked for it: every call
    // but a paced interstitial at once, an interstitial when it has loaded (one per load, none
    // within the gap after the last). The screen's stand-in draws from this.
    const std::vector<std::string>& shown() const { return shown_; }
    // The player's answer to the privacy consent, as the game passed it on: adverts are then
    // chosen without a profile of the player.
    bool nonPersonalizedAds() const { return nonPersonalized_; }

    // A reward advert is "on screen" until its answer is posted; more may wait behind it.
    bool advertPlaying() const { return !playing_.empty(); }
    // Seconds until the front advert answers; 0 when none plays.
    double AdvertSecondsLeft() const;

    // The player closed the front advert before its end: it answers `answer` on the next Tick
    // instead of the one it was asked with. False when none plays.
    bool CloseFrontAdvert(const std::string& answer);
    // The player closed the full-screen advert, or the native panel with its cross.
    void CloseFullScreen() { adverts_.fullScreen = FullScreenAdvert::None; }
    void CloseNative() { adverts_.native = false; }

    DesktopHost* FindDesktop() override { return this; }

    // Changes apply to later calls (the scenario driver flips the answer between adverts).
    DesktopHostSettings& settings() { return settings_; }
    const DesktopHostSettings& settings() const { return settings_; }

private:
    struct PlayingAdvert {
        double secondsLeft;
        std::string answer;
    };

    HostResult<bool> Call(std::string_view method, const std::string_view* text);
    void Show(std::string_view method);
    void AskForInterstitial();

    DesktopHostSettings settings_;
    std::vector<std::string> calls_;
    std::vector<std::string> shown_;
    DesktopAdverts adverts_;
    std::deque<PlayingAdvert> playing_;
    bool nonPersonalized_ = false;
    double clock_ = 0;                  // real seconds ticked so far
    double interstitialDue_ = -1;       // when the loading one shows; negative: none loads
    double lastInterstitial_ = -1e300;  // when the last one showed
};

}  // namespace sh
