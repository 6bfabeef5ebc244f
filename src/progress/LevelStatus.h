// The strip at the top of the screen while a level is played: the clock, the stars still held,
// the wave, the enemies left, the player's health (a number and a bar) and the head shots the
// level asks for.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>

class LevelsController;

class LevelStatus : public sh::Component {
    SH_COMPONENT(LevelStatus, sh::Component)

    sh::Ref<sh::Text> label;
    sh::Ref<sh::Image> healthBar;  // filled as far as the player's health goes

    void Update() override;

    static std::string Line(LevelsController& level);
};
