/*
 * Chooses the music anew after each update from what is loaded, shown and chasing. A loaded
 * TaskManager means the player is in the house; otherwise the theme plays. In the house, chaseMix_
 * moves between the ambient and chase tracks, and a sting or an end popup silences both. Sting
 * starts the short cue at once, and the later updates keep the rest quiet. Tracks are loaded on
 * first use and kept by name.
 */
#include "gameplay/MusicCues.h"

#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "platform/kit/Neighbour.h"

namespace {

constexpr const char* kTheme = "theme";
constexpr const char* kAmbient = "ambient";
constexpr const char* kChase = "chase";
constexpr const char* kSting = "sting";
constexpr float kStingHushSeconds = 0.3f;

bool Shown(const sh::Ref<sh::GameObject>& popup) {
    const sh::GameObject* o = popup.Get();
    return o && o->activeInHierarchy();
}

// The caught and game-complete popups stay up until the player leaves or plays on.
bool GameEnded() {
    // Without a HUD the game counts as not ended.
    const UIController* hud = UIController::instence.Get();
    return hud && (Shown(hud->popupGameOver) || Shown(hud->popupGameComplete));
}

}  // namespace

MusicCues& MusicCues::Of(sh::Engine& engine) {
    if (MusicCues* c = engine.Get<MusicCues>()) return *c;
    sh::Music::Of(engine);
    MusicCues* c = engine.Install(std::make_shared<MusicCues>(engine));
    engine.AddSystem(c);
    return *c;
}

MusicCues::MusicCues(sh::Engine& engine) : engine_(engine) {}

MusicCues::~MusicCues() {
    // The engine was given a raw pointer in Of, which must not outlive this object.
    engine_.RemoveSystem(this);
}

const sh::AssetRef<sh::MusicTrack>& MusicCues::Track(const char* name) {
    auto it = tracks_.find(name);
    if (it != tracks_.end()) return it->second;
    const std::string path = std::string("music/") + name + ".ogg";
    std::string error;
    sh::AssetRef<sh::MusicTrack> track = engine_.assets().Load<sh::MusicTrack>(path, error);
    if (!track)
        sh::log::EngineWarning("music: cannot load " + path + " (" + error +
                               "); that track stays silent");
    // A failed load is stored too, so it is not tried again every frame. References handed out
    // earlier stay valid, because inserting into a std::map does not move its entries.
    return tracks_[name] = track;
}

void MusicCues::Sting(MusicSting which) {
    sh::Music& music = sh::Music::Of(engine_);
    music.Play(kSting, Track(which == MusicSting::Caught ? "sting_caught" : "sting_complete"),
               false, 1.f, 0.f);
    for (const char* channel : {kTheme, kAmbient, kChase})
        music.FadeTo(channel, 0, kStingHushSeconds);
}

void MusicCues::OnAfterUpdate(sh::Engine& engine) {
    sh::Music& music = sh::Music::Of(engine);
    // Unscaled time keeps the mix moving while the time scale is 0.
    const float dt = float(engine.clock().unscaledDeltaTime);
    const bool inHouse = TaskManager::instance.Get() != nullptr;
    if (!inHouse) {
        // The next visit to the house then starts on the ambient track alone.
        chaseMix_ = 0;
        music.Stop(kAmbient, kSceneFadeSeconds);
        music.Stop(kChase, kSceneFadeSeconds);
        // The theme waits for a sting that is still playing to finish.
        if (!music.Playing(kSting)) music.Play(kTheme, Track(kTheme), true, 1.f, kSceneFadeSeconds);
        return;
    }
    music.Stop(kTheme, kSceneFadeSeconds);
    // Both tests are needed: the popup may stay up after the sting has ended, and the sting may
    // outlast the popup.
    const bool hushed = music.Playing(kSting) || GameEnded();
    const bool chasing = !hushed && sh::Neighbour::AnyChasing(engine);
    // While hushed the target is 0, so the mix drifts back towards ambient unheard.
    chaseMix_ = sh::FadeStep(chaseMix_, chasing ? 1.f : 0.f,
                             chasing ? kChaseInSeconds : kChaseOutSeconds, dt);
    if (hushed) {
        // The sting has the room; the house's music waits for the player to play on.
        music.FadeTo(kAmbient, 0, kStingHushSeconds);
        music.FadeTo(kChase, 0, kStingHushSeconds);
        return;
    }
    const sh::CrossFade w = sh::CrossFadeWeights(chaseMix_);
    // The weights follow the mix frame by frame, so the channels take them at once.
    music.Play(kAmbient, Track(kAmbient), true, w.out, 0.f);
    // At zero weight the chase track is stopped rather than left playing in silence.
    if (w.in > 0)
        music.Play(kChase, Track(kChase), true, w.in, 0.f);
    else
        music.Stop(kChase, 0.f);
}

void PlayMusicSting(sh::Engine& engine, MusicSting which) {
    MusicCues::Of(engine).Sting(which);
}
