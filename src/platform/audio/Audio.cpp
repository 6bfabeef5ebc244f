/*
 * Keeps the sounding voices and the music streams, and passes their state to a replaceable
 * backend. On each frame OnInput pumps the streams, updates the listener, moves the voices'
 * positions on, drops voices that ended or lost their source, and sends changes in the others
 * through Sync. The volume and mute setters store a value and push it out at once by the same Sync
 * and PumpStreams. The sent values held in each voice and stream record what the backend was last
 * told, so they must change together with the call that sends them.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Numbers.h"

#include <cmath>

namespace sh {

namespace {
// Positions are sums of many small steps and can land a hair short of the clip's length: ten steps
// of 0.1 add up to just under 1.0. This slack, in seconds, ends the voice on that frame instead of
// one later.
constexpr double kEndEpsilon = 1e-9;

// NaN and both infinities become silence; an infinite volume does not become 1.
float Clean01(float v) {
    return std::isfinite(v) ? Clamp01(v) : 0.f;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The blend acts as a switch: 0.49 gives a voice at the listener, 0.5 a fully spatial one. A voice
// that is not spatial keeps the default placement, so moving its source causes no backend calls.
// The far distance is never below the near one: 10 and 5 become 10 and 10.
AudioBackend::Placement PlacementOf(const AudioSource& s) {
    AudioBackend::Placement p;
    p.spatial = std::isfinite(s.spatialBlend) && s.spatialBlend >= 0.5f;
    if (!p.spatial) return p;
    const Vec3 at = s.transform()->position();
    if (Finite(at)) p.position = at;
    p.minDistance = std::isfinite(s.minDistance) ? std::max(0.01f, s.minDistance) : 1.f;
    p.maxDistance = std::isfinite(s.maxDistance) ? std::max(p.minDistance, s.maxDistance) : 500.f;
    return p;
}

}  // namespace

void SilentBackend::OpenStream(StreamId id, int channels, int frequency, float volume) {
    Queued& q = streams_[id];
    // Opening an id again drops its old queue and its played count.
    q = Queued{};
    q.heard.channels = channels;
    q.heard.frequency = frequency;
    q.heard.volume = volume;
}

size_t SilentBackend::StreamQueued(StreamId id) {
    auto it = streams_.find(id);
    // The channel check also guards the division below.
    if (it == streams_.end() || it->second.heard.channels <= 0) return 0;
    const Queued& q = it->second;
    // Samples turn into frames here: 8192 stereo samples with 2048 already heard leave 3072
    // frames.
    return (q.samples.size() - q.head) / size_t(q.heard.channels);
}

void SilentBackend::QueueStream(StreamId id, const int16_t* interleaved, size_t frames) {
    auto it = streams_.find(id);
    if (it == streams_.end() || it->second.heard.channels <= 0) return;
    Queued& q = it->second;
    // What was heard goes before more is kept, so the queue stays as short as the service keeps
    // the device's.
    q.samples.erase(q.samples.begin(), q.samples.begin() + std::ptrdiff_t(q.head));
    q.head = 0;
    // The samples are copied, which lets the caller reuse its one block for the next read.
    q.samples.insert(q.samples.end(), interleaved, interleaved + frames * size_t(q.heard.channels));
}

void SilentBackend::SetStreamVolume(StreamId id, float volume) {
    if (auto it = streams_.find(id); it != streams_.end()) it->second.heard.volume = volume;
}

void SilentBackend::SetStreamPaused(StreamId id, bool paused) {
    if (auto it = streams_.find(id); it != streams_.end()) it->second.heard.paused = paused;
}

void SilentBackend::CloseStream(StreamId id) {
    streams_.erase(id);
}

void SilentBackend::Advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    for (auto& [id, q] : streams_) {
        Heard& h = q.heard;
        if (h.paused || h.channels <= 0) continue;
        // Rounding to whole frames before multiplying keeps the channels in step: 0.01 s at 44100
        // Hz is 441 frames, or 882 stereo samples.
        const size_t want = size_t(std::llround(seconds * h.frequency)) * size_t(h.channels);
        // When the queue is shorter than the time asked for, n falls below want, but the mean is
        // still taken over want. A steady 0.5 that lasts half the time gives sqrt(0.25 / 2), about
        // 0.35, before the volume.
        const size_t n = std::min(want, q.samples.size() - q.head);
        double sum = 0;
        for (size_t i = q.head; i < q.head + n; ++i) {
            const double x = q.samples[i] / 32768.0;
            sum += x * x;
        }
        // Running dry is heard as silence for the rest of the time.
        h.level = want > 0 ? std::sqrt(sum / double(want)) * h.volume : 0.0;
        q.head += n;
        h.playedFrames += int64_t(n / size_t(h.channels));
    }
}

// The pointer stays good until that stream is closed, since map entries do not move when others
// come and go.
const SilentBackend::Heard* SilentBackend::Stream(StreamId id) const {
    auto it = streams_.find(id);
    return it == streams_.end() ? nullptr : &it->second.heard;
}

Audio& Audio::Install(Engine& engine) {
    // The early return keeps a second call from registering the loaders or adding the system
    // again.
    if (Audio* a = engine.Get<Audio>()) return *a;
    engine.assets().RegisterLoader<AudioClip>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            return LoadWavFile(full, error);
        });
    engine.assets().RegisterLoader<MusicTrack>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            return LoadOggFile(full, error);
        });
    Audio* a = engine.Install(std::make_shared<Audio>(engine));
    engine.AddSystem(a);
    return *a;
}

Audio& Audio::Of(Engine& engine) {
    return Install(engine);
}

void Audio::SetMasterVolume(Engine& engine, float volume) {
    if (!std::isfinite(volume)) {
        log::EngineWarning("master volume " + FixedText(volume) + " ignored");
        return;
    }
    Audio& a = Of(engine);
    a.master_ = Clamp01(volume);
    for (Voice& v : a.voices_)
        if (auto* s = static_cast<AudioSource*>(Object::Resolve(v.source))) a.Sync(v, *s);
    // A step of zero resends the gains and tops up the queues without letting any time pass.
    a.PumpStreams(0);
}

// Reading a setting does not install the service; without one the answer is the default.
float Audio::MasterVolume(Engine& engine) {
    const Audio* a = engine.Get<Audio>();
    return a ? a->master_ : 1.f;
}

void Audio::SetPaused(Engine& engine, bool paused) {
    Audio& a = Of(engine);
    if (a.paused_ == paused) return;
    a.paused_ = paused;
    // Both pauses are combined, so lifting the engine's pause leaves a voice quiet if its own
    // source paused it.
    for (Voice& v : a.voices_) a.backend_->SetPaused(v.id, v.paused || paused);
    for (auto& [id, s] : a.streams_) a.backend_->SetStreamPaused(id, paused);
}

bool Audio::Paused(Engine& engine) {
    const Audio* a = engine.Get<Audio>();
    return a && a->paused_;
}

void Audio::SetMuted(Engine& engine, bool muted) {
    Audio& a = Of(engine);
    if (a.muted_ == muted) return;
    // The stored volumes are left alone; the gain functions return 0 while this is set.
    a.muted_ = muted;
    for (Voice& v : a.voices_)
        if (auto* s = static_cast<AudioSource*>(Object::Resolve(v.source))) a.Sync(v, *s);
    a.PumpStreams(0);
}

void Audio::SetMusicVolume(Engine& engine, float volume) {
    if (!std::isfinite(volume)) {
        log::EngineWarning("music volume " + FixedText(volume) + " ignored");
        return;
    }
    Audio& a = Of(engine);
    a.music_ = Clamp01(volume);
    // The music volume enters only StreamGain, so no voice needs a Sync here.
    a.PumpStreams(0);
}

float Audio::MusicVolume(Engine& engine) {
    const Audio* a = engine.Get<Audio>();
    return a ? a->music_ : 1.f;
}

void Audio::SetEffectsVolume(Engine& engine, float volume) {
    if (!std::isfinite(volume)) {
        log::EngineWarning("effects volume " + FixedText(volume) + " ignored");
        return;
    }
    Audio& a = Of(engine);
    a.effects_ = Clamp01(volume);
    // The effects volume enters only EffectiveVolume, so the streams need no pump here.
    for (Voice& v : a.voices_)
        if (auto* s = static_cast<AudioSource*>(Object::Resolve(v.source))) a.Sync(v, *s);
}

float Audio::EffectsVolume(Engine& engine) {
    const Audio* a = engine.Get<Audio>();
    return a ? a->effects_ : 1.f;
}

bool Audio::Muted(Engine& engine) {
    const Audio* a = engine.Get<Audio>();
    return a && a->muted_;
}

Audio::Audio(Engine& engine) : engine_(engine), backend_(std::make_unique<SilentBackend>()) {}

Audio::~Audio() {
    // The backend is a member and still alive here, so it can be told to let go of everything
    // before it is destroyed.
    for (const Voice& v : voices_) backend_->StopVoice(v.id);
    for (const auto& [id, s] : streams_) backend_->CloseStream(id);
    engine_.RemoveSystem(this);
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null means going back to silence; backend_ is dereferenced without checks elsewhere and must
    // never be null.
    if (!backend) backend = std::make_unique<SilentBackend>();
    // The old backend is closed down before it is replaced, as the ids live on in the new one.
    for (const Voice& v : voices_) backend_->StopVoice(v.id);
    for (const auto& [id, s] : streams_) backend_->CloseStream(id);
    backend_ = std::move(backend);
    // Music goes on from what was decoded next; the little the old queue held is skipped.
    for (auto& [id, s] : streams_) {
        backend_->OpenStream(id, s.decoder->channels(), s.decoder->frequency(), s.sentVolume);
        if (paused_) backend_->SetStreamPaused(id, true);
    }
    // What plays carries on in the new backend from where it is.
    for (Voice& v : voices_) {
        // The placement goes first, as the interface promises, so a distant sound does not start
        // at the listener.
        backend_->SetPlacement(v.id, v.sentPlacement);
        backend_->StartVoice(v.id, v.clip, v.sentVolume, v.sentPitch, v.sentLoop, v.position);
        if (v.paused || paused_) backend_->SetPaused(v.id, true);
    }
}

float Audio::EffectiveVolume(const AudioSource& s, const Voice& v) const {
    if (s.mute || muted_) return 0.f;
    // The scale has no upper limit, so a one-off can be louder than its source: volume 0.5 with
    // scale 2 and master 0.5 gives 0.5.
    const float scale = std::isfinite(v.volumeScale) ? std::max(0.f, v.volumeScale) : 0.f;
    return Clean01(s.volume) * scale * master_ * effects_;
}

// Each value is cleaned before it is compared. A NaN let through would differ from itself and be
// sent again on every frame.
void Audio::Sync(Voice& v, const AudioSource& s) {
    const float volume = EffectiveVolume(s, v);
    if (volume != v.sentVolume) backend_->SetVolume(v.id, v.sentVolume = volume);
    const float pitch = std::isfinite(s.pitch) ? s.pitch : 1.f;
    if (pitch != v.sentPitch) backend_->SetPitch(v.id, v.sentPitch = pitch);
    // Only the main voice follows the source's loop setting; the others play once.
    const bool loop = v.main && s.loop;
    if (loop != v.sentLoop) backend_->SetLoop(v.id, v.sentLoop = loop);
    const AudioBackend::Placement placement = PlacementOf(s);
    if (!(placement == v.sentPlacement)) backend_->SetPlacement(v.id, v.sentPlacement = placement);
}

void Audio::UpdateListener() {
    auto* camera = static_cast<GameObject*>(Object::Resolve(listener_));
    // The remembered camera is checked each time, because it may be destroyed, switched off or
    // given another tag.
    if (!camera || !camera->activeInHierarchy() || !camera->CompareTag("MainCamera")) {
        camera = nullptr;
        listener_ = Handle{};
        // Every object has a transform, so their list is every object in the hierarchy's order.
        engine_.ForEachComponent<Transform>([&](Transform& t) {
            if (t.CompareTag("MainCamera")) camera = t.gameObject();
            return !camera;
        });
        if (camera) listener_ = camera->GetHandle();
    }
    if (!camera) return;
    const Transform* t = camera->transform();
    const Quat q = t->rotation();
    // With a broken position nothing is sent, and the backend keeps the last listener it was
    // given.
    if (Finite(t->position())) backend_->SetListener(t->position(), Forward(q), Up(q));
}

VoiceId Audio::Start(AudioSource& source, AssetRef<AudioClip> clip, float volumeScale, bool main) {
    // A source has at most one main voice, so the old one makes way; voices that are not main may
    // overlap.
    if (main) StopVoices(source, true);
    Voice v{};
    v.id = nextId_++;
    v.source = source.GetHandle();
    v.clip = std::move(clip);
    v.volumeScale = volumeScale;
    v.main = main;
    // OnInput compares this with the current frame so as not to advance the voice in the frame it
    // began.
    v.startFrame = engine_.clock().frameCount;
    v.sentVolume = EffectiveVolume(source, v);
    v.sentPitch = std::isfinite(source.pitch) ? source.pitch : 1.f;
    v.sentLoop = main && source.loop;
    v.sentPlacement = PlacementOf(source);
    backend_->SetPlacement(v.id, v.sentPlacement);
    backend_->StartVoice(v.id, v.clip, v.sentVolume, v.sentPitch, v.sentLoop, 0.0);
    if (paused_) backend_->SetPaused(v.id, true);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// Later voices shift down by one, so a caller must look at the same index again and drop its
// references into the list.
void Audio::Remove(size_t index) {
    backend_->StopVoice(voices_[index].id);
    voices_.erase(voices_.begin() + std::ptrdiff_t(index));
}

void Audio::StopVoices(const AudioSource& source, bool mainOnly) {
    const Handle h = source.GetHandle();
    // Walking backwards keeps the indexes still to be visited valid while Remove erases.
    for (size_t i = voices_.size(); i-- > 0;)
        if (voices_[i].source == h && (!mainOnly || voices_[i].main)) Remove(i);
}

void Audio::PauseVoices(const AudioSource& source, bool paused) {
    const Handle h = source.GetHandle();
    for (Voice& v : voices_) {
        if (v.source != h || v.paused == paused) continue;
        v.paused = paused;
        // A voice resumed during the engine's pause stays held in the backend until that is lifted
        // too.
        backend_->SetPaused(v.id, paused || paused_);
    }
}

// Voices that are not main count as well, and the engine's own pause does not make this false.
bool Audio::IsPlaying(const AudioSource& source) const {
    const Handle h = source.GetHandle();
    for (const Voice& v : voices_)
        if (v.source == h && !v.paused) return true;
    return false;
}

double Audio::MainTime(const AudioSource& source) const {
    const Handle h = source.GetHandle();
    for (const Voice& v : voices_)
        if (v.source == h && v.main) return v.position;
    return 0;
}

float Audio::StreamGain(const Stream& s) const {
    if (muted_) return 0.f;
    return Clean01(s.volume) * music_ * master_;
}

StreamId Audio::PlayStream(const AssetRef<MusicTrack>& track, bool loop, float volume) {
    const std::string path = track ? track->path : std::string("(no track)");
    auto decoder = std::make_unique<OggStream>(track, loop);
    if (!decoder->fault().empty()) {
        log::EngineWarning("music: " + path + " cannot be played (" + decoder->fault() +
                           "); that track stays silent");
        // Ids start at 1, so 0 can stand for no stream.
        return 0;
    }
    const StreamId id = nextStream_++;
    Stream& s = streams_[id];
    s.decoder = std::move(decoder);
    s.path = path;
    s.volume = std::isfinite(volume) ? volume : 0.f;
    s.sentVolume = StreamGain(s);
    backend_->OpenStream(id, s.decoder->channels(), s.decoder->frequency(), s.sentVolume);
    if (paused_) backend_->SetStreamPaused(id, true);
    // Fills the queue now rather than on the next frame. The pump may erase the stream if its
    // decoder reports a fault, so `s` must not be used after this.
    PumpStreams(0);
    return id;
}

void Audio::SetStreamVolume(StreamId id, float volume) {
    auto it = streams_.find(id);
    if (it == streams_.end()) return;
    Stream& s = it->second;
    // The value is stored unclamped; StreamGain limits it to 0..1 when it is used.
    s.volume = std::isfinite(volume) ? volume : 0.f;
    const float gain = StreamGain(s);
    if (gain != s.sentVolume) backend_->SetStreamVolume(id, s.sentVolume = gain);
}

void Audio::StopStream(StreamId id) {
    if (streams_.erase(id)) backend_->CloseStream(id);
}

bool Audio::StreamPlaying(StreamId id) const {
    return streams_.count(id) != 0;
}

void Audio::PumpStreams(double dt) {
    // Time passes first, so that what was just heard makes room for new blocks in the same call.
    if (dt > 0) backend_->Advance(dt);
    for (auto it = streams_.begin(); it != streams_.end();) {
        const StreamId id = it->first;
        Stream& s = it->second;
        const float gain = StreamGain(s);
        if (gain != s.sentVolume) backend_->SetStreamVolume(id, s.sentVolume = gain);
        const size_t channels = size_t(s.decoder->channels());
        block_.resize(kStreamBlockFrames * channels);
        size_t queued = backend_->StreamQueued(id);
        // A block is read only if all of it fits under the limit of 4 × 4096 = 16384 frames: with
        // 12288 queued one more goes in, with 12289 none does.
        while (!s.decoder->ended() &&
               queued + kStreamBlockFrames <= kStreamBlockFrames * kStreamBlocks) {
            const size_t got = s.decoder->Read(block_.data(), kStreamBlockFrames);
            // A read that yields nothing would otherwise repeat forever when the decoder has not
            // ended.
            if (got == 0) break;
            backend_->QueueStream(id, block_.data(), got);
            queued += got;
        }
        if (!s.decoder->fault().empty()) {
            log::EngineWarning("music: " + s.path + " is damaged (" + s.decoder->fault() +
                               "); that track falls silent");
            backend_->CloseStream(id);
            it = streams_.erase(it);
            continue;
        }
        // The end of decoding is not the end of the sound: the stream stays until the backend has
        // played its last queued frames.
        if (s.decoder->ended() && queued == 0) {
            backend_->CloseStream(id);
            it = streams_.erase(it);
            continue;
        }
        ++it;
    }
}

void Audio::OnInput(Engine& engine) {
    // During the pause the step is zero, yet the loop still runs, so changed settings and vanished
    // sources are handled.
    const double dt = paused_ ? 0.0 : engine.clock().unscaledDeltaTime;
    if (!streams_.empty()) PumpStreams(dt);
    const int64_t frame = engine.clock().frameCount;
    // Only a playing voice needs ears, so a quiet scene does not search for its camera.
    if (!voices_.empty()) UpdateListener();
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        auto* s = static_cast<AudioSource*>(Object::Resolve(v.source));
        if (!s || !s->isActiveAndEnabled()) {
            Remove(i);
            continue;
        }
        // A voice started earlier in this frame has not been heard for any of its time yet.
        if (!v.paused && v.startFrame != frame) {
            // The sign is dropped, so a pitch of -2 uses up the clip as fast as 2 does; at pitch 0
            // the position stands still.
            const float pitch = std::isfinite(s->pitch) ? std::fabs(s->pitch) : 1.f;
            v.position += dt * pitch;
            const double length = v.clip ? v.clip->length() : 0.0;
            if (v.main && s->loop && length > 0) {
                // The remainder copes with a long frame that spans several rounds: 2.5 s into a 1
                // s clip becomes 0.5.
                v.position = std::fmod(v.position, length);
            } else if (v.position + kEndEpsilon >= length) {
                // A voice without a clip has length 0 and ends here too. The index is not raised,
                // because the next voice has moved into this place.
                Remove(i);
                continue;
            }
        }
        Sync(v, *s);
        ++i;
    }
}

}  // namespace sh
