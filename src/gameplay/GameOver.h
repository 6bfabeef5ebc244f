// On the game-over popup (or anything shown when a game ends): asks for an interstitial advert
// each time its object is shown, and offers a rewarded video that lets the caught player go on.
#pragma once

#include "platform/core/Core.h"

class GameOver : public sh::Component {
    SH_COMPONENT(GameOver, sh::Component)

    // What a watched video grants, bound in the scene; it runs when the advert facade reports
    // the end of a video this popup asked for, and only when that video paid.
    sh::Event onVideoWatched;

    void OnEnable() override;
    // The Video button: asks the advert facade for a rewarded video.
    void btnWatchVideo();
    // Undoes what the game over froze (the time scale, the player's input, the neighbour's
    // camera), gives the player back full health and puts them at one of the registry's start
    // points.
    void ResumePlay();

private:
    void VideoPaid();
    void VideoEnded();

    bool videoAsked_ = false;
    bool videoPaid_ = false;
};
