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
    // A mark on a ring round the crosshair, on the side the last shot came from, shown a moment
    // after each hit: above the crosshair is ahead, below it behind the player.
    sh::Ref<sh::RectTransform> hitIndicator;
    static constexpr double kHitShownSeconds = 1.0;
    static constexpr float kHitRingRadius = 120;

    // The indicator's turn on screen, in degrees counter-clockwise from up, for a hit from
    // `from` on a player at `at` facing `forward` (both on the ground plane).
    static float HitAngle(sh::Vec3 at, sh::Vec3 forward, sh::Vec3 from);

    void Update() override;

    static std::string Line(LevelsController& level);
};
