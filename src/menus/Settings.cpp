/*
 * Turns stored numbers into engine state through one table that holds each setting's key, default
 * and range. StoredSetting reads a value and makes it fit for use; ChangeSetting cleans a new
 * value, writes it and hands over to Apply, which reads it back from the store. The write
 * therefore has to come before Apply. ApplySettings runs the same Apply over the whole table, so
 * start-up and a live change take one path.
 */
#include "menus/Settings.h"

#include "menus/StoredOptions.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"
#include "platform/kit/PlayerController.h"
#include "platform/locale/Language.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"
#include "props/Menu.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by the stored FrameCap choice, so the order must match that row's labels in the table:
// choice 2 gives 60. The first entry goes with the label "None".
constexpr int kFrameCaps[] = {0, 30, 60, 120};
// Indexed by the AntiAliasing choice in the same way: choice 1, shown as "2x", asks for 2 samples.
constexpr int kSamples[] = {0, 2, 4};

// Rounds before the cast, which alone would turn 1.9999 into 1 and pick the wrong entry.
int Index(float v) {
    return int(std::lround(v));
}

}  // namespace

// Rows must stand in the order of SettingId, because InfoOf uses the enum value as an index; a row
// out of place would give one setting another's key and range. For a row with choices, hi is the
// last index, so four frame caps need 3. The player's stored value hangs on the key: renaming a
// key loses that choice. The table is built on the first call and lives until the program ends, so
// references to its rows stay valid.
const std::vector<SettingInfo>& SettingsTable() {
    static const std::vector<SettingInfo> table{
        {SettingId::MasterVolume,
         "Settings.MasterVolume",
         1,
         0,
         1,
         false,
         SH_TEXT("Master volume"),
         {}},
        {SettingId::MusicVolume,
         "Settings.MusicVolume",
         0.7f,
         0,
         1,
         false,
         SH_TEXT("Music volume"),
         {}},
        {SettingId::EffectsVolume,
         "Settings.EffectsVolume",
         1,
         0,
         1,
         false,
         SH_TEXT("Effects volume"),
         {}},
        {SettingId::MouseSensitivity,
         "Settings.MouseSensitivity",
         1,
         0.25f,
         3,
         false,
         SH_TEXT("Mouse look speed"),
         {}},
        {SettingId::TouchSensitivity,
         "Settings.TouchSensitivity",
         1,
         0.25f,
         3,
         false,
         SH_TEXT("Touch look speed"),
         {}},
        {SettingId::PadSensitivity,
         "Settings.PadSensitivity",
         1,
         0.25f,
         3,
         false,
         SH_TEXT("Pad look speed"),
         {}},
        {SettingId::InvertY,
         "Settings.InvertY",
         0,
         0,
         1,
         true,
         SH_TEXT("Invert look up/down"),
         {SH_TEXT("Off"), SH_TEXT("On")}},
        {SettingId::FieldOfView,
         "Settings.FieldOfView",
         60,
         50,
         90,
         true,
         SH_TEXT("Field of view"),
         {}},
        {SettingId::Shadows,
         "Settings.Shadows",
         2,
         0,
         2,
         true,
         SH_TEXT("Shadows"),
         {SH_TEXT("Off"), SH_TEXT("Low"), SH_TEXT("High")}},
        {SettingId::RenderScale,
         "Settings.RenderScale",
         1,
         0.5f,
         1,
         false,
         SH_TEXT("Render scale"),
         {}},
        {SettingId::AntiAliasing,
         "Settings.AntiAliasing",
         0,
         0,
         2,
         true,
         SH_TEXT("Anti-aliasing"),
         {SH_TEXT("Off"), "2x", "4x"},
         true},
        {SettingId::VSync,
         "Settings.VSync",
         1,
         0,
         1,
         true,
         SH_TEXT("Vertical sync"),
         {SH_TEXT("Off"), SH_TEXT("On")}},
        {SettingId::FrameCap,
         "Settings.FrameCap",
         0,
         0,
         3,
         true,
         SH_TEXT("Frame cap"),
         {SH_TEXT("None"), "30", "60", "120"}},
        {SettingId::WindowMode,
         "Settings.WindowMode",
         0,
         0,
         1,
         true,
         SH_TEXT("Window mode"),
         {SH_TEXT("Window"), SH_TEXT("Full screen")}},
        {SettingId::Resolution,
         "Settings.Resolution",
         1,
         0,
         3,
         true,
         SH_TEXT("Resolution"),
         {"800x600", "1280x720", "1600x900", "1920x1080"}},
        {SettingId::TextSize, "Settings.TextSize", 1, 0.8f, 1.4f, false, SH_TEXT("Text size"), {}},
    };
    return table;
}

const SettingInfo& InfoOf(SettingId id) {
    return SettingsTable()[size_t(id)];
}

float StoredSetting(const sh::PrefsStore* store, SettingId id) {
    const SettingInfo& info = InfoOf(id);
    // Without a store each setting stands at its default, so ApplySettings still gives the engine
    // a full set of values.
    if (!store) return info.fallback;
    // A player who only ever moved the options panel's volume bar keeps what it chose.
    if (id == SettingId::MasterVolume && !store->HasKey(info.key))
        return StoredVolume(*store, "settings");
    const float v =
        StoredSliderValue(*store, info.key, info.fallback, info.lo, info.hi, "settings");
    // Rows marked whole have whole numbers for lo and hi, so rounding a value within the range
    // cannot push it out: 1.6 for Shadows reads as 2.
    return info.whole ? std::round(v) : v;
}

