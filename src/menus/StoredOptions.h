// The options a player chose, as the store keeps them: the option sliders' values and the
// sound switch. A store written by another build, edited by hand or damaged may hold anything
// under these keys, so every value is checked here before the game turns it into a volume,
// a quality level or a screen size.
#pragma once

#include "platform/store/PrefsStore.h"

#include <string>

namespace sh {
class Engine;
}

// The value stored under a slider's `key`, fit for use. `fallback` when nothing is stored
// there or what is stored is not a finite number (NaN, an infinity), and a value outside
// [lo, hi] is brought to its nearer end; both cases log a line naming `who` and the key. The
// store itself is left as it is.
float StoredSliderValue(const sh::PrefsStore& store, const std::string& key, float fallback,
                        float lo, float hi, const std::string& who);

// The master volume the options panel saved under "SliderSound": full when it never saved
// one, so a new player hears the game.
float StoredVolume(const sh::PrefsStore& store, const std::string& who);

// The music's own volume under the master volume, kept under "MusicVolume": full when never set.
inline constexpr const char* kMusicVolumeKey = "MusicVolume";
float StoredMusicVolume(const sh::PrefsStore& store, const std::string& who);

// The sound switch ("Sounds"): on when it holds "True" or was never set, and with no store.
bool StoredSoundOn(const sh::PrefsStore* store);

// Sets the master and music volumes to the stored ones and mutes the game when the switch is off,
// so the switch wins over any volume. With no store the game plays at full volume.
void ApplyStoredSound(sh::Engine& engine, const sh::PrefsStore* store, const std::string& who);
