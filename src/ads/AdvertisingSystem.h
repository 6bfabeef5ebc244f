// The game's only way to the host activity's adverts: one operation per host method. Every call
// is fire-and-forget; a missing host or method is swallowed so the game plays on without adverts.
#pragma once

#include <string>
#include <string_view>

namespace sh {
class Engine;
}

class AdvertisingSystem {
public:
    AdvertisingSystem() = delete;

    static void ADShowKaiPing(sh::Engine& engine);
    static void ADShowBanner(sh::Engine& engine);
    static void ADShowReward(sh::Engine& engine, const std::string& award);
    static void ADShowNative(sh::Engine& engine);
    static void ADShowNative_IntervalTime(sh::Engine& engine);
    static void ADShowNative_IntervalNumber(sh::Engine& engine);
    static void ADShowChaPing(sh::Engine& engine);
    static void ADShowQuit(sh::Engine& engine);
    static void ADShowMoreExciting(sh::Engine& engine);
    static void ADShowMobileType(sh::Engine& engine);
    static void YinSiZhengCe(sh::Engine& engine);
    // Ours, not the phone SDKs': the player declined the privacy consent, so adverts are to be
    // chosen without a profile of them. A host that predates it drops the call like any other.
    static void SetNonPersonalizedAds(sh::Engine& engine, bool nonPersonalized);

    // Writes `logLine` to the debug log (when not empty), then calls the host's void method,
    // with `text` as its one argument when given. Failures are dropped.
    static void CallHost(sh::Engine& engine, std::string_view logLine, std::string_view method);
    static void CallHost(sh::Engine& engine, std::string_view logLine, std::string_view method,
                         std::string_view text);
};
