// The game's music as named channels, each playing one track at a weight that moves toward a
// target over a given time: a cue fades in over another and out again without either being
// cut. The weights scale the music volume, which the master volume and the mute scale in turn.
// Fades run on real frame time, so they go on while the game's time stands still.
#pragma once

#include "platform/audio/Audio.h"

#include <map>
#include <string>

namespace sh {

// The weight `dt` seconds on from `from`, moving toward `to` at the pace that would cover the
// whole 0..1 range in `seconds` (0 or less: there at once).
float FadeStep(float from, float to, float seconds, float dt);

// The two weights of a cross-fade `mix` of the way (0..1) from one track to another, keeping
// the loudness of the sum even (equal power) so the middle of a fade does not dip.
struct CrossFade {
    float out = 1, in = 0;
};
CrossFade CrossFadeWeights(float mix);

class Music : public EngineSystem {
public:
    static Music& Of(Engine& engine);

    explicit Music(Engine& engine);
    ~Music() override;
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Plays `track` on `channel`, its weight moving to `weight` over `seconds`. The channel's
    // track already playing there goes on where it is; another track on it is replaced. A
    // null track silences the channel.
    void Play(const std::string& channel, const AssetRef<MusicTrack>& track, bool loop,
              float weight, float seconds);
    void FadeTo(const std::string& channel, float weight, float seconds);
    // Fades the channel out over `seconds` and then stops its track.
    void Stop(const std::string& channel, float seconds);
    void StopAll();

    float Weight(const std::string& channel) const;
    // Whether the channel has a track that is still heard (a sting that ended is not).
    bool Playing(const std::string& channel) const;
    StreamId StreamOf(const std::string& channel) const;
    AssetRef<MusicTrack> TrackOf(const std::string& channel) const;

    void OnAfterUpdate(Engine& engine) override;

private:
    struct Channel {
        AssetRef<MusicTrack> track;
        StreamId stream = 0;
        float weight = 0, target = 0, seconds = 0;
        bool stopWhenSilent = false;
    };
    void Send(Channel& c);

    Engine& engine_;
    std::map<std::string, Channel> channels_;
};

}  // namespace sh
