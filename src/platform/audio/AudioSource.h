// A sound emitter on a scene object: one clip played (and looped) at a time, plus one-shots
// layered on top. Hiding the object or disabling the source stops everything it plays.
#pragma once

#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace sh {

class AudioSource : public Component {
    SH_COMPONENT(AudioSource, Component)

    AssetRef<AudioClip> clip;
    float volume = 1;
    float pitch = 1;  // playback speed; a clip lasts length / pitch
    bool loop = false;
    bool playOnAwake = false;  // plays each time the source is enabled
    bool mute = false;
    // 0 plays flat at the listener (interface sounds); from 0.5 up the sound comes from this
    // object's place and fades with distance between minDistance and maxDistance. A device
    // cannot blend the two, so the value is a switch.
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;

    // Starts the clip from the beginning (restarting it if it plays).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever plays, at volume * volumeScale; Stop ends it too.
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1);
    // Whether the clip or a one-shot is heard (paused sounds are not).
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sh
