#include "platform/audio/Audio.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Numbers.h"

#include <cmath>

namespace sh {

namespace {
constexpr double kEndEpsilon = 1e-9;

float Clean01(float v) {
    return std::isfinite(v) ? Clamp01(v) : 0.f;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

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

Audio& Audio::Install(Engine& engine) {
    if (Audio* a = engine.Get<Audio>()) return *a;
    engine.assets().RegisterLoader<AudioClip>(
        [](const std::string& full, std::string& error) -> std::shared_ptr<Asset> {
            return LoadWavFile(full, error);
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
}

float Audio::MasterVolume(Engine& engine) {
    const Audio* a = engine.Get<Audio>();
    return a ? a->master_ : 1.f;
}

void Audio::SetPaused(Engine& engine, bool paused) {
    Audio& a = Of(engine);
    if (a.paused_ == paused) return;
    a.paused_ = paused;
    for (Voice& v : a.voices_) a.backend_->SetPaused(v.id, v.paused || paused);
}

bool Audio::Paused(Engine& engine) {
    const Audio* a = engine.Get<Audio>();
    return a && a->paused_;
}

void Audio::SetMuted(Engine& engine, bool muted) {
    Audio& a = Of(engine);
    if (a.muted_ == muted) return;
    a.muted_ = muted;
    for (Voice& v : a.voices_)
        if (auto* s = static_cast<AudioSource*>(Object::Resolve(v.source))) a.Sync(v, *s);
}

void Audio::SetEffectsVolume(Engine& engine, float volume) {
    if (!std::isfinite(volume)) {
        log::EngineWarning("effects volume " + FixedText(volume) + " ignored");
        return;
    }
    Audio& a = Of(engine);
    a.effects_ = Clamp01(volume);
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
    for (const Voice& v : voices_) backend_->StopVoice(v.id);
    engine_.RemoveSystem(this);
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<SilentBackend>();
    for (const Voice& v : voices_) backend_->StopVoice(v.id);
    backend_ = std::move(backend);
    // What plays carries on in the new backend from where it is.
    for (Voice& v : voices_) {
        backend_->SetPlacement(v.id, v.sentPlacement);
        backend_->StartVoice(v.id, v.clip, v.sentVolume, v.sentPitch, v.sentLoop, v.position);
        if (v.paused || paused_) backend_->SetPaused(v.id, true);
    }
}

float Audio::EffectiveVolume(const AudioSource& s, const Voice& v) const {
    if (s.mute || muted_) return 0.f;
    const float scale = std::isfinite(v.volumeScale) ? std::max(0.f, v.volumeScale) : 0.f;
    return Clean01(s.volume) * scale * master_ * effects_;
}

void Audio::Sync(Voice& v, const AudioSource& s) {
    const float volume = EffectiveVolume(s, v);
    if (volume != v.sentVolume) backend_->SetVolume(v.id, v.sentVolume = volume);
    const float pitch = std::isfinite(s.pitch) ? s.pitch : 1.f;
    if (pitch != v.sentPitch) backend_->SetPitch(v.id, v.sentPitch = pitch);
    const bool loop = v.main && s.loop;
    if (loop != v.sentLoop) backend_->SetLoop(v.id, v.sentLoop = loop);
    const AudioBackend::Placement placement = PlacementOf(s);
    if (!(placement == v.sentPlacement)) backend_->SetPlacement(v.id, v.sentPlacement = placement);
}

void Audio::UpdateListener() {
    auto* camera = static_cast<GameObject*>(Object::Resolve(listener_));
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
    if (Finite(t->position())) backend_->SetListener(t->position(), Forward(q), Up(q));
}

VoiceId Audio::Start(AudioSource& source, AssetRef<AudioClip> clip, float volumeScale, bool main) {
    if (main) StopVoices(source, true);
    Voice v{};
    v.id = nextId_++;
    v.source = source.GetHandle();
    v.clip = std::move(clip);
    v.volumeScale = volumeScale;
    v.main = main;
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

void Audio::Remove(size_t index) {
    backend_->StopVoice(voices_[index].id);
    voices_.erase(voices_.begin() + std::ptrdiff_t(index));
}

void Audio::StopVoices(const AudioSource& source, bool mainOnly) {
    const Handle h = source.GetHandle();
    for (size_t i = voices_.size(); i-- > 0;)
        if (voices_[i].source == h && (!mainOnly || voices_[i].main)) Remove(i);
}

void Audio::PauseVoices(const AudioSource& source, bool paused) {
    const Handle h = source.GetHandle();
    for (Voice& v : voices_) {
        if (v.source != h || v.paused == paused) continue;
        v.paused = paused;
        backend_->SetPaused(v.id, paused || paused_);
    }
}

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

void Audio::OnInput(Engine& engine) {
    const double dt = paused_ ? 0.0 : engine.clock().unscaledDeltaTime;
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
            const float pitch = std::isfinite(s->pitch) ? std::fabs(s->pitch) : 1.f;
            v.position += dt * pitch;
            const double length = v.clip ? v.clip->length() : 0.0;
            if (v.main && s->loop && length > 0) {
                v.position = std::fmod(v.position, length);
            } else if (v.position + kEndEpsilon >= length) {
                Remove(i);
                continue;
            }
        }
        Sync(v, *s);
        ++i;
    }
}

}  // namespace sh
