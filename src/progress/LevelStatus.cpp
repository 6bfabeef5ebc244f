/*
 * Redraws the play strip on each frame from the current LevelsController and the player's
 * PlayerHealth. Update writes the text built by Line, then the health bar, then the hit mark,
 * whose place on the ring comes from HitAngle. It changes nothing in the controller. Without a
 * controller, a label or a level in play, it stops before touching any of the three.
 */
#include "progress/LevelStatus.h"

#include "platform/kit/Kit.h"
#include "platform/locale/Language.h"
#include "progress/LevelResult.h"
#include "progress/LevelsController.h"

#include <algorithm>
#include <cmath>

SH_REFLECT(LevelStatus, "LevelStatus") {
    r.Field("label", &LevelStatus::label);
    r.Field("healthBar", &LevelStatus::healthBar);
    r.Field("hitIndicator", &LevelStatus::hitIndicator);
}

// Both headings are measured from +z towards +x, and height is ignored. Facing +z with the shooter
// at +x, ahead is 0 and shot is 90, giving -90: a quarter turn clockwise, to the right.
float LevelStatus::HitAngle(sh::Vec3 at, sh::Vec3 forward, sh::Vec3 from) {
    const sh::Vec3 to = from - at;
    // A turn to the right of the view is clockwise on screen: a negative angle.
    const float ahead = std::atan2(forward.x, forward.z);
    const float shot = std::atan2(to.x, to.z);
    // The difference of two headings can pass half a turn, so it is brought into (-180, 180]: 170
    // minus -170 is 340, which becomes -20.
    float degrees = (ahead - shot) * 180.f / 3.14159265f;
    while (degrees > 180) degrees -= 360;
    while (degrees <= -180) degrees += 360;
    return degrees;
}

std::string LevelStatus::Line(LevelsController& level) {
    std::string stars;
    // The clamp keeps the row at three symbols: 2 held gives two filled and one hollow.
    const int held = std::clamp(int(level.levelsStar), 0, 3);
    for (int i = 0; i < 3; ++i) stars += i < held ? "★" : "☆";
    Level* current = level.currentLevel.Get();
    const bool countsDown = current && current->mode() == LevelMode::TimeTrial;
    std::string line = std::string(countsDown ? SH_TEXT("剩余") : SH_TEXT("用时")) + " " +
                       LevelResult::Clock(level.levelsTime) + "    " + stars;
    // The wave being fought, of how many: a player sees how far into the level they are.
    if (current && current->levelsWave.size() > 1) {
        // levelsWave counts from 0 and equals the wave count once the last wave is cleared. The
        // clamp then keeps the display at "3/3" where the sum would give 4.
        const int waves = int(current->levelsWave.size());
        line += "    " SH_TEXT("波次") " " +
                std::to_string(std::clamp(int(level.levelsWave) + 1, 1, waves)) + "/" +
                std::to_string(waves);
    }
    line += "    " SH_TEXT("敌人") " " + std::to_string(level.enemiesLeft());
    // Health is rounded up, so a player with 0.4 left reads 1 and not 0.
    if (sh::GameObject* body = level.ourPlayer.Get())
        if (auto* health = body->GetComponent<sh::PlayerHealth>())
            line += "    " SH_TEXT("生命") " " + std::to_string(int(std::ceil(health->hitPoints)));
    if (current && current->headShotCount > 0)
        line += "    " SH_TEXT("爆头") " " + std::to_string(level.levelsHeadshot) + "/" +
                std::to_string(current->headShotCount);
    return line;
}

void LevelStatus::Update() {
    LevelsController* level = LevelsController::instence.Get();
    sh::Text* text = label.Get();
    if (!level || !text || !level->playing()) return;
    text->text = Line(*level);
    sh::Image* bar = healthBar.Get();
    sh::GameObject* body = level->ourPlayer.Get();
    const auto* health = body ? body->GetComponent<sh::PlayerHealth>() : nullptr;
    // The check on the maximum keeps the division from a zero divisor.
    if (bar && health && health->maxHitPoints > 0)
        bar->fillAmount = std::clamp(health->hitPoints / health->maxHitPoints, 0.f, 1.f);
    if (sh::RectTransform* arrow = hitIndicator.Get()) {
        // A negative lastHitAt stands for no hit yet. The -1 used without health just keeps the
        // expression valid, as shown is false in that case anyway.
        const double since = engine().clock().time - (health ? health->lastHitAt : -1);
        const bool shown = health && health->lastHitAt >= 0 && since <= kHitShownSeconds;
        arrow->gameObject()->SetActive(shown);
        if (shown) {
            const sh::Transform* t = body->transform();
            const float angle =
                HitAngle(t->position(), t->rotation() * sh::Vec3(0, 0, 1), health->lastHitFrom);
            // Turns the angle into an offset from the ring's centre: 0 gives (0, 120), straight
            // up, and -90 gives (120, 0), to the right. The minus on the sine is there because
            // positive angles run counter-clockwise.
            const float a = angle * 3.14159265f / 180.f;
            arrow->anchoredPosition =
                sh::Vec2(-std::sin(a) * kHitRingRadius, std::cos(a) * kHitRingRadius);
        }
    }
}
