#include "props/Door.h"

#include "platform/kit/KitQueries.h"
#include "platform/kit/PlayerController.h"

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

namespace {
// Deeper than this (metres) is a leaf moving into the player, not the rounding of its pose.
constexpr float kPressTolerance = 1e-4f;
}  // namespace

void Door::Update() {
    sh::Engine& e = engine();
    // The key first: a ray from every latch on every frame was a good part of a frame's work,
    // and only a press asks who stands in it.
    if (!e.input().GetActionDown(sh::InputAction::Interact)) return;
    sh::PhysicsSystem* physics = sh::PhysicsSystem::Of(e);
    if (!physics) return;
    sh::Transform* from = transform();
    const auto found = physics->Raycast(from->position(), from->forward(), RayDistance);
    hit = found.value_or(sh::RaycastHit{});
    if (!hit.collider || !hit.collider->gameObject()->CompareTag(NameTagLock)) return;
    Operate();
}

void Door::LateUpdate() {
    sh::Animation* animation = _Animation.Get();
    if (!animation || !animation->clip) return;
    const float time = animation->time();
    if (time == clearTime_) return;
    const float press = PlayerPress(*animation);
    // Only a step that presses deeper is undone: a leaf swinging away from a player who leans
    // on it goes, and the body's own push keeps it clear of what it already touched.
    if (time > clearTime_ && press > clearPress_ + kPressTolerance) {
        animation->PlayFrom(clearTime_);
        return;
    }
    clearTime_ = time;
    clearPress_ = press;
}

float Door::PlayerPress(const sh::Animation& animation) const {
    const auto* body = sh::kit::FindOnPlayer<sh::PlayerController>(gameObject());
    return body ? body->PressFrom(*animation.gameObject()) : 0.f;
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
    clearTime_ = 0;
    clearPress_ = PlayerPress(*animation);
    if (sh::AudioSource* source = _AudioSource.Get()) {
        source->clip = audioClipLock;
        source->Play();
    }
    num = num + 1 > 1 ? 0 : num + 1;
    return true;
}
