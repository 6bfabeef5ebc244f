// The player's footsteps: while a movement key is held, one source plays random step clips of
// the surface found straight below `RayGo`, one after another; Left Shift with W plays them at
// the running pitch. Ground with any other tag is silent.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <vector>

class FootStepSound : public sh::Component {
    SH_COMPONENT(FootStepSound, sh::Component)

    using Clips = std::vector<sh::AssetRef<sh::AudioClip>>;

    sh::RaycastHit hit;
    sh::Ref<sh::GameObject> RayGo;
    Clips clipsMetal;
    Clips clipsTree;
    Clips clipsGrass;
    Clips clipsDirt;
    Clips clipsWater;
    float dist = 2.0f;
    // One flag per surface, 1 once its first step has started: the previous surface's step is
    // cut only on the change, never within one surface.
    int go = 0;
    int go1 = 0;
    int go2 = 0;
    int go3 = 0;
    int go4 = 0;
    sh::Ref<sh::AudioSource> AS;
    float PitchWalk = 1;
    float PitchRun = 1;

    void Update() override;

private:
    void Warn(const std::string& what);
    bool warned_ = false;
};
