/*
 * Advances clip time by scaled frame time and poses the object through SampleInto. Animation runs
 * to the clip's end and stops there; Animator wraps around and keeps going.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

namespace sh {

SH_REFLECT(Animation, "Animation") {
    r.Field("clip", &Animation::clip);
    r.Field("playAutomatically", &Animation::playAutomatically);
    r.Field("speed", &Animation::speed);
    r.Method("Play", &Animation::Play);
    r.Method("Stop", &Animation::Stop);
}

SH_REFLECT(Animator, "Animator") {
    r.Field("clip", &Animator::clip);
    r.Field("speed", &Animator::speed);
}

void Animation::Play() {
    PlayFrom(0);
}

void Animation::PlayFrom(float time) {
    if (!clip) {
        log::EngineWarning("Play on " + Path() + ": it has no clip");
        return;
    }
    // With a length of 2, a time of 5 becomes 2 and -1 becomes 0; NaN would pass through the
    // clamp, so it starts at 0.
    time_ = std::isfinite(time) ? std::clamp(time, 0.f, std::max(0.f, clip->length)) : 0.f;
    playing_ = true;
    clip->SampleInto(*gameObject(), time_);
}

void Animation::Stop() {
    // The time is kept, so PlayFrom(time()) resumes here.
    playing_ = false;
}

void Animation::Start() {
    if (playAutomatically && clip) Play();
}

void Animation::Update() {
    if (!playing_) return;
    if (!clip) {
        playing_ = false;
        return;
    }
    const float step = Time::deltaTime(engine()) * (std::isfinite(speed) ? speed : 0.f);
    time_ += step;
    if (time_ >= clip->length) {
        // Pinned to the end so the last pose is shown exactly.
        time_ = clip->length;
        playing_ = false;
    }
    clip->SampleInto(*gameObject(), time_);
}

void Animator::Update() {
    if (!clip || !(clip->length > 0)) return;
    time_ = std::fmod(time_ + Time::deltaTime(engine()) * (std::isfinite(speed) ? speed : 0.f),
                      clip->length);
    // fmod keeps the sign: at length 2, -0.25 becomes 1.75.
    if (time_ < 0) time_ += clip->length;
    clip->SampleInto(*gameObject(), time_);
}

}  // namespace sh
