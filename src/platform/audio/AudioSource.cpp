/*
 * Turns calls on a source into requests to the engine's Audio service, which is also asked for the
 * playing state and the time. Play and PlayOneShot warn when the source is inactive or there is no
 * clip, while the other calls do nothing, or report false or 0, when no service is found. Enabling
 * and disabling the source lead to Play and Stop.
 */
#include "platform/audio/AudioSource.h"

namespace sh {

SH_REFLECT(AudioSource, "AudioSource") {
    r.Field("clip", &AudioSource::clip);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Field("mute", &AudioSource::mute);
    r.Field("spatialBlend", &AudioSource::spatialBlend);
    r.Field("minDistance", &AudioSource::minDistance);
    r.Field("maxDistance", &AudioSource::maxDistance);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
    r.Method("Pause", &AudioSource::Pause);
    r.Method("UnPause", &AudioSource::UnPause);
}

namespace {
// A source may have no object, or its object no engine, so callers must test the result for null.
Audio* Service(const AudioSource& source) {
    Engine* e = source.gameObject() ? source.gameObject()->engine() : nullptr;
    return e ? e->Get<Audio>() : nullptr;
}
}  // namespace

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        log::EngineWarning("cannot play " + Path() +
                           ": the source is disabled or its object hidden");
        return;
    }
    if (!clip) {
        log::EngineWarning("Play on " + Path() + ": it has no clip");
        return;
    }
    Audio& audio = Audio::Of(engine());
    // Play counts as a restart even with an empty clip, so earlier playback is stopped although
    // nothing new begins.
    if (clip->samples <= 0) {
        audio.StopVoices(*this, true);
        return;
    }
    audio.Start(*this, clip, 1.f, true);
}

void AudioSource::Stop() {
    if (Audio* a = Service(*this)) a->StopVoices(*this, false);
}

void AudioSource::Pause() {
    if (Audio* a = Service(*this)) a->PauseVoices(*this, true);
}

void AudioSource::UnPause() {
    if (Audio* a = Service(*this)) a->PauseVoices(*this, false);
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        log::EngineWarning("cannot play a one-shot on " + Path() +
                           ": the source is disabled or its object hidden");
        return;
    }
    if (!oneShot) {
        log::EngineWarning("PlayOneShot on " + Path() + " without a clip");
        return;
    }
    // An empty one-shot stops nothing, unlike in Play, because it would only have been layered on
    // top.
    if (oneShot->samples <= 0) return;
    Audio::Of(engine()).Start(*this, oneShot, volumeScale, false);
}

bool AudioSource::isPlaying() const {
    const Audio* a = Service(*this);
    return a && a->IsPlaying(*this);
}

float AudioSource::time() const {
    const Audio* a = Service(*this);
    return a ? float(a->MainTime(*this)) : 0.f;
}

void AudioSource::OnEnable() {
    // Testing the clip here spares a source without one Play's warning each time it is enabled.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace sh
