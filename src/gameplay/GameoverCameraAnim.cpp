#include "gameplay/GameoverCameraAnim.h"

#include "gameplay/GameplaySupport.h"

SH_REFLECT(GameoverCameraAnim, "GameoverCameraAnim") {
    r.Field("startPoint", &GameoverCameraAnim::startPoint);
    r.Field("endPoint", &GameoverCameraAnim::endPoint);
    r.Field("Speed", &GameoverCameraAnim::Speed);
    r.Field("lookAtObject", &GameoverCameraAnim::lookAtObject);
    r.Method("MoveCamera", &GameoverCameraAnim::MoveCamera);
}

namespace {
// Placements per unit of distance at Speed 1, inverted: a 40-unit sweep takes one step.
constexpr float kDistancePerStep = 40.f;
}  // namespace

void GameoverCameraAnim::OnEnable() {
    StartCoroutine(MoveCamera());
}

sh::Routine GameoverCameraAnim::MoveCamera() {
    if (!startPoint || !endPoint) {
        sh::log::EngineError(Path() + ": 'startPoint' and 'endPoint' must both be set");
        co_return;
    }
    const float d =
        glm::distance(endPoint->transform()->position(), startPoint->transform()->position());
    sh::log::Info("distance  :  " + gameplay::NumberText(d));
    step = d / kDistancePerStep;
    sh::log::Info("updatedDistance:  " + gameplay::NumberText(step));
    step = step * Speed;
    sh::log::Info("Final Speed:  " + gameplay::NumberText(step));
    t = step;
    while (true) {
        // Either point may be moved, or destroyed, while the sweep runs.
        sh::GameObject* start = startPoint.Get();
        sh::GameObject* end = endPoint.Get();
        if (!start || !end) co_return;
        const sh::Vec3 from = start->transform()->position();
        const sh::Vec3 to = end->transform()->position();
        transform()->SetPosition(t >= 1.f ? to : sh::Lerp(from, to, sh::Clamp01(t)));
        if (sh::Transform* target = lookAtObject.Get()) transform()->LookAt(target);
        co_await sh::WaitForSeconds(sh::Time::deltaTime(engine()));
        if (!(t < 1.f)) co_return;
        t = t + step;
    }
}
