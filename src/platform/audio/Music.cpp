/*
 * Keeps one entry per named channel and moves its weight toward a target each frame, sending the
 * result to the Audio stream that plays its track. Play, FadeTo and Stop set the target and pace,
 * and apply the weight themselves only when the change is immediate. OnAfterUpdate advances the
 * fades and drops a channel once its fade-out reaches zero. Whether a track is still sounding is
 * asked of Audio, since a channel holds only the stream id.
 */
#include "platform/audio/Music.h"

#include "platform/core/Numbers.h"

#include <cmath>

namespace sh {

// The pace is set by the full 0..1 range, not by the distance left: from 0.2 to 1 with 2 seconds
// and a dt of 0.5 the step is 0.25, giving 0.45. The min and max stop it at the target, and a
// negative or non-finite dt moves nothing.
float FadeStep(float from, float to, float seconds, float dt) {
    if (!std::isfinite(to)) return std::isfinite(from) ? from : 0.f;
    if (!std::isfinite(from)) return to;
    if (!(seconds > 0) || !std::isfinite(seconds)) return to;
    const float step = std::isfinite(dt) ? std::max(0.f, dt) / seconds : 0.f;
    return from < to ? std::min(to, from + step) : std::max(to, from - step);
}

CrossFade CrossFadeWeights(float mix) {
    const float m = std::isfinite(mix) ? Clamp01(mix) : 0.f;
    constexpr float kQuarterTurn = 1.57079632679f;
    // The ends are returned as exact numbers because the cosine of a rounded quarter turn is not
    // quite 0. Halfway, both weights are about 0.707, whose squares add up to 1.
    if (m <= 0) return {1, 0};
    if (m >= 1) return {0, 1};
    return {std::cos(m * kQuarterTurn), std::sin(m * kQuarterTurn)};
}

Music& Music::Of(Engine& engine) {
    if (Music* m = engine.Get<Music>()) return *m;
    Audio::Of(engine);
    Music* m = engine.Install(std::make_shared<Music>(engine));
    engine.AddSystem(m);
    return *m;
}

Music::Music(Engine& engine) : engine_(engine) {}

Music::~Music() {
    // Get may return null here, in which case there are no streams left to stop.
    if (Audio* a = engine_.Get<Audio>())
        for (auto& [name, c] : channels_) a->StopStream(c.stream);
    engine_.RemoveSystem(this);
}

void Music::Send(Channel& c) {
    if (c.stream) Audio::Of(engine_).SetStreamVolume(c.stream, c.weight);
}

void Music::Play(const std::string& channel, const AssetRef<MusicTrack>& track, bool loop,
                 float weight, float seconds) {
    Audio& audio = Audio::Of(engine_);
    Channel& c = channels_[channel];
    // A track that has run out no longer counts as the same one, so playing it again starts it
    // from the beginning.
    const bool same = c.track && c.track == track && audio.StreamPlaying(c.stream);
    if (!same) {
        audio.StopStream(c.stream);
        c = Channel{};
        c.track = track;
        // A channel that was silent fades in from nothing; one whose track changed is cut.
        if (track) c.stream = audio.PlayStream(track, loop, 0.f);
    }
    // Cancels a Stop still fading, or the channel would be dropped at its next zero weight.
    c.stopWhenSilent = false;
    c.target = std::isfinite(weight) ? Clamp01(weight) : 0.f;
    c.seconds = seconds;
    if (!(seconds > 0)) c.weight = c.target;
    Send(c);
}

void Music::FadeTo(const std::string& channel, float weight, float seconds) {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return;
    Channel& c = it->second;
    c.target = std::isfinite(weight) ? Clamp01(weight) : 0.f;
    c.seconds = seconds;
    c.stopWhenSilent = false;
    if (!(seconds > 0)) c.weight = c.target;
    Send(c);
}

void Music::Stop(const std::string& channel, float seconds) {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return;
    FadeTo(channel, 0, seconds);
    // Must come after FadeTo, which clears this flag.
    it->second.stopWhenSilent = true;
    // An immediate stop, or one on a channel already silent, ends here rather than waiting for the
    // next update.
    if (it->second.weight <= 0) {
        Audio::Of(engine_).StopStream(it->second.stream);
        channels_.erase(it);
    }
}

void Music::StopAll() {
    Audio& audio = Audio::Of(engine_);
    for (auto& [name, c] : channels_) audio.StopStream(c.stream);
    channels_.clear();
}

float Music::Weight(const std::string& channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? 0.f : it->second.weight;
}

bool Music::Playing(const std::string& channel) const {
    auto it = channels_.find(channel);
    const Audio* audio = engine_.Get<Audio>();
    return it != channels_.end() && audio && audio->StreamPlaying(it->second.stream);
}

StreamId Music::StreamOf(const std::string& channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? 0 : it->second.stream;
}

AssetRef<MusicTrack> Music::TrackOf(const std::string& channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? nullptr : it->second.track;
}

void Music::OnAfterUpdate(Engine& engine) {
    const float dt = float(engine.clock().unscaledDeltaTime);
    Audio& audio = Audio::Of(engine_);
    for (auto it = channels_.begin(); it != channels_.end();) {
        Channel& c = it->second;
        c.weight = FadeStep(c.weight, c.target, c.seconds, dt);
        Send(c);
        if (c.stopWhenSilent && c.weight <= 0) {
            audio.StopStream(c.stream);
            // Erasing invalidates this iterator, so the loop goes on from the one erase returns.
            it = channels_.erase(it);
            continue;
        }
        ++it;
    }
}

}  // namespace sh
