/*
 * Draws labelled placeholder adverts over the game and turns clicks on their close boxes into
 * calls on the desktop host. The host owns the truth about what is showing; Follow copies it into
 * local flags, and both Draw and Click begin with that copy. Draw also stores the window size,
 * which Click needs to find the same boxes, so a click can be judged properly once a frame has
 * been drawn. A rewarded video or full-screen advert takes all clicks, while the banner and native
 * advert leave the game playable.
 */
#include "main/AdStandIn.h"

#include "main/Game.h"
#include "platform/host/DesktopHost.h"
#include "platform/render/InputRouter.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"

#include <cmath>

namespace sh {

namespace {

// The rectangle is x, y, width, height, so r.z and r.w are sizes and not a far corner. Points on
// the edges count as inside.
bool Inside(Vec4 r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w;
}

const Color kMark{1, 0.85f, 0.2f, 1};

}  // namespace

AdStandIn::AdStandIn(Game& game) : game_(game) {}

// Null when there is no bridge or it has no desktop host behind it; callers test for that.
DesktopHost* AdStandIn::Host() const {
    // A scenario played in the window records through a wrapper of its own; the adverts it shows
    // are still the desktop stand-in's.
    HostBridge* bridge = const_cast<Game&>(game_).host();
    return bridge ? bridge->FindDesktop() : nullptr;
}

// The layer keeps plain pointers to this object and the window, so both must outlive it. Just the
// left mouse button and finger presses and releases are looked at; other events return false.
void AdStandIn::Attach(Window& window, InputRouter& router) {
    Window* w = &window;
    router.Add({"advert", InputLayerOrder::Advert,
                [this, w](const InputEvent& e) {
                    using T = InputEvent::Type;
                    const bool button = (e.type == T::ButtonDown || e.type == T::ButtonUp) &&
                                        e.key == KeyCode::Mouse0;
                    const bool finger = e.type == T::FingerDown || e.type == T::FingerUp;
                    if (!button && !finger) return false;
                    // Converted to pixels because the close boxes are laid out in the pixel size
                    // given to Draw.
                    return Click(w->WindowToPixel(e.window), e.IsPress());
                },
                [this] { return Modal(); }});
}

// Brings the local flags in line with the host. Without a host they stay cleared and nothing is
// drawn.
void AdStandIn::Follow() {
    DesktopHost* host = Host();
    if (host != followed_) {
        // Another bridge took over (a scenario installs its own): what the old one showed is
        // gone with it.
        followed_ = host;
        seenFullScreen_ = 0;
        banner_ = native_ = interstitial_ = rewardPlaying_ = false;
    }
    if (!host) return;
    const DesktopAdverts& shown = host->adverts();
    // The counter is compared rather than the advert's kind, so a second interstitial straight
    // after the first is still noticed and its close delay starts afresh. Unscaled time keeps the
    // delay running while the game's time scale is 0.
    if (shown.fullScreenShown != seenFullScreen_) {
        seenFullScreen_ = shown.fullScreenShown;
        interstitialShown_ = game_.engine().clock().unscaledTime;
    }
    banner_ = shown.banner;
    native_ = shown.native;
    interstitial_ = shown.fullScreen != FullScreenAdvert::None;
    switch (shown.fullScreen) {
        case FullScreenAdvert::Splash:
            interstitialKind_ = "splash advert";
            break;
        case FullScreenAdvert::Quit:
            interstitialKind_ = "quit advert";
            break;
        case FullScreenAdvert::Interstitial:
        // None shares this label merely to complete the switch: interstitial_ is false then, so
        // the text is not drawn.
        case FullScreenAdvert::None:
            interstitialKind_ = "interstitial advert";
            break;
    }
    rewardPlaying_ = host->advertPlaying();
}

// Gives a suffix for the advert labels, empty when there is no host, so it can be appended without
// a test.
const char* AdStandIn::Personalisation() const {
    const DesktopHost* host = Host();
    return host && host->nonPersonalizedAds() ? " · non-personalised" : "";
}

// Sizes are in units of 1/720 of the shorter side. At 1280x720 u is 1 and the box is {1080, 640,
// 180, 60}; at 1080x1920 u is 1.5 and it is {780, 1800, 270, 90}. Draw and Click both take it from
// here, so the box seen is the box clicked.
Vec4 AdStandIn::CloseButton(int width, int height) const {
    const float u = float(std::min(width, height)) / 720.f;
    return {float(width) - 200 * u, float(height) - 80 * u, 180 * u, 60 * u};
}

// Must match the native panel in Draw. At 1280x720 that panel spans x 940 to 1260 and y 90 to 290,
// and this box, 1220 to 1260 by 250 to 290, fills one corner of it. Move one and the other has to
// follow.
Vec4 AdStandIn::NativeClose(int width, int height) const {
    const float u = float(std::min(width, height)) / 720.f;
    return {float(width) - 60 * u, 250 * u, 40 * u, 40 * u};
}

// Returns whether the advert used the click. The order follows what lies in front: rewarded video,
// full-screen advert, then the native one. Closing happens on release; the press is taken too, so
// it does not reach the game underneath.
bool AdStandIn::Click(Vec2 p, bool down) {
    Follow();
    if (rewardPlaying_) {
        // Closing before the video has ended reports "fail" to the host.
        if (!down && Inside(CloseButton(width_, height_), p))
            if (DesktopHost* host = Host()) host->CloseFrontAdvert("fail");
        return true;
    }
    // Until kCloseAfter seconds have passed, clicks are swallowed without effect, even where the
    // close box will appear.
    if (interstitial_) {
        const bool closable =
            game_.engine().clock().unscaledTime - interstitialShown_ >= kCloseAfter;
        if (!down && closable && Inside(CloseButton(width_, height_), p)) {
            interstitial_ = false;
            if (DesktopHost* host = Host()) host->CloseFullScreen();
        }
        return true;
    }
    // Just the close box takes clicks; those on the rest of the native panel go on to the game.
    if (native_ && Inside(NativeClose(width_, height_), p)) {
        if (!down) {
            native_ = false;
            if (DesktopHost* host = Host()) host->CloseNative();
        }
        return true;
    }
    return false;
}

void AdStandIn::Draw(UiRenderer& ui, int width, int height) {
    // Kept for Click, which is given a point but no window size.
    width_ = width;
    height_ = height;
    Follow();
    const float u = float(std::min(width, height)) / 720.f;
    const float w = float(width), h = float(height);
    // Banner and native advert are left out while a full-screen one is up, matching Click, which
    // does not reach the native close box then.
    if (banner_ && !interstitial_ && !rewardPlaying_) {
        ui.Rect({0, 0, w, 70 * u}, {0.1f, 0.1f, 0.12f, 0.92f});
        ui.Rect({0, 70 * u, w, 3 * u}, kMark);
        ui.Label(std::string("AD STAND-IN · banner") + Personalisation(), {0, 0, w, 70 * u},
                 int(28 * u), kMark);
    }
    if (native_ && !interstitial_ && !rewardPlaying_) {
        const Vec4 panel{w - 340 * u, 90 * u, 320 * u, 200 * u};
        ui.Rect(panel, {0.95f, 0.95f, 0.92f, 0.95f});
        ui.Rect({panel.x, panel.y + panel.w - 8 * u, panel.z, 8 * u}, kMark);
        ui.Label("AD STAND-IN", {panel.x, panel.y + 110 * u, panel.z, 60 * u}, int(30 * u),
                 {0.2f, 0.2f, 0.2f, 1});
        ui.Label(std::string("native advert") + Personalisation(),
                 {panel.x, panel.y + 60 * u, panel.z, 50 * u}, int(24 * u), {0.3f, 0.3f, 0.3f, 1});
        const Vec4 c = NativeClose(width, height);
        ui.Rect(c, {0.3f, 0.3f, 0.3f, 1});
        ui.Label("x", c, int(26 * u), {1, 1, 1, 1});
    }
    // Both kinds share this screen and differ in text and button. If both flags are set the
    // rewarded video wins, as it does in Click.
    if (interstitial_ || rewardPlaying_) {
        ui.Rect({0, 0, w, h}, {0.05f, 0.05f, 0.08f, 0.97f});
        ui.Rect({0, h * 0.5f - 120 * u, w, 4 * u}, kMark);
        ui.Rect({0, h * 0.5f + 120 * u, w, 4 * u}, kMark);
        ui.Label("AD STAND-IN", {0, h * 0.5f + 10 * u, w, 90 * u}, int(72 * u), kMark);
        std::string line, button;
        bool showButton = true;
        if (rewardPlaying_) {
            const DesktopHost* host = Host();
            // Rounded up, so 4.2 s left reads 5 and 0 appears only when no time remains.
            const int left = host ? int(std::ceil(host->AdvertSecondsLeft())) : 0;
            line = "rewarded video · reward in " + std::to_string(left) + " s";
            button = "close early";
        } else {
            const double shown = game_.engine().clock().unscaledTime - interstitialShown_;
            line = interstitialKind_ + Personalisation();
            // The exact opposite of the test in Click, so the button is drawn from the moment it
            // works. Until then the line counts down instead.
            if (shown < kCloseAfter) {
                showButton = false;
                line += " · close in " + std::to_string(int(std::ceil(kCloseAfter - shown))) + " s";
            }
            button = "close";
        }
        ui.Label(line, {0, h * 0.5f - 80 * u, w, 60 * u}, int(34 * u), {1, 1, 1, 1});
        if (showButton) {
            const Vec4 c = CloseButton(width, height);
            ui.Rect(c, {0.85f, 0.85f, 0.85f, 1});
            ui.Label(button, c, int(26 * u), {0.1f, 0.1f, 0.1f, 1});
        }
    }
}

}  // namespace sh
