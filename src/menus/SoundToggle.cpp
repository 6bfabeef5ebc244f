#include "menus/SoundToggle.h"

#include "platform/audio/Audio.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT(SoundToggle, "SoundToggle") {
    r.Field("onIcon", &SoundToggle::onIcon);
    r.Field("offIcon", &SoundToggle::offIcon);
    r.Method("OnClickToggle", &SoundToggle::OnClickToggle);
}

namespace {

constexpr const char* kKey = "Sounds";

// Sound back on returns to the volume the options screen saved, if it saved one.
float RestoredVolume(const sh::PrefsStore& store) {
    if (!store.HasKey("SliderSound")) return 1;
    const float saved = store.GetFloat("SliderSound", 1);
    return saved > 0 && saved <= 1 ? saved : 1;
}

}  // namespace

bool SoundToggle::SoundOn(sh::Engine& engine) {
    const sh::PrefsStore* store = sh::PrefsStore::Of(engine);
    return store == nullptr || store->GetString(kKey, "True") == "True";
}

void SoundToggle::SetSoundOn(sh::Engine& engine, bool on) {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine);
    if (store == nullptr) {
        sh::log::EngineError("SoundToggle: no progress store installed; the switch is not kept");
    } else {
        // Saved with the rest when the game pauses or quits.
        store->SetString(kKey, on ? "True" : "False");
    }
    sh::Audio::SetMasterVolume(engine, on ? (store ? RestoredVolume(*store) : 1.f) : 0.f);
}

void SoundToggle::Awake() {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine());
    const bool firstRun = store != nullptr && !store->HasKey(kKey);
    if (firstRun || SoundOn(engine()) == false) SetSoundOn(engine(), SoundOn(engine()));
    ShowState();
}

void SoundToggle::OnClickToggle() {
    SetSoundOn(engine(), !SoundOn(engine()));
    ShowState();
}

void SoundToggle::ShowState() {
    const bool on = SoundOn(engine());
    if (sh::GameObject* o = onIcon.Get()) o->SetActive(on);
    if (sh::GameObject* o = offIcon.Get()) o->SetActive(!on);
}
