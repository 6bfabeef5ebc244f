// Remembers per save slot which of a list of one-shot objects were gone, and removes them again
// when the level starts from that slot.
#pragma once

#include "platform/core/Core.h"

#include <vector>

struct NumsSaveds {
    SH_RECORD(NumsSaveds)
    std::vector<int32_t> SaveTrig;  // per entry of TriggerObjects: 1 = gone at a save
};

class SavedTriggers : public sh::Component {
    SH_COMPONENT(SavedTriggers, sh::Component)

    std::vector<sh::Ref<sh::GameObject>> TriggerObjects;
    std::vector<NumsSaveds> _NumsSaveds;

    void Start() override;
    // Flags in slot `nm` every listed object that no longer exists (flags never clear).
    void FlagGone(int nm);
    void SaveNums(int nm);

private:
    std::vector<int32_t>& Flags(int slot);
};
