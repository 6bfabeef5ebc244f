// Which music plays when: the calm theme outside the house (the menus), the house's ambient loop
// inside it with the chase cue cross-fading in while the neighbour is on the player's heels and
// out when he gives up, and a short sting when the player is caught or the game is complete.
#pragma once

#include "platform/audio/Music.h"

enum class MusicSting { Caught, Complete };

class MusicCues : public sh::EngineSystem {
public:
    static constexpr float kChaseInSeconds = 1.0f;
    static constexpr float kChaseOutSeconds = 2.5f;
    static constexpr float kSceneFadeSeconds = 1.0f;

    // Installs the cues on `engine` (once) and returns them.
    static MusicCues& Of(sh::Engine& engine);

    explicit MusicCues(sh::Engine& engine);
    ~MusicCues() override;
    MusicCues(const MusicCues&) = delete;
    MusicCues& operator=(const MusicCues&) = delete;

    // Plays the sting over a hush of the rest; the house's music comes back when it is over
    // and no end-of-game popup is up.
    void Sting(MusicSting which);
    // How far the chase cue has taken over from the ambient loop (0..1).
    float chaseMix() const { return chaseMix_; }

    void OnAfterUpdate(sh::Engine& engine) override;

private:
    const sh::AssetRef<sh::MusicTrack>& Track(const char* name);

    sh::Engine& engine_;
    std::map<std::string, sh::AssetRef<sh::MusicTrack>> tracks_;  // null: failed, logged once
    float chaseMix_ = 0;
};

// Plays a sting on the engine's cues (installing them if need be).
void PlayMusicSting(sh::Engine& engine, MusicSting which);
