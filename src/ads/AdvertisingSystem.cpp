#include "ads/AdvertisingSystem.h"

#include "platform/core/Log.h"
#include "platform/host/HostPump.h"

void AdvertisingSystem::CallHost(sh::Engine& engine, std::string_view logLine,
                                 std::string_view method) {
    if (!logLine.empty()) sh::log::Info(logLine);
    // The result is dropped on purpose: the game cannot tell whether an advert showed, and a
    // build without a host (the scene editor) must behave exactly like one whose host refused.
    // Bridges report failures as values; the catch only keeps a misbehaving one from escaping.
    sh::HostBridge* host = sh::HostBridge::Of(engine);
    if (!host) return;
    try {
        (void)host->CallVoid(method);
    } catch (...) {
    }
}

void AdvertisingSystem::CallHost(sh::Engine& engine, std::string_view logLine,
                                 std::string_view method, std::string_view text) {
    if (!logLine.empty()) sh::log::Info(logLine);
    sh::HostBridge* host = sh::HostBridge::Of(engine);
    if (!host) return;
    try {
        (void)host->CallVoid(method, text);
    } catch (...) {
    }
}

void AdvertisingSystem::ADShowKaiPing(sh::Engine& engine) {
    CallHost(engine, "ADShowKaiPing", "ADShowKaiPing");
}

void AdvertisingSystem::ADShowBanner(sh::Engine& engine) {
    CallHost(engine, "ADShowBanner", "ADShowBanner");
}

void AdvertisingSystem::ADShowReward(sh::Engine& engine, const std::string& award) {
    CallHost(engine, "ADShowReward:" + award, "ADShowReward", award);
}

void AdvertisingSystem::ADShowNative(sh::Engine& engine) {
    CallHost(engine, "ADShowNative", "ADShowNative");
}

void AdvertisingSystem::ADShowNative_IntervalTime(sh::Engine& engine) {
    CallHost(engine, "ADShowNative_IntervalTime", "ADShowNative_IntervalTime");
}

void AdvertisingSystem::ADShowNative_IntervalNumber(sh::Engine& engine) {
    CallHost(engine, "ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}

void AdvertisingSystem::ADShowChaPing(sh::Engine& engine) {
    CallHost(engine, "ADShowChaPing", "ADShowChaPing");
}

// The quit advert leaves no line: the app is on its way out.
void AdvertisingSystem::ADShowQuit(sh::Engine& engine) {
    CallHost(engine, {}, "ADShowQuit");
}

// The host names this page differently from the game.
void AdvertisingSystem::ADShowMoreExciting(sh::Engine& engine) {
    CallHost(engine, "ADShowMoreExciting", "MoreExciting");
}

void AdvertisingSystem::ADShowMobileType(sh::Engine& engine) {
    CallHost(engine, "ADShowMobileType", "ADShowMobileType");
}

void AdvertisingSystem::YinSiZhengCe(sh::Engine& engine) {
    CallHost(engine, "YinSiZhengCe", "YinSiZhengCe");
}

void AdvertisingSystem::SetNonPersonalizedAds(sh::Engine& engine, bool nonPersonalized) {
    const char* flag = nonPersonalized ? "true" : "false";
    CallHost(engine, std::string("SetNonPersonalizedAds:") + flag, "SetNonPersonalizedAds", flag);
}
