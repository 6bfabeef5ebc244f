// One button of the level grid: its number, a lock while the level is not playable, and for a
// finished level its stars and best time. Pressing it plays that level.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <vector>

class LevelSelection : public sh::Component {
    SH_COMPONENT(LevelSelection, sh::Component)

    int32_t levelNo = 0;  // index into the play scene's level list
    sh::Ref<sh::Text> levelTxt;
    sh::Ref<sh::GameObject> levelLock;
    sh::Ref<sh::GameObject> starPanel;
    std::vector<sh::Ref<sh::GameObject>> star;  // lit in this order
    sh::Ref<sh::Text> levelTimeText;
    sh::Ref<sh::Button> levelButton;  // the button on this object

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    void loadLevel();

private:
    // Everything shown comes from the store at the moment the grid is shown.
    void Refresh();
};
