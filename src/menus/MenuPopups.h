// The menu's small popups: the exit and more-games confirmations with a random description,
// the quit screen that promotes one of our other games, the new-game confirmation, and two
// panels that only close.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

// A popup with a description and Yes and No: on showing, when showRandomDescriptions is set, the
// description becomes one of descritions at random (the field names are the scene files').
// No hides it; Yes is each popup's own.
class DescribedPopup : public sh::Component {
    SH_COMPONENT(DescribedPopup, sh::Component)

    std::vector<std::string> descritions;
    bool showRandomDescriptions = false;
    sh::Ref<sh::Text> descriptionText;

    void OnEnable() override;
    virtual void btnYes() = 0;
    virtual void btnNo();
};

class popupExit : public DescribedPopup {
    SH_COMPONENT(popupExit, DescribedPopup)

    void btnYes() override;
};

class _MoreGames : public DescribedPopup {
    SH_COMPONENT(_MoreGames, DescribedPopup)

    void btnYes() override;
};

class QuitGame_Manager : public sh::Component {
    SH_COMPONENT(QuitGame_Manager, sh::Component)

    std::vector<sh::Ref<sh::GameObject>> Games;  // one promotion panel is shown at a time

    void OnEnable() override;
    void OpenLink(std::string url);
};

class ResetPopup : public sh::Component {
    SH_COMPONENT(ResetPopup, sh::Component)

    sh::Ref<sh::GameObject> Loadingpopup;  // carries the loading screen

    void btnCancel();
    // Wipes every saved key and starts the play scene afresh.
    void btnContinue();
};

class ShowLeaderBoard : public sh::Component {
    SH_COMPONENT(ShowLeaderBoard, sh::Component)

    void Clicked();
};

class Store : public sh::Component {
    SH_COMPONENT(Store, sh::Component)

    void close();
};
