/*
 * Picks footstep sounds anew each frame from the held movement keys and the tag of the ground
 * under the ray. The per-surface flags carry the last surface from frame to frame, so a change of
 * ground cuts the old step at once while steady ground lets each clip finish before the next is
 * drawn.
 */
#include "props/FootStepSound.h"

#include <array>

SH_REFLECT(FootStepSound, "FootStepSound") {
    r.Field("RayGo", &FootStepSound::RayGo);
    r.Field("clipsMetal", &FootStepSound::clipsMetal);
    r.Field("clipsTree", &FootStepSound::clipsTree);
    r.Field("clipsGrass", &FootStepSound::clipsGrass);
    r.Field("clipsDirt", &FootStepSound::clipsDirt);
    r.Field("clipsWater", &FootStepSound::clipsWater);
    r.Field("dist", &FootStepSound::dist);
    r.Field("go", &FootStepSound::go);
    r.Field("go1", &FootStepSound::go1);
    r.Field("go2", &FootStepSound::go2);
    r.Field("go3", &FootStepSound::go3);
    r.Field("go4", &FootStepSound::go4);
    r.Field("AS", &FootStepSound::AS);
    r.Field("PitchWalk", &FootStepSound::PitchWalk);
    r.Field("PitchRun", &FootStepSound::PitchRun);
}

// One flag serves all the messages, so only the first problem this component meets is logged,
// however many frames repeat it.
void FootStepSound::Warn(const std::string& what) {
    if (!warned_) sh::log::EngineError(Path() + ": " + what);
    warned_ = true;
}

void FootStepSound::Update() {
    sh::AudioSource* source = AS.Get();
    if (!source) return Warn("'AS' is not set; no footsteps");
    sh::Engine& engine = this->engine();
    const sh::Input& input = engine.input();
    using sh::InputAction;

    // Run counts only together with forward; running sideways or backwards keeps the walking
    // pitch. The pitch is set before any return below, so it also changes a step already sounding.
    source->pitch = input.GetAction(InputAction::Run) && input.GetAction(InputAction::MoveForward)
                        ? PitchRun
                        : PitchWalk;

    if (!input.GetAction(InputAction::MoveForward) && !input.GetAction(InputAction::MoveBack) &&
        !input.GetAction(InputAction::MoveLeft) && !input.GetAction(InputAction::MoveRight)) {
        source->clip.reset();
        source->Stop();
        return;
    }

    sh::GameObject* from = RayGo.Get();
    sh::PhysicsSystem* physics = sh::PhysicsSystem::Of(engine);
    if (!from) return Warn("'RayGo' is not set; no footsteps");
    if (!physics) return;
    const auto found = physics->Raycast(from->transform()->position(), sh::Vec3(0, -1, 0), dist);
    if (!found || !found->collider) return;  // in the air: the step in progress plays out
    hit = *found;

    struct Surface {
        const char* tag;
        const Clips* clips;
        int* flag;
    };
    // Each row ties a tag to its clips and to the flag in this object, so the writes through
    // `flag` below outlast the frame.
    const std::array<Surface, 5> surfaces{{{"Metal", &clipsMetal, &go},
                                           {"Tree", &clipsTree, &go1},
                                           {"Grass", &clipsGrass, &go2},
                                           {"Dirt", &clipsDirt, &go3},
                                           {"Water", &clipsWater, &go4}}};
    const sh::GameObject* ground = hit.collider->gameObject();
    const Surface* match = nullptr;
    for (const auto& s : surfaces)
        if (ground->CompareTag(s.tag)) {
            match = &s;
            break;
        }
    if (!match) {
        source->Stop();
        for (const auto& s : surfaces) *s.flag = 0;
        return;
    }
    // Stepping from metal (go 1) to grass (go2 0) stops the metal clip and sets go2; the source is
    // then idle, so a grass step starts in this same frame, and the last loop returns go to 0.
    if (*match->flag == 0) {
        source->clip.reset();
        source->Stop();
        *match->flag = 1;
    }
    if (!source->isPlaying()) {
        // An empty list has no index to draw, so it must be turned away before the pick.
        if (match->clips->empty())
            return Warn(std::string("no step clips for the surface \"") + match->tag + "\"");
        const int pick = engine.random().Range(0, int(match->clips->size()));
        source->clip = (*match->clips)[size_t(pick)];
        source->Play();
    }
    for (const auto& s : surfaces)
        if (&s != match) *s.flag = 0;
}
