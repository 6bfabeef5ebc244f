// The player's settings: each one's stored key, default and range, read back checked from the
// store, and applied to the engine (sound, look, view, picture, window, text size) at once
// when changed and at every start. A setting whose consumer lives elsewhere (the music, the
// touch and pad look, the language) is stored here and read through the functions below.
#pragma once

#include "platform/store/PrefsStore.h"

#include <string>
#include <vector>

namespace sh {
class Engine;
}

enum class SettingId {
    MasterVolume,
    MusicVolume,
    EffectsVolume,
    MouseSensitivity,
    TouchSensitivity,
    PadSensitivity,
    InvertY,
    FieldOfView,
    Shadows,
    RenderScale,
    AntiAliasing,
    VSync,
    FrameCap,
    WindowMode,
    Resolution,
    TextSize,
};

struct SettingInfo {
    SettingId id;
    const char* key;
    float fallback, lo, hi;
    // Whole numbers: a switch (0 off, 1 on) or a choice among `choices`.
    bool whole;
    const char* label;
    // What each whole value shows; empty for a number shown as it is.
    std::vector<std::string> choices;
    // Applied only when the game starts again (the window's GL context holds it).
    bool nextStart = false;
};

// Every setting, in the order the settings screen shows them.
const std::vector<SettingInfo>& SettingsTable();
const SettingInfo& InfoOf(SettingId id);

// The value stored for `id`, fit for use: its default when nothing (or no store) is there, a
// damaged or out-of-range value clamped or ignored with a log line; whole settings rounded.
float StoredSetting(const sh::PrefsStore* store, SettingId id);

// Stores `value` (clamped to the setting's range) and applies it at once. The store is not
// saved here: a dragged bar changes it every frame, and a save each time would stall the game
// on the disk; the screen saves when it closes (and the game when it pauses or quits).
void ChangeSetting(sh::Engine& engine, sh::PrefsStore* store, SettingId id, float value);

// Applies every stored setting to the engine; the game calls it at start, after the store
// is loaded and before the window opens (which reads the anti-aliasing).
void ApplySettings(sh::Engine& engine, const sh::PrefsStore* store);

// For the music player: its share of the master volume (0..1).
float StoredMusicVolume(const sh::PrefsStore* store);
// For the input router: multipliers of the touch and pad look speed (1 as made).
float StoredTouchLookScale(const sh::PrefsStore* store);
float StoredPadLookScale(const sh::PrefsStore* store);
