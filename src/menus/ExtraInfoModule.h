// The privacy information panels: a list of three disclosures (permissions, information
// collected, information shared) and a reading panel that shows the chosen text. One module
// serves the whole run, so a button in any scene can open it.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>

class ExtraInfoModule : public sh::Component {
    SH_COMPONENT(ExtraInfoModule, sh::Component)

    static sh::Ref<ExtraInfoModule> instance;
    static ExtraInfoModule* Instance() { return instance.Get(); }

    sh::Ref<sh::Button> btnCloseExtraInfoPanel;
    sh::Ref<sh::Button> btnCloseShowInfoPanel;
    sh::Ref<sh::Text> txtContent;
    sh::Ref<sh::Scrollbar> sbContentScrollbar;
    sh::Ref<sh::Transform> extraInfoPanel;  // the direct child "ExtraInfoPanel"
    sh::Ref<sh::Transform> showInfoPanel;   // the direct child "ShowInfoPanel"

    // The text resource behind each list button, and what the reader says when one is missing.
    static std::string ResourcePathFor(const std::string& buttonName);
    static const char* const kNotLoadedText;

    void Awake() override;

    void ShowExtraInfoPanel();
    void CloseExtraInfoPanel();
    void OpenShowInfoPanel(std::string buttonName);
    void CloseShowInfoPanel();
    void SetContentString(std::string content);

private:
    void WireButton(sh::Button* button, void (ExtraInfoModule::*action)());
    void OpenPermissionList() { OpenShowInfoPanel("btnPermissionList"); }
    void OpenPersonalInfo() { OpenShowInfoPanel("btnPersonalInfo"); }
    void OpenInfoList() { OpenShowInfoPanel("btnInfoList"); }
};
