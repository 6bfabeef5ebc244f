// Saves a slot (the player's position, the time, which listed objects are gone) and, when the
// level starts, puts its own object at the restored slot's position; on a plain start it uses
// `ZeroPosition` only in a level whose task registry has no start points of its own.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <vector>

class Menu;
class SavedTriggers;

class LoadSave : public sh::Component {
    SH_COMPONENT(LoadSave, sh::Component)

    sh::Ref<sh::Transform> Player;
    sh::Vec3 ZeroPosition{0, 0, 0};
    std::vector<sh::Ref<sh::Text>> ButtonsSaved;
    sh::Ref<SavedTriggers> _SavedTriggers;
    sh::Ref<Menu> _Menu;

    void Start() override;
    void PlayerSaved(int numSaved);
};
