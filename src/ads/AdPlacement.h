// Where the game shows the host's adverts besides interstitials and videos: a scene marks the
// place with one of these. "splash" asks for the splash advert at the start (only once the player
// answered the privacy consent; the first answer brings it otherwise), "banner" and "no-banner"
// turn the menus' banner on or off for the scene, "native" shows the native panel while its
// object is shown (a pause screen), "quit" the quit advert each time its object is shown (the
// exit dialog).
#pragma once

#include "platform/core/Core.h"

#include <string>

class AdPlacement : public sh::Component {
    SH_COMPONENT(AdPlacement, sh::Component)

    std::string kind;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class Kind { Unknown, Splash, Banner, NoBanner, Native, Quit };
    Kind kind_ = Kind::Unknown;
    bool nativeUp_ = false;
};
