// The legacy animation player: plays one clip at a time on its object, once, on scaled time;
// and the animator, which loops a clip at an adjustable speed.
#pragma once

#include "platform/anim/AnimationClip.h"

namespace sh {

class Animation : public Component {
    SH_COMPONENT(Animation, Component)

    AssetRef<AnimationClip> clip;
    bool playAutomatically = false;
    float speed = 1;

    // Starts the current clip from its beginning (restarting it if it plays).
    void Play();
    // Poses the object at `time` into the current clip (clamped to it) and plays on from there:
    // a clip held back where it was stopped.
    void PlayFrom(float time);
    // Leaves the object where the clip had it.
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

    void Start() override;
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0;
};

class Animator : public Component {
    SH_COMPONENT(Animator, Component)

    AssetRef<AnimationClip> clip;  // looped while the animator is enabled
    float speed = 1;

    float time() const { return time_; }
    void Update() override;

private:
    float time_ = 0;
};

}  // namespace sh
