#include "ads/AdvertisingSystem.h"

#include "platform/core/Log.h"
#include "platform/host/HostPump.h"

void AdvertisingSystem::CallHost(std::string_view logLine, std::string_view method) {
    if (!logLine.empty()) sh::log::Info(logLine);
    // The result is dropped on purpose: the game cannot tell whether an advert showed, and a
    // build without a host (the scene editor) must behave exactly like one whose host refused.
    // Bridges report failures as values; the catch only keeps a misbehaving one from escaping.
    sh::HostBridge* host = sh::CurrentHost();
    if (!host) return;
    try {
        (void)host->CallVoid(method);
    } catch (...) {
    }
}

void AdvertisingSystem::CallHost(std::string_view logLine, std::string_view method,
                                 std::string_view text) {
    if (!logLine.empty()) sh::log::Info(logLine);
    sh::HostBridge* host = sh::CurrentHost();
    if (!host) return;
    try {
        (void)host->CallVoid(method, text);
    } catch (...) {
    }
}

void AdvertisingSystem::ADShowKaiPing() {
    CallHost("ADShowKaiPing", "ADShowKaiPing");
}

void AdvertisingSystem::ADShowBanner() {
    CallHost("ADShowBanner", "ADShowBanner");
}

void AdvertisingSystem::ADShowReward(const std::string& award) {
    CallHost("ADShowReward:" + award, "ADShowReward", award);
}

void AdvertisingSystem::ADShowNative() {
    CallHost("ADShowNative", "ADShowNative");
}

void AdvertisingSystem::ADShowNative_IntervalTime() {
    CallHost("ADShowNative_IntervalTime", "ADShowNative_IntervalTime");
}

void AdvertisingSystem::ADShowNative_IntervalNumber() {
    CallHost("ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}

void AdvertisingSystem::ADShowChaPing() {
    CallHost("ADShowChaPing", "ADShowChaPing");
}

// The quit advert leaves no line: the app is on its way out.
void AdvertisingSystem::ADShowQuit() {
    CallHost({}, "ADShowQuit");
}

// The host names this page differently from the game.
void AdvertisingSystem::ADShowMoreExciting() {
    CallHost("ADShowMoreExciting", "MoreExciting");
}

void AdvertisingSystem::ADShowMobileType() {
    CallHost("ADShowMobileType", "ADShowMobileType");
}

void AdvertisingSystem::YinSiZhengCe() {
    CallHost("YinSiZhengCe", "YinSiZhengCe");
}

void AdvertisingSystem::SetNonPersonalizedAds(bool nonPersonalized) {
    const char* flag = nonPersonalized ? "true" : "false";
    CallHost(std::string("SetNonPersonalizedAds:") + flag, "SetNonPersonalizedAds", flag);
}
