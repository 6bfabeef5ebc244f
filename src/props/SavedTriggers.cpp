/*
 * Keeps the absence of one-shot objects in the preference store, one row of flags per slot. At
 * start the rows are read back, and when Load is 1 the objects flagged in slot NmSav are
 * destroyed; the flags in memory are then all zeroed. FlagGone marks list entries that no longer
 * resolve to an object, and SaveNums writes one slot's row out. FlagGone therefore has to run
 * before SaveNums, or the save records nothing gone.
 */
#include "props/SavedTriggers.h"

#include "gameplay/GameplaySupport.h"
#include "platform/store/PrefsStore.h"

SH_REFLECT_RECORD(NumsSaveds) {
    r.Field("SaveTrig", &NumsSaveds::SaveTrig);
}

SH_REFLECT(SavedTriggers, "SavedTriggers") {
    r.Field("TriggerObjects", &SavedTriggers::TriggerObjects);
    r.Field("_NumsSaveds", &SavedTriggers::_NumsSaveds);
    r.Method("SaveNums", &SavedTriggers::SaveNums);
}

namespace {
std::string Key(int slot, size_t i) {
    return "NmN" + std::to_string(slot) + std::to_string(i);
}
}  // namespace

// Indexes without a check of its own, so callers pass only a slot they have already found to be
// within _NumsSaveds.
std::vector<int32_t>& SavedTriggers::Flags(int slot) {
    // Each slot keeps one flag per listed object, however the scene sized it.
    auto& flags = _NumsSaveds[size_t(slot)].SaveTrig;
    // Growing keeps the flags already set and adds zeros, so one index fits both lists.
    flags.resize(TriggerObjects.size(), 0);
    return flags;
}

void SavedTriggers::Start() {
    sh::PrefsStore* store = gameplay::Store(engine(), Path());
    if (!store) return;
    for (int s = 0; s < int(_NumsSaveds.size()); ++s) {
        auto& flags = Flags(s);
        for (size_t i = 0; i < flags.size(); ++i) flags[i] = store->GetInt(Key(s, i));
    }
    const int slot = store->GetInt("NmSav");
    if (store->GetInt("Load") == 1 && slot >= 0 && slot < int(_NumsSaveds.size())) {
        const auto& flags = Flags(slot);
        for (size_t i = 0; i < flags.size(); ++i)
            if (flags[i] == 1)
                if (sh::GameObject* o = TriggerObjects[i].Get()) engine().Destroy(o);
    }
    // From here on a save flags only what is gone at that save; the objects just removed are
    // gone and are flagged again then.
    for (int s = 0; s < int(_NumsSaveds.size()); ++s)
        for (auto& f : Flags(s)) f = 0;
}

void SavedTriggers::FlagGone(int nm) {
    if (nm < 0 || nm >= int(_NumsSaveds.size())) return;
    auto& flags = Flags(nm);
    for (size_t i = 0; i < TriggerObjects.size(); ++i)
        if (!TriggerObjects[i]) flags[i] = 1;
}

void SavedTriggers::SaveNums(int nm) {
    if (nm < 0 || nm >= int(_NumsSaveds.size())) {
        sh::log::EngineError(Path() + ": slot " + std::to_string(nm) +
                             " has no flags; nothing saved");
        return;
    }
    sh::PrefsStore* store = gameplay::Store(engine(), Path());
    if (!store) return;
    // Zeros are written too, replacing a 1 that an earlier save left in this slot.
    const auto& flags = Flags(nm);
    for (size_t i = 0; i < flags.size(); ++i) store->SetInt(Key(nm, i), flags[i]);
}
