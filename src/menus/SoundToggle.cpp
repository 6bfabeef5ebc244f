#include "menus/SoundToggle.h"

#include "menus/StoredOptions.h"
#include "platform/audio/Audio.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT(SoundToggle, "SoundToggle") {
    r.Field("onIcon", &SoundToggle::onIcon);
    r.Field("offIcon", &SoundToggle::offIcon);
    r.Method("OnClickToggle", &SoundToggle::OnClickToggle);
}

namespace {

constexpr const char* kKey = "Sounds";

}  // namespace

bool SoundToggle::SoundOn(sh::Engine& engine) {
    return StoredSoundOn(sh::PrefsStore::Of(engine));
}

void SoundToggle::SetSoundOn(sh::Engine& engine, bool on) {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine);
    if (store == nullptr) {
        sh::log::EngineError("SoundToggle: no progress store installed; the switch is not kept");
    } else {
        store->SetString(kKey, on ? "True" : "False");
        store->SaveNow();
    }
    // The volumes stay as chosen under the mute, so on again brings them back.
    sh::Audio::SetMuted(engine, !on);
}

void SoundToggle::Awake() {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine());
    if (store != nullptr && !store->HasKey(kKey)) SetSoundOn(engine(), true);
    // The menu is where a wiped store (a finished game) comes back to: what it holds now is
    // what is heard, not what the last scene set.
    ApplyStoredSound(engine(), store, Path());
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
