/*
 * Turns the kind text of a scene object into advert calls on the facade. Awake translates the text
 * once, and the later callbacks go by the resulting kind_. Splash and banner kinds act in Start,
 * while native and quit act in OnEnable and so repeat with each showing. Without a facade the
 * request is skipped with a warning.
 */
#include "ads/AdPlacement.h"

#include "ads/AdEmpty.h"

SH_REFLECT(AdPlacement, "AdPlacement") {
    r.Field("kind", &AdPlacement::kind);
}

namespace {

AdEmpty* Facade(const AdPlacement& placement) {
    AdEmpty* facade = AdEmpty::Instance.Get();
    if (!facade)
        sh::log::EngineWarning(placement.Path() + ": no advert facade; the " + placement.kind +
                               " advert is skipped");
    return facade;
}

}  // namespace

void AdPlacement::Awake() {
    // The match is exact, capitals included; other text leaves kind_ at Unknown, for which Start
    // and OnEnable do nothing.
    if (kind == "splash")
        kind_ = Kind::Splash;
    else if (kind == "banner")
        kind_ = Kind::Banner;
    else if (kind == "no-banner")
        kind_ = Kind::NoBanner;
    else if (kind == "native")
        kind_ = Kind::Native;
    else if (kind == "quit")
        kind_ = Kind::Quit;
    else
        sh::log::EngineError(Path() + ": AdPlacement kind \"" + kind +
                             "\" is none of splash, banner, no-banner, native, quit");
}

void AdPlacement::Start() {
    switch (kind_) {
        case Kind::Splash:
            // Nobody has agreed to anything yet on the very first start.
            if (AdEmpty::StoredConsent(engine()))
                if (AdEmpty* ads = Facade(*this)) ads->ADShowKaiPing();
            break;
        case Kind::Banner:
            if (AdEmpty* ads = Facade(*this)) ads->BannerOn();
            break;
        case Kind::NoBanner:
            if (AdEmpty* ads = Facade(*this)) ads->BannerOff();
            break;
        default:
            break;
    }
}

void AdPlacement::OnEnable() {
    if (kind_ == Kind::Native) {
        if (AdEmpty* ads = Facade(*this)) {
            ads->ADShowNative();
            nativeUp_ = true;
        }
    } else if (kind_ == Kind::Quit) {
        if (AdEmpty* ads = Facade(*this)) ads->ADShowQuit();
    }
}

void AdPlacement::OnDisable() {
    // Only a native advert this placement asked for is closed, and clearing the flag keeps it to
    // one close per request.
    if (!nativeUp_) return;
    nativeUp_ = false;
    if (AdEmpty* ads = AdEmpty::Instance.Get()) ads->Btn_CloseNativeAd();
}
