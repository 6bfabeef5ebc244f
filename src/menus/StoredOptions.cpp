/*
 * Turns what the preferences store holds into values the game can use. StoredSliderValue does the
 * checking, the two volume readers call it with their own key, a range of 0 to 1 and full volume
 * as the fallback, and ApplyStoredSound passes the results and the switch to the audio system.
 */
#include "menus/StoredOptions.h"

#include "platform/audio/Audio.h"
#include "platform/core/Numbers.h"

#include <cmath>

float StoredSliderValue(const sh::PrefsStore& store, const std::string& key, float fallback,
                        float lo, float hi, const std::string& who) {
    if (!store.HasKey(key)) return fallback;
    const float v = store.GetFloat(key, fallback);
    const std::string where = who + ": stored \"" + key + "\" ";
    // Tested before the range, because NaN compares false with both ends and would pass as a good
    // value.
    if (!std::isfinite(v)) {
        sh::log::EngineWarning(where + sh::GeneralText(v) + " is not a number; " +
                               sh::GeneralText(fallback) + " used instead");
        return fallback;
    }
    // Bounds given in reverse are put in order, so the nearer end is picked correctly: with 0 and
    // 1, a stored 1.5 becomes 1.
    if (lo > hi) std::swap(lo, hi);
    if (v < lo || v > hi) {
        const float kept = v < lo ? lo : hi;
        sh::log::EngineWarning(where + sh::GeneralText(v) + " is outside " + sh::GeneralText(lo) +
                               ".." + sh::GeneralText(hi) + "; " + sh::GeneralText(kept) +
                               " used instead");
        return kept;
    }
    return v;
}

float StoredVolume(const sh::PrefsStore& store, const std::string& who) {
    return StoredSliderValue(store, "SliderSound", 1, 0, 1, who);
}

float StoredMusicVolume(const sh::PrefsStore& store, const std::string& who) {
    return StoredSliderValue(store, kMusicVolumeKey, 1, 0, 1, who);
}

bool StoredSoundOn(const sh::PrefsStore* store) {
    return store == nullptr || store->GetString("Sounds", "True") == "True";
}

void ApplyStoredSound(sh::Engine& engine, const sh::PrefsStore* store, const std::string& who) {
    sh::Audio::SetMasterVolume(engine, store ? StoredVolume(*store, who) : 1.f);
    sh::Audio::SetMusicVolume(engine, store ? StoredMusicVolume(*store, who) : 1.f);
    sh::Audio::SetMuted(engine, !StoredSoundOn(store));
}
