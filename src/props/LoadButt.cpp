/*
 * Reveals the load entry at start if the key that LoadSave::PlayerSaved sets on a save exists;
 * otherwise the entry is left untouched.
 */
#include "props/LoadButt.h"

#include "gameplay/GameplaySupport.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT(LoadButt, "LoadButt") {
    r.Field("TextLoad", &LoadButt::TextLoad);
}

void LoadButt::Start() {
    sh::PrefsStore* store = gameplay::Store(engine(), Path());
    if (store && store->HasKey("Sav")) gameplay::SetShown(TextLoad, true, *this, "TextLoad");
}
