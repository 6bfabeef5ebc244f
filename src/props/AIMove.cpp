/*
 * Moves its object towards the current waypoint each frame, turns it gradually that way, and picks
 * the next waypoint once near.
 */
#include "props/AIMove.h"

#include <glm/gtx/norm.hpp>

SH_REFLECT(AIMove, "AIMove") {
    r.Field("pointers", &AIMove::pointers);
    r.Field("moveSpeed", &AIMove::moveSpeed);
    r.Field("curIndex", &AIMove::curIndex);
}

void AIMove::Update() {
    const int count = int(pointers.size());
    sh::Transform* point =
        curIndex >= 0 && curIndex < count ? pointers[size_t(curIndex)].Get() : nullptr;
    if (!point) {
        if (!warned_)
            sh::log::EngineError(Path() + ": no waypoint " + std::to_string(curIndex) + " of " +
                                 std::to_string(count) + " in 'pointers'; the mover stands");
        warned_ = true;
        return;
    }
    const float dt = sh::Time::deltaTime(engine());
    sh::Transform* self = transform();
    const sh::Vec3 target = point->position();
    sh::Vec3 pos = self->position();
    const sh::Vec3 to = target - pos;
    const float distance = glm::length(to);
    const float step = moveSpeed * dt;
    // Lands exactly on the target when the step would pass it: 0.3 away with a step of 0.5 ends
    // there.
    pos = distance <= step || distance == 0 ? target : pos + to / distance * step;
    self->SetPosition(pos);

    sh::Vec3 look = target - pos;
    look.y = 0;
    // Standing on the waypoint there is no way to face: keep the heading it came with.
    if (glm::length2(look) > 1e-12f) {
        const sh::Quat want = sh::LookRotation(glm::normalize(look));
        // A fraction of the remaining turn: speed 2 and a 0.1 second frame give 0.28.
        const float f = sh::Clamp01(dt * moveSpeed * 1.4f);
        self->SetRotation(glm::slerp(self->rotation(), want, f));
    }
    // Switches within 1 unit, height included, so waypoints need not be reached exactly; of three,
    // index 2 wraps to 0.
    if (glm::length(target - pos) < 1) curIndex = (curIndex + 1) % count;
}
