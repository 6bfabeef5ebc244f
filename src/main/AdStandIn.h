// The desktop advert stand-in on screen: what the desktop host keeps as shown is drawn over
// the game, marked as a stand-in. A banner strip, a full-screen interstitial whose close button
// comes after a few seconds, a rewarded video with its countdown and a "close early" that
// answers fail, and a native advert panel.
#pragma once

#include "platform/core/Core.h"

#include <cstdint>
#include <string>

namespace sh {

class Game;
class Window;
class InputRouter;
class UiRenderer;
class DesktopHost;

class AdStandIn {
public:
    explicit AdStandIn(Game& game);

    // Joins the input router as its advert layer: takes the clicks while an advert covers the
    // game, and the press on a native advert's close.
    void Attach(Window& window, InputRouter& router);
    void Draw(UiRenderer& ui, int width, int height);
    // A full-screen advert is up: the game underneath gets no clicks and no mouse look.
    bool Modal() const { return interstitial_ || rewardPlaying_; }

    // Seconds before an interstitial can be closed.
    static constexpr double kCloseAfter = 3.0;

private:
    DesktopHost* Host() const;
    void Follow();
    bool Click(Vec2 pixel, bool down);
    // Marks the adverts when the player declined the privacy consent.
    const char* Personalisation() const;
    Vec4 CloseButton(int width, int height) const;
    Vec4 NativeClose(int width, int height) const;

    Game& game_;
    const DesktopHost* followed_ = nullptr;
    uint64_t seenFullScreen_ = 0;
    bool banner_ = false;
    bool native_ = false;
    bool interstitial_ = false;
    bool rewardPlaying_ = false;
    double interstitialShown_ = 0;  // real seconds since start when it came up
    std::string interstitialKind_;
    int width_ = 0, height_ = 0;
};

}  // namespace sh
