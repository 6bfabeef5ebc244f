#include "gameplay/GameoverCameraAnim.h"

#include "gameplay/GameplaySupport.h"
#include "platform/physics/Physics.h"

#include <algorithm>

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
// How far short of a wall the camera stops when the wall stands between it and its target.
constexpr float kWallMargin = 0.3f;

// The placement, pulled in towards the target until no scenery stands between them: the path
// follows the catch wherever it happens, and a point of it may lie beyond a wall there, where
// the view would be the wall's back. Characters and loose items (anything with a body) never
// block the view.
sh::Vec3 ClearOfScenery(sh::Engine& engine, const sh::Vec3& target, const sh::Vec3& wanted) {
    sh::PhysicsSystem* physics = sh::PhysicsSystem::Of(engine);
    const float length = glm::distance(target, wanted);
    if (!physics || length < 1e-4f) return wanted;
    const sh::Vec3 direction = (wanted - target) / length;
    float nearest = length;
    for (const sh::RaycastHit& hit : physics->RaycastAll(target, direction, length))
        if (hit.collider && !hit.collider->attachedRigidbody())
            nearest = std::min(nearest, hit.distance);
    if (nearest >= length) return wanted;
    return target + direction * std::max(0.f, nearest - kWallMargin);
}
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
        const sh::Vec3 wanted = t >= 1.f ? to : sh::Lerp(from, to, sh::Clamp01(t));
        sh::Transform* target = lookAtObject.Get();
        transform()->SetPosition(target ? ClearOfScenery(engine(), target->position(), wanted)
                                        : wanted);
        if (target) transform()->LookAt(target);
        co_await sh::WaitForSeconds(sh::Time::deltaTime(engine()));
        if (!(t < 1.f)) co_return;
        t = t + step;
    }
}
