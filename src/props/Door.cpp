#include "props/Door.h"

SH_REFLECT(Door, "Door") {
    r.Field("_AudioSource", &Door::_AudioSource);
    r.Field("audioClipLock", &Door::audioClipLock);
    r.Field("_Animation", &Door::_Animation);
    r.Field("animationOpenClip", &Door::animationOpenClip);
    r.Field("animationCloseClip", &Door::animationCloseClip);
    r.Field("RayDistance", &Door::RayDistance);
    r.Field("NameTagLock", &Door::NameTagLock);
    r.Field("num", &Door::num);
}

void Door::Update() {
    sh::Engine& engine = sh::Engine::Current();
    // The key first: a ray from every latch on every frame was a good part of a frame's work,
    // and only a press asks who stands in it.
    if (!engine.input().GetActionDown(sh::InputAction::Interact)) return;
    sh::PhysicsSystem* physics = sh::PhysicsSystem::Of(engine);
    if (!physics) return;
    sh::Transform* from = transform();
    const auto found = physics->Raycast(from->position(), from->forward(), RayDistance);
    hit = found.value_or(sh::RaycastHit{});
    if (!hit.collider || !hit.collider->gameObject()->CompareTag(NameTagLock)) return;
    Operate();
}

bool Door::Operate() {
    sh::Animation* animation = _Animation.Get();
    if (!animation) {
        if (!warned_) sh::log::EngineError(Path() + ": '_Animation' is not set; the door stays");
        warned_ = true;
        return false;
    }
    if (animation->isPlaying()) return false;
    animation->clip = num == 0 ? animationOpenClip : animationCloseClip;
    animation->Play();
    if (sh::AudioSource* source = _AudioSource.Get()) {
        source->clip = audioClipLock;
        source->Play();
    }
    num = num + 1 > 1 ? 0 : num + 1;
    return true;
}