namespace {

// Only what `id` drives, so moving one slider does not reset what another setting or the
// command line chose for the rest.
void Apply(sh::Engine& engine, const sh::PrefsStore* store, SettingId id) {
    const float v = StoredSetting(store, id);
    switch (id) {
        case SettingId::MasterVolume:
            sh::Audio::SetMasterVolume(engine, v);
            // The sound switch wins over any volume.
            sh::Audio::SetMuted(engine, !StoredSoundOn(store));
            break;
        case SettingId::EffectsVolume:
            sh::Audio::SetEffectsVolume(engine, v);
            break;
        case SettingId::MouseSensitivity:
        case SettingId::PadSensitivity:
        case SettingId::InvertY: {
            // Read, change one member, write back: the other look members keep what they hold.
            sh::LookSettings look = sh::LookSettings::Of(engine);
            if (id == SettingId::InvertY)
                look.invertY = v != 0;
            else if (id == SettingId::PadSensitivity)
                look.padScale = v;
            else
                look.mouseScale = v;
            sh::LookSettings::Set(engine, look);
            break;
        }
        case SettingId::FieldOfView:
            sh::Camera::SetChosenFieldOfView(engine, v);
            break;
        case SettingId::TextSize:
            sh::Canvas::SetUiScale(engine, v);
            break;
        case SettingId::Shadows:
        case SettingId::RenderScale:
        case SettingId::AntiAliasing:
        case SettingId::VSync:
        case SettingId::FrameCap:
        case SettingId::WindowMode:
        case SettingId::Resolution: {
            // These seven settings share one RenderSettings value, so a change to one reads all
            // seven from the store again; members not set here keep their current value.
            sh::RenderSettings r = sh::RenderSettings::Of(engine);
            // The clamp keeps the cast within the three shadow levels, and the same pattern below
            // keeps both array lookups in bounds whatever the stored number is.
            r.shadows = sh::ShadowQuality(
                std::clamp(Index(StoredSetting(store, SettingId::Shadows)), 0, 2));
            r.renderScale = StoredSetting(store, SettingId::RenderScale);
            r.msaaSamples =
                kSamples[std::clamp(Index(StoredSetting(store, SettingId::AntiAliasing)), 0, 2)];
            r.vsync = StoredSetting(store, SettingId::VSync) != 0;
            r.fpsCap =
                kFrameCaps[std::clamp(Index(StoredSetting(store, SettingId::FrameCap)), 0, 3)];
            r.fullScreen = StoredSetting(store, SettingId::WindowMode) != 0;
            // An unset key reads as the default choice 1, the same number as a deliberate pick of
            // that entry. The value alone cannot tell the two apart, which is why HasKey is asked
            // as well.
            const auto size = ResolutionFor(StoredSetting(store, SettingId::Resolution));
            // A window keeps the size it was opened with until the player picks one.
            const bool picked = store && store->HasKey(InfoOf(SettingId::Resolution).key);
            if (size && picked) r.width = size->width, r.height = size->height;
            sh::RenderSettings::Set(engine, r);
            // In full screen the options' resolution table sets the screen's mode.
            if (size && r.fullScreen)
                sh::App::Of(engine).SetResolution(size->width, size->height, true);
            break;
        }
        case SettingId::MusicVolume:
        case SettingId::TouchSensitivity:
            break;  // read by their consumers
    }
}

}  // namespace

void ChangeSetting(sh::Engine& engine, sh::PrefsStore* store, SettingId id, float value) {
    const SettingInfo& info = InfoOf(id);
    // Tested before the clamp: a NaN compares false with both bounds, so std::clamp would let it
    // through into the store.
    if (!std::isfinite(value)) {
        sh::log::EngineWarning(std::string("settings: ") + info.key +
                               " refused a value that is not a number");
        return;
    }
    value = std::clamp(value, info.lo, info.hi);
    // A frame cap of 1.6 is stored as 2, so the store holds the choice itself and not the bar's
    // raw position.
    if (info.whole) value = std::round(value);
    if (store) {
        store->SetFloat(info.key, value);
        // The options panel's own volume follows, so its bar and the play scene's start agree.
        if (id == SettingId::MasterVolume) store->SetFloat("SliderSound", value);
    }
    Apply(engine, store, id);
}

void ApplySettings(sh::Engine& engine, const sh::PrefsStore* store) {
    // Each picture row sets the whole RenderSettings again from the same stored values, so the
    // order of those rows does not change the result.
    for (const SettingInfo& info : SettingsTable()) Apply(engine, store, info.id);
}

// Apply does nothing for this setting, so a change takes effect only when the consumer reads it
// again.
float StoredMusicVolume(const sh::PrefsStore* store) {
    return StoredSetting(store, SettingId::MusicVolume);
}

float StoredTouchLookScale(const sh::PrefsStore* store) {
    return StoredSetting(store, SettingId::TouchSensitivity);
}

// Unlike the touch scale, this value is also pushed into LookSettings by Apply; both come from the
// same key.
float StoredPadLookScale(const sh::PrefsStore* store) {
    return StoredSetting(store, SettingId::PadSensitivity);
}
