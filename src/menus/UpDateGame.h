// The update prompt: when the version published for this app is newer than the running one,
// a panel offers the store page; with restrictUpdate the player cannot dismiss it.
#pragma once

#include "platform/core/Core.h"

#include <optional>
#include <string>

// Orders two dot-separated numeric versions ("1.10" after "1.9", "1.0" equal to "1"): below 0
// when a is older, 0 when equal, above 0 when newer. Nothing when either is not such a
// version; `why` then says which and what is wrong.
std::optional<int> CompareVersions(const std::string& a, const std::string& b,
                                   std::string* why = nullptr);

class UpDateGame : public sh::Component {
    SH_COMPONENT(UpDateGame, sh::Component)

    sh::Ref<sh::GameObject> upgradePopUp;
    bool restrictUpdate = false;  // Cancel does nothing: the update is mandatory

    // The one updater alive: the newest menu load's.
    static sh::Ref<UpDateGame> instance;

    // The version stored from the remote sheet is newer than the one running.
    bool isUpdateRequire() const;

    void Awake() override;
    void btnUpdate();
    void btnCancel();
};
