// A sound check: the primary mouse button plays a one-shot over whatever plays, the secondary
// one silences the source.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

class TestAudioSource : public sh::Component {
    SH_COMPONENT(TestAudioSource, sh::Component)

    sh::Ref<sh::AudioSource> source;
    sh::AssetRef<sh::AudioClip> oneShotClip;

    void Update() override;
};
