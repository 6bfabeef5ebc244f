/*
 * Writes a save slot into the prefs store and, at the start of a level, reads back the one the
 * menu asked for. The keys of a slot end in its number, and Menu builds the same keys, so both
 * must change together. Menu::OnLoadGame leaves "Load" and "NmSav" behind for Start to find, while
 * Menu::OnLoadLevel clears "Load" to get a plain start.
 */
#include "props/LoadSave.h"

#include "gameplay/GameplaySupport.h"
#include "gameplay/TaskManager.h"
#include "platform/app/App.h"
#include "platform/locale/Language.h"
#include "platform/store/PrefsStore.h"
#include "props/Menu.h"
#include "props/SavedTriggers.h"

SH_REFLECT(LoadSave, "LoadSave") {
    r.Field("Player", &LoadSave::Player);
    r.Field("ZeroPosition", &LoadSave::ZeroPosition);
    r.Field("ButtonsSaved", &LoadSave::ButtonsSaved);
    r.Field("_SavedTriggers", &LoadSave::_SavedTriggers);
    r.Method("PlayerSaved", &LoadSave::PlayerSaved);
}

void LoadSave::Start() {
    if (sh::GameObject* camera = gameplay::FindMainCamera(engine()))
        _Menu = camera->GetComponent<Menu>();
    sh::PrefsStore* store = gameplay::Store(engine(), Path());
    if (!store) return;
    const int n = store->GetInt("NmSav");
    if (store->GetInt("Load") == 1) {
        // Slot 2 is read from LoadX2, LoadY2 and LoadZ2, as PlayerSaved wrote them.
        const std::string s = std::to_string(n);
        transform()->SetPosition(sh::Vec3(store->GetFloat("LoadX" + s),
                                          store->GetFloat("LoadY" + s),
                                          store->GetFloat("LoadZ" + s)));
    } else if (!TaskManager::instance || TaskManager::instance->playerStartPosition.empty()) {
        transform()->SetPosition(ZeroPosition);
    }
    // Otherwise the task registry has already put the player at one of the level's start
    // points, drawn at random; a fixed start would undo that draw on every plain start.
}

// The slot number is checked before anything is written, since it also indexes the label list at
// the end. A missing player does not stop the save: the time and the saved marks are still stored.
void LoadSave::PlayerSaved(int numSaved) {
    if (!Menu::ValidSlot(engine(), numSaved, Path())) return;
    sh::PrefsStore* store = gameplay::Store(engine(), Path());
    if (!store) return;
    if (Menu* menu = _Menu.Get()) menu->Click();
    const std::string n = std::to_string(numSaved);
    if (sh::Transform* player = Player.Get()) {
        const sh::Vec3 p = player->position();
        store->SetFloat("LoadX" + n, p.x);
        store->SetFloat("LoadY" + n, p.y);
        store->SetFloat("LoadZ" + n, p.z);
    } else {
        sh::log::EngineError(Path() + ": 'Player' is not set; slot " + n +
                             " keeps its old position");
    }
    store->SetString("TimeSave" + n, sh::App::Of(engine()).NowText());
    store->SetInt("Saved" + n, 1);
    store->SetInt("Sav", 1);
    if (SavedTriggers* triggers = _SavedTriggers.Get()) {
        triggers->FlagGone(numSaved);
        triggers->SaveNums(numSaved);
    }
    // The text is read back from the store under the key Menu::Start uses, so the label looks the
    // same now and after the next start.
    if (sh::Text* label = ButtonsSaved[size_t(numSaved)].Get())
        label->text = SH_TEXT("Saved:") " " + std::string(store->GetString("TimeSave" + n));
}
