// The bot's hands: the same input seams the scenario's key, look and tap commands use, so a bot
// can do nothing a player at the keyboard or the touch screen could not.
#include "main/bots/Bot.h"
#include "main/scenario/ScenarioCommands.h"
#include "platform/core/Numbers.h"
#include "platform/kit/Kit.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace sh::bot {

namespace {

// Far outside any screen: the pointer is parked here after a hold, so that it rests on no button.
constexpr Vec2 kOffScreen{-100000.f, -100000.f};

// Brings a difference of two headings to the short way round: 170 less -170 gives 340, which
// becomes -20.
float Wrap(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

std::string Numbers(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) out += (out.empty() ? "" : " ") + FixedText(v, 3);
    return out;
}

}  // namespace

void Hands::Frame() {
    run_.engine.Frame();
}

// Asking for the state a key already has does nothing, so callers can repeat this each frame and
// the router hears only the changes.
void Hands::Hold(KeyCode key, bool down) {
    const auto at = std::find(held_.begin(), held_.end(), key);
    const bool holding = at != held_.end();
    if (down == holding) return;
    if (down) {
        InputRouter::Of(run_.engine).RouteKey(key, true);
        held_.push_back(key);
    } else {
        InputRouter::Of(run_.engine).RouteKey(key, false);
        held_.erase(at);
    }
}

void Hands::LetGo() {
    // Hold erases from held_, so the loop runs over a copy.
    for (KeyCode k : std::vector<KeyCode>(held_)) Hold(k, false);
}

// Headings are measured from +z towards +x. Facing +z with the point due +x gives a yaw of 90; the
// flick is cut to 20 degrees, about 133 mouse units at 0.15 sensitivity. The value returned is the
// 90 measured before the flick. It is also 0 when there is no player or the point is underfoot.
float Hands::SteerTowards(const Vec3& point) {
    CameraControl* look = look_.Get(run_.engine);
    GameObject* player = look ? look->playerObj.Get() : nullptr;
    if (!player) return 0;
    const Vec3 from = player->transform()->position();
    const Vec2 to(point.x - from.x, point.z - from.z);
    if (glm::length(to) < 1e-3f) return 0;
    const Vec3 f = player->transform()->forward();
    const float yaw =
        Wrap(glm::degrees(std::atan2(to.x, to.y)) - glm::degrees(std::atan2(f.x, f.z)));
    const PlayerInput* in = player->GetComponentInChildren<PlayerInput>(true);
    const float sensitivity = in && in->lookSensitivity > 0 ? in->lookSensitivity : 0.15f;
    // A quick but human flick: at most twenty degrees a frame.
    if (std::fabs(yaw) > 0.2f)
        run_.engine.input().AddMouseDelta(Vec2(std::clamp(yaw, -20.f, 20.f) / sensitivity, 0));
    return yaw;
}

bool Hands::TurnTo(const Vec3& point, std::string& error) {
    ScenarioArgs args(Numbers({point.x, point.y, point.z}), 0);
    return scenario::TurnTo(run_, args, error);
}

bool Hands::Tap(GameObject* onScreen, std::string& error) {
    const RectTransform* rect = onScreen ? onScreen->GetComponent<RectTransform>() : nullptr;
    if (!rect) {
        error = "nothing on the screen to tap";
        return false;
    }
    const Vec2 c = rect->Center();
    ScenarioArgs args(Numbers({c.x, c.y}), 0);
    return scenario::Tap(run_, args, error);
}

// The frame between press and release lets the game see the key down. The key is not entered in
// held_, so LetGo does not know of it.
void Hands::Press(KeyCode key) {
    InputRouter::Of(run_.engine).RouteKey(key, true);
    Frame();
    InputRouter::Of(run_.engine).RouteKey(key, false);
}

bool Hands::HoldButton(GameObject* onScreen, double seconds, std::string& error) {
    const RectTransform* rect = onScreen ? onScreen->GetComponent<RectTransform>() : nullptr;
    if (!rect || !onScreen->activeInHierarchy()) {
        error = "the button to hold is not on the screen";
        return false;
    }
    // The pointer must be over the button before the press, or the press would land elsewhere.
    MovePointer(run_.engine, rect->Center());
    InputRouter::Of(run_.engine).RouteKey(KeyCode::Mouse0, true);
    Wait(seconds);
    // The finger lifts where it pressed, then leaves: sliding off first would be another gesture.
    InputRouter::Of(run_.engine).RouteKey(KeyCode::Mouse0, false);
    // The release gets a frame of its own before the pointer moves.
    Frame();
    MovePointer(run_.engine, kOffScreen);
    Frame();
    return true;
}

void Hands::Wait(double seconds) {
    // The small margin in the test absorbs rounding: ten frames of 0.1 s can add up to just under
    // 1, and would otherwise cost an eleventh.
    const double end = run_.engine.clock().unscaledTime + seconds;
    while (run_.engine.clock().unscaledTime < end - 1e-9 && !run_.engine.quitRequested()) Frame();
}

}  // namespace sh::bot
