// The audio service: the voices that are playing, their clock, the master volume and the
// backend that makes them heard. Playback time is counted in real (unscaled) frame time, so a
// sound keeps playing when the game's time scale is 0, as pause menus expect; only Audio's
// own pause holds it. The headless runner uses the silent backend; the window plugs a device
// backend in through AudioBackend. Music plays as streams: the service decodes each a block at a
// time and keeps the backend's short queue topped up, so a track is never held decoded.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/OggStream.h"
#include "platform/core/Engine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace sh {

class AudioSource;

using VoiceId = uint64_t;
using StreamId = uint64_t;

// What a device needs to hear a voice. The service owns the timing; a backend only starts,
// stops and adjusts what it is told.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // `offset`: seconds into the clip to start from.
    virtual void StartVoice(VoiceId id, const AssetRef<AudioClip>& clip, float volume, float pitch,
                            bool loop, double offset) = 0;
    virtual void StopVoice(VoiceId id) = 0;
    virtual void SetVolume(VoiceId id, float volume) = 0;
    virtual void SetPitch(VoiceId id, float pitch) = 0;
    virtual void SetLoop(VoiceId id, bool loop) = 0;
    virtual void SetPaused(VoiceId id, bool paused) = 0;
    // Where a voice sounds from, in world units. A voice that is not `spatial` sounds at the
    // listener (interface sounds); a spatial one fades with distance from `minDistance` on and
    // grows no quieter past `maxDistance`. Sent before StartVoice and whenever it changes.
    struct Placement {
        bool spatial = false;
        Vec3 position{0, 0, 0};
        float minDistance = 1, maxDistance = 500;
        bool operator==(const Placement&) const = default;
    };
    virtual void SetPlacement(VoiceId id, const Placement& placement) {}
    // The ears: the main camera's place and facing, sent each frame one is found.
    virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {}

    // Streams: sound handed over a block at a time, heard at the listener, in order. A stream
    // plays what it was given and falls quiet when it runs dry until more comes.
    virtual void OpenStream(StreamId id, int channels, int frequency, float volume) {}
    // Sample frames given to the stream and not yet heard.
    virtual size_t StreamQueued(StreamId id) { return 0; }
    virtual void QueueStream(StreamId id, const int16_t* interleaved, size_t frames) {}
    virtual void SetStreamVolume(StreamId id, float volume) {}
    virtual void SetStreamPaused(StreamId id, bool paused) {}
    virtual void CloseStream(StreamId id) {}
    // The frame's real time, for a backend with no sound card to keep time for it.
    virtual void Advance(double seconds) {}
};

// Hears nothing, but plays streams on the frame clock so that what would be heard, and when,
// can be asked.
class SilentBackend : public AudioBackend {
public:
    void StartVoice(VoiceId, const AssetRef<AudioClip>&, float, float, bool, double) override {}
    void StopVoice(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetPitch(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    void SetPaused(VoiceId, bool) override {}

    void OpenStream(StreamId id, int channels, int frequency, float volume) override;
    size_t StreamQueued(StreamId id) override;
    void QueueStream(StreamId id, const int16_t* interleaved, size_t frames) override;
    void SetStreamVolume(StreamId id, float volume) override;
    void SetStreamPaused(StreamId id, bool paused) override;
    void CloseStream(StreamId id) override;
    void Advance(double seconds) override;

    struct Heard {
        int channels = 0, frequency = 0;
        float volume = 0;
        bool paused = false;
        int64_t playedFrames = 0;
        // The RMS of what was heard over the last Advance, at the stream's volume: what a
        // player would hear of it, on a 0..1 scale.
        double level = 0;
    };
    // Null once the stream is closed.
    const Heard* Stream(StreamId id) const;

private:
    struct Queued {
        Heard heard;
        std::vector<int16_t> samples;  // not yet heard, interleaved
        size_t head = 0;               // samples of it already heard
    };
    std::map<StreamId, Queued> streams_;
};

class Audio : public EngineSystem {
public:
    // Registers the WAV loader for AudioClip assets and installs the service (once).
    static Audio& Install(Engine& engine);
    // The engine's audio service, installed on first use.
    static Audio& Of(Engine& engine);

    // The master volume (0..1) and pause of an engine, as the listener's settings.
    static void SetMasterVolume(Engine& engine, float volume);
    static float MasterVolume(Engine& engine);
    static void SetPaused(Engine& engine, bool paused);
    static bool Paused(Engine& engine);
    // Silences every voice whatever the master volume says, and gives the chosen volumes back
    // when lifted: a sound switch that the volume setting cannot overrule.
    static void SetMuted(Engine& engine, bool muted);
    static bool Muted(Engine& engine);
    // The music's own volume (0..1) under the master volume, apart from the effects'.
    static void SetMusicVolume(Engine& engine, float volume);
    static float MusicVolume(Engine& engine);
    // The sound effects' share of the master volume (0..1): every voice an AudioSource plays.
    // A player turns effects down apart from the music, which does not play through sources.
    static void SetEffectsVolume(Engine& engine, float volume);
    static float EffectsVolume(Engine& engine);

    explicit Audio(Engine& engine);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Advances every voice by the frame's real time.
    void OnInput(Engine& engine) override;

    // For AudioSource.
    VoiceId Start(AudioSource& source, AssetRef<AudioClip> clip, float volumeScale, bool main);
    void StopVoices(const AudioSource& source, bool mainOnly);
    void PauseVoices(const AudioSource& source, bool paused);
    bool IsPlaying(const AudioSource& source) const;
    // Seconds into the main voice's clip; 0 when it has none.
    double MainTime(const AudioSource& source) const;
    size_t voiceCount() const { return voices_.size(); }

    // Music: plays `track` from its start (and over again when `loop`) at `volume` (0..1, the
    // track's own share, under the music and master volumes). A track that cannot be decoded,
    // or turns out damaged while it plays, logs a line naming it and is silent.
    StreamId PlayStream(const AssetRef<MusicTrack>& track, bool loop, float volume);
    void SetStreamVolume(StreamId id, float volume);
    void StopStream(StreamId id);
    // Until an unlooped track has been heard to its end (or stopped, or failed).
    bool StreamPlaying(StreamId id) const;
    size_t streamCount() const { return streams_.size(); }
    // Sample frames a stream keeps decoded ahead of the listener, at most.
    static constexpr size_t kStreamBlockFrames = 4096;
    static constexpr size_t kStreamBlocks = 4;

private:
    struct Voice {
        VoiceId id;
        Handle source;
        AssetRef<AudioClip> clip;
        float volumeScale;
        bool main;
        bool paused = false;
        int64_t startFrame;
        double position = 0;  // seconds into the clip
        float sentVolume, sentPitch;
        bool sentLoop;
        AudioBackend::Placement sentPlacement;
    };
    void UpdateListener();
    float EffectiveVolume(const AudioSource& s, const Voice& v) const;
    void Sync(Voice& v, const AudioSource& s);
    void Remove(size_t index);
    struct Stream {
        std::unique_ptr<OggStream> decoder;
        std::string path;
        float volume = 1;
        float sentVolume = 0;
    };
    float StreamGain(const Stream& s) const;
    void PumpStreams(double dt);

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    float master_ = 1;
    float effects_ = 1;
    bool paused_ = false;
    bool muted_ = false;
    float music_ = 1;
    std::map<StreamId, Stream> streams_;
    StreamId nextStream_ = 1;
    std::vector<int16_t> block_;  // one block of decoded samples, reused by every stream
    Handle listener_{};           // the object tagged MainCamera, found again when it goes
};

}  // namespace sh
