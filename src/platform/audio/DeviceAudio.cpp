/*
 * Plays sound through OpenAL behind the AudioBackend interface. A voice plays one clip from a
 * buffer that is uploaded once and shared; a stream plays music from a queue of small buffers that
 * are refilled after use. Voices and streams are looked up by the caller's id, and a source of 0
 * means the device is playing nothing for that entry. OpenAL calls act on the current context, so
 * MakeDeviceAudioBackend makes it current before building the backend, and the destructor gives it
 * up last.
 */
#include "platform/audio/DeviceAudio.h"

#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>

namespace sh {

namespace {

// The engine's world is left-handed (+Z forward, +Y up, +X right); OpenAL's is right-handed,
// so depth flips on the way in.
void ToAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Scaling by 32767 on both sides keeps the rounded result inside int16_t: 1 gives 32767 and -1
// gives -32767. Values that are not finite become silence, since lround has no defined result for
// them.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.f, 1.f) : 0.f;
        out[i] = int16_t(std::lround(s * 32767.f));
    }
    return out;
}

// Measured in seconds of real playback, after pitch; a voice with less than this left is allowed
// to finish.
constexpr double kTailSeconds = 0.2;

class OpenAlBackend : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        // With this model and a rolloff of 1, gain is minDistance / distance: a minimum of 1 heard
        // from 4 away gives 0.25. The clamping holds it at 1 when nearer than the minimum and
        // stops the fall beyond the maximum.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenAlBackend() override {
        // Sources go before the clip buffers, because OpenAL refuses to delete a buffer that a
        // source still uses. Both need the context, which is released and destroyed before its
        // device is closed.
        for (auto& [id, v] : voices_) DropSource(v);
        for (auto& [id, st] : streams_) DropStream(st);
        for (ALuint source : draining_) {
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        for (auto& [clip, b] : buffers_) DeleteBuffers(b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // Reusing an id restarts it: the old source is dropped before Begin makes another. The
    // placement is not reset, so one set earlier for this id decides how the clip starts.
    void StartVoice(VoiceId id, const AssetRef<AudioClip>& clip, float volume, float pitch,
                    bool loop, double offset) override {
        ReapDrained();
        Voice& v = voices_[id];
        DropSource(v);
        v.clip = clip;
        v.volume = volume;
        v.pitch = pitch;
        v.loop = loop;
        Begin(v, offset);
    }

    void StopVoice(VoiceId id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        Voice& v = it->second;
        // The service's clock says a clip is over when the mixer, a period or so behind, still
        // has its last milliseconds to play; cutting those off clicks, so a voice that is
        // about to end anyway is left to run out.
        if (v.source && !v.loop && v.clip) {
            ALint state = 0;
            ALfloat at = 0, pitch = 1;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            alGetSourcef(v.source, AL_SEC_OFFSET, &at);
            alGetSourcef(v.source, AL_PITCH, &pitch);
            // Dividing by pitch turns clip time into playing time: a 2 s clip at 1.7 s and pitch 2
            // has 0.15 s left and is let run out. The lower bound avoids dividing by zero.
            const double left = (double(v.clip->length()) - at) / std::max(0.01f, pitch);
            if (state == AL_PLAYING && left < kTailSeconds) {
                draining_.push_back(v.source);
                // Clearing the handle passes the source to draining_, so the DropSource below
                // leaves it playing.
                v.source = 0;
            }
        }
        DropSource(v);
        voices_.erase(it);
        ReapDrained();
    }

    void SetVolume(VoiceId id, float volume) override {
        if (Voice* v = Find(id)) {
            v->volume = volume;
            // OpenAL rejects a negative gain, so it is raised to 0. The voice keeps the value as
            // given, and Begin applies it again if the source has to be rebuilt.
            if (v->source) alSourcef(v->source, AL_GAIN, std::max(0.f, volume));
        }
    }

    void SetPitch(VoiceId id, float pitch) override {
        if (Voice* v = Find(id)) {
            v->pitch = pitch;
            if (v->source) alSourcef(v->source, AL_PITCH, AlPitch(pitch));
        }
    }

    void SetLoop(VoiceId id, bool loop) override {
        if (Voice* v = Find(id)) {
            v->loop = loop;
            if (v->source) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        }
    }

    void SetPaused(VoiceId id, bool paused) override {
        Voice* v = Find(id);
        if (!v || !v->source) return;
        ALint state = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v->source);
        // A source that ran out on its own stays stopped; the service will drop it.
        if (!paused && state == AL_PAUSED) alSourcePlay(v->source);
    }

    // Makes the entry if the id is new, so a placement may arrive before StartVoice. For a voice
    // without a source it is only stored, and Begin applies it later.
    void SetPlacement(VoiceId id, const Placement& placement) override {
        Voice& v = voices_[id];
        const bool wasSpatial = v.placement.spatial;
        v.placement = placement;
        if (!v.source) return;
        // A stereo clip cannot be placed in the world, so a spatial voice plays its mono mix;
        // switching buffers means restarting where it was.
        if (wasSpatial != placement.spatial && v.clip && v.clip->channels == 2) {
            ALfloat at = 0;
            // The position must be read before DropSource deletes the source that holds it.
            alGetSourcef(v.source, AL_SEC_OFFSET, &at);
            DropSource(v);
            Begin(v, at);
            return;
        }
        Place(v);
    }

    // OpenAL takes the orientation as six floats in one array, forward first and then up.
    void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override {
        ALfloat p[3], o[6];
        ToAl(position, p);
        ToAl(forward, o);
        ToAl(up, o + 3);
        alListenerfv(AL_POSITION, p);
        alListenerfv(AL_ORIENTATION, o);
    }

    void OpenStream(StreamId id, int channels, int frequency, float volume) override {
        // An open stream under the same id is released first, otherwise its source and buffers
        // would be lost when the entry is overwritten.
        CloseStream(id);
        Stream st;
        st.channels = channels;
        st.frequency = frequency;
        // OpenAL holds an error until it is read, so an old one is cleared here to keep the check
        // below about alGenSources alone.
        alGetError();
        alGenSources(1, &st.source);
        if (alGetError() != AL_NO_ERROR) {
            log::EngineWarning("audio: the device has no free source for music; it is not heard");
            // The stream is not stored, so later calls with this id find nothing and return
            // without effect.
            return;
        }
        const ALfloat zero[3] = {0, 0, 0};
        alSourcei(st.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcefv(st.source, AL_POSITION, zero);
        alSourcef(st.source, AL_ROLLOFF_FACTOR, 0.f);
        alSourcef(st.source, AL_GAIN, std::max(0.f, volume));
        streams_[id] = std::move(st);
    }

    // Returns the sample frames still to be heard. With two buffers of 1024 queued and the device
    // 300 into the first, that is 2048 - 300 = 1748.
    size_t StreamQueued(StreamId id) override {
        Stream* st = FindStream(id);
        if (!st) return 0;
        // Played buffers must leave the queue first, since the sample offset counts from the start
        // of the oldest buffer still queued.
        Reclaim(*st);
        size_t frames = 0;
        for (const auto& [buffer, n] : st->queued) frames += n;
        ALint at = 0;
        alGetSourcei(st->source, AL_SAMPLE_OFFSET, &at);
        // The offset is capped at the queued total, so the unsigned subtraction cannot wrap.
        return frames - std::min(frames, size_t(std::max(0, at)));
    }

    void QueueStream(StreamId id, const int16_t* interleaved, size_t frames) override {
        Stream* st = FindStream(id);
        if (!st || frames == 0) return;
        // Reclaiming first lets a buffer that has just been played be used again, so new ones are
        // made only when none is spare.
        Reclaim(*st);
        ALuint buffer = 0;
        if (!st->spare.empty()) {
            buffer = st->spare.back();
            st->spare.pop_back();
        } else {
            alGenBuffers(1, &buffer);
        }
        alGetError();
        // The size is in bytes: 1024 stereo frames take 1024 * 2 * 2 = 4096.
        alBufferData(buffer, st->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, interleaved,
                     ALsizei(frames * size_t(st->channels) * sizeof(int16_t)), st->frequency);
        if (alGetError() != AL_NO_ERROR) {
            // The buffer was never queued, so it goes back to the spares; this block of samples is
            // dropped.
            st->spare.push_back(buffer);
            return;
        }
        alSourceQueueBuffers(st->source, 1, &buffer);
        st->queued.emplace_back(buffer, frames);
        // A new stream starts here, and one that ran dry (a long frame) starts again.
        ALint state = 0;
        alGetSourcei(st->source, AL_SOURCE_STATE, &state);
        // A paused stream still takes data but must stay silent; SetStreamPaused starts it later.
        if (state != AL_PLAYING && !st->paused) alSourcePlay(st->source);
    }

    void SetStreamVolume(StreamId id, float volume) override {
        if (Stream* st = FindStream(id)) alSourcef(st->source, AL_GAIN, std::max(0.f, volume));
    }

    void SetStreamPaused(StreamId id, bool paused) override {
        Stream* st = FindStream(id);
        if (!st || st->paused == paused) return;
        st->paused = paused;
        if (paused)
            alSourcePause(st->source);
        else if (!st->queued.empty())
            alSourcePlay(st->source);
    }

    void CloseStream(StreamId id) override {
        auto it = streams_.find(id);
        if (it == streams_.end()) return;
        DropStream(it->second);
        streams_.erase(it);
    }

private:
    struct Stream {
        ALuint source = 0;
        int channels = 1, frequency = 0;
        bool paused = false;
        // Kept in the same order as the source's own queue, so that Reclaim can drop the front
        // entry for each buffer the device hands back.
        std::deque<std::pair<ALuint, size_t>> queued;  // buffer, sample frames; oldest first
        std::vector<ALuint> spare;                     // heard, ready to be filled again
    };

    Stream* FindStream(StreamId id) {
        auto it = streams_.find(id);
        return it == streams_.end() || !it->second.source ? nullptr : &it->second;
    }

    // Buffers the device has played go back to be filled again.
    void Reclaim(Stream& st) {
        ALint done = 0;
        alGetSourcei(st.source, AL_BUFFERS_PROCESSED, &done);
        while (done-- > 0 && !st.queued.empty()) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(st.source, 1, &buffer);
            st.queued.pop_front();
            st.spare.push_back(buffer);
        }
    }

    // Stopping the source and detaching its queue come before the deletions, because attached
    // buffers cannot be deleted. The reset at the end leaves source at 0, so a second call does
    // nothing.
    void DropStream(Stream& st) {
        if (!st.source) return;
        alSourceStop(st.source);
        alSourcei(st.source, AL_BUFFER, 0);
        alDeleteSources(1, &st.source);
        for (const auto& [buffer, n] : st.queued) alDeleteBuffers(1, &buffer);
        for (ALuint buffer : st.spare) alDeleteBuffers(1, &buffer);
        st = Stream{};
    }

    struct Voice {
        AssetRef<AudioClip> clip;
        ALuint source = 0;
        float volume = 1, pitch = 1;
        bool loop = false;
        Placement placement;
    };
    // The weak pointer lets the cache notice that a clip is gone without keeping it alive. For a
    // mono clip native and mono are the same buffer.
    struct Buffers {
        std::weak_ptr<const AudioClip> clip;
        ALuint native = 0, mono = 0;
    };

    static ALfloat AlPitch(float pitch) {
        // OpenAL has no backwards playback and stalls at 0; the service counts time with |pitch|.
        const float p = std::isfinite(pitch) ? std::fabs(pitch) : 1.f;
        // Examples: -1.5 plays at 1.5, 0 at 0.01 and 40 at 16. A pitch that is not finite was
        // replaced by 1 above.
        return std::clamp(p, 0.01f, 16.f);
    }

    Voice* Find(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }

    void DeleteBuffers(Buffers& b) {
        if (b.native) alDeleteBuffers(1, &b.native);
        // A mono clip's shared buffer must be deleted only once.
        if (b.mono && b.mono != b.native) alDeleteBuffers(1, &b.mono);
        b.native = b.mono = 0;
    }

    // Returns 0 when the device refuses the samples, having freed any buffer it made. Any channel
    // count but 2 is treated as mono, so Begin filters the counts beforehand.
    ALuint Upload(const std::vector<float>& samples, int channels, int frequency) {
        const std::vector<int16_t> pcm = ToPcm16(samples);
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), frequency);
        if (alGetError() != AL_NO_ERROR) {
            if (buffer) alDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    }

    // The clip's buffer, uploaded on first use; the mono one for voices placed in the world.
    ALuint BufferFor(const AssetRef<AudioClip>& clip, bool spatial) {
        Buffers& b = buffers_[clip.get()];
        if (b.clip.expired() || b.clip.lock() != clip) {
            // A clip freed and another loaded at the same address.
            DeleteBuffers(b);
            b.clip = clip;
        }
        if (!b.native && !b.mono) {
            b.native = Upload(clip->data, clip->channels, clip->frequency);
            if (clip->channels == 1) b.mono = b.native;
            if (!b.native) {
                log::EngineWarning("audio: the device refused the samples of " + clip->path);
                return 0;
            }
        }
        // OpenAL places only mono buffers in space, so a stereo clip is mixed down the first time
        // it is needed. Halving the sum keeps it within -1..1: 1 and 0.5 give 0.75.
        if (spatial && !b.mono) {
            std::vector<float> mix(size_t(clip->samples));
            for (size_t i = 0; i < mix.size(); ++i)
                mix[i] = 0.5f * (clip->data[2 * i] + clip->data[2 * i + 1]);
            b.mono = Upload(mix, 1, clip->frequency);
        }
        return spatial ? b.mono : b.native;
    }

    void Place(Voice& v) {
        const Placement& p = v.placement;
        if (p.spatial) {
            ALfloat at[3];
            ToAl(p.position, at);
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(v.source, AL_POSITION, at);
            alSourcef(v.source, AL_REFERENCE_DISTANCE, p.minDistance);
            alSourcef(v.source, AL_MAX_DISTANCE, p.maxDistance);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.f);
        } else {
            // Pinned to the listener, so it sounds the same wherever the camera goes.
            const ALfloat zero[3] = {0, 0, 0};
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(v.source, AL_POSITION, zero);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.f);
        }
    }

    // Makes a source for the voice and starts it at offset seconds. The voice must have no source
    // at this point, or the old handle would be overwritten. On failure source stays 0, and the
    // voice keeps its settings but is not heard.
    void Begin(Voice& v, double offset) {
        if (!v.clip || v.clip->samples <= 0 || v.clip->frequency <= 0 ||
            (v.clip->channels != 1 && v.clip->channels != 2))
            return;
        const ALuint buffer = BufferFor(v.clip, v.placement.spatial);
        if (!buffer) return;
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            v.source = 0;
            // Warned once per backend, since a busy scene could otherwise repeat it for every
            // sound over the limit.
            if (!warnedSources_) {
                warnedSources_ = true;
                log::EngineWarning("audio: the device has no free source; " + v.clip->path +
                                   " and later sounds beyond the limit are not heard");
            }
            return;
        }
        alSourcei(v.source, AL_BUFFER, ALint(buffer));
        alSourcef(v.source, AL_GAIN, std::max(0.f, v.volume));
        alSourcef(v.source, AL_PITCH, AlPitch(v.pitch));
        alSourcei(v.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        Place(v);
        const double length = v.clip->length();
        if (offset > 0 && length > 0)
            alSourcef(v.source, AL_SEC_OFFSET, ALfloat(std::fmod(offset, length)));
        alSourcePlay(v.source);
    }

    void ReapDrained() {
        // Runs backwards so that erasing an entry does not shift those still to be visited.
        for (size_t i = draining_.size(); i-- > 0;) {
            ALint state = 0;
            alGetSourcei(draining_[i], AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) continue;
            alDeleteSources(1, &draining_[i]);
            draining_.erase(draining_.begin() + std::ptrdiff_t(i));
        }
    }

    void DropSource(Voice& v) {
        if (!v.source) return;
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
        v.source = 0;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::unordered_map<StreamId, Stream> streams_;
    // Keyed by address, which can be reused once a clip is freed, so BufferFor checks the weak
    // pointer before trusting an entry.
    std::map<const AudioClip*, Buffers> buffers_;
    std::vector<ALuint> draining_;  // sources left to play out their last moments
    bool warnedSources_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeDeviceAudioBackend() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        log::EngineWarning("audio: no sound device could be opened; the game plays silent");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Each failure path releases what was opened so far, the context before its device, and the
    // null result tells the caller there is no backend.
    if (!context || !alcMakeContextCurrent(context)) {
        log::EngineWarning("audio: the sound device refused a context; the game plays silent");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    log::EngineInfo(std::string("audio: playing through ") + (name ? name : "the default device"));
    return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace sh
