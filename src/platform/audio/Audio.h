// The audio service: the voices that are playing, their clock, the master volume and the
// backend that makes them heard. Playback time is counted in real (unscaled) frame time, so a
// sound keeps playing when the game's time scale is 0, as pause menus expect; only Audio's
// own pause holds it. The headless runner uses the silent backend; the window plugs a device
// backend in through AudioBackend.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sh {

class AudioSource;

using VoiceId = uint64_t;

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
};

class SilentBackend : public AudioBackend {
public:
    void StartVoice(VoiceId, const AssetRef<AudioClip>&, float, float, bool, double) override {}
    void StopVoice(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetPitch(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    void SetPaused(VoiceId, bool) override {}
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

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    float master_ = 1;
    float effects_ = 1;
    bool paused_ = false;
    bool muted_ = false;
    Handle listener_{};  // the object tagged MainCamera, found again when it goes
};

}  // namespace sh
