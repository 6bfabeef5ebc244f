// A door worked with Q while the look ray from this object meets something with the door's
// tag: the presses alternate the open and close clips, each with the lock sound, and a press
// while a clip still plays is ignored. A swinging leaf stops at the player.
#pragma once

#include "platform/anim/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <string>

class Door : public sh::Component {
    SH_COMPONENT(Door, sh::Component)

    sh::Ref<sh::AudioSource> _AudioSource;
    sh::AssetRef<sh::AudioClip> audioClipLock;
    sh::Ref<sh::Animation> _Animation;
    sh::AssetRef<sh::AnimationClip> animationOpenClip;
    sh::AssetRef<sh::AnimationClip> animationCloseClip;
    float RayDistance = 0;
    sh::RaycastHit hit;  // what the latch's ray met at the last press of Q
    std::string NameTagLock;
    int num = 0;  // 0: the next press opens; 1: it closes

    void Update() override;
    // A leaf its clip would turn into the player is held where it last stood clear, and swings
    // on once the player is out of its way.
    void LateUpdate() override;
    // What a press does once it counts: the next clip with the lock sound. False when the door
    // has no animation player or its clip still plays.
    bool Operate();

private:
    float PlayerPress(const sh::Animation& animation) const;

    bool warned_ = false;
    // The last time into the clip at which the leaf pressed no deeper into the player than
    // before, and that depth.
    float clearTime_ = 0;
    float clearPress_ = 0;
};
