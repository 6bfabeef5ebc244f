// The game's only way to the host activity's adverts: one operation per host method. Every call
// is fire-and-forget; a missing host or method is swallowed so the game plays on without adverts.
#pragma once

#include <string>
#include <string_view>

class AdvertisingSystem {
public:
    AdvertisingSystem() = delete;

    static void ADShowKaiPing();
    static void ADShowBanner();
    static void ADShowReward(const std::string& award);
    static void ADShowNative();
    static void ADShowNative_IntervalTime();
    static void ADShowNative_IntervalNumber();
    static void ADShowChaPing();
    static void ADShowQuit();
    static void ADShowMoreExciting();
    static void ADShowMobileType();
    static void YinSiZhengCe();
    // Ours, not the phone SDKs': the player declined the privacy consent, so adverts are to be
    // chosen without a profile of them. A host that predates it drops the call like any other.
    static void SetNonPersonalizedAds(bool nonPersonalized);

    // Writes `logLine` to the debug log (when not empty), then calls the host's void method,
    // with `text` as its one argument when given. Failures are dropped.
    static void CallHost(std::string_view logLine, std::string_view method);
    static void CallHost(std::string_view logLine, std::string_view method, std::string_view text);
};
