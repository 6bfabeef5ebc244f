// The settings screen, opened from the main menu and from the pause popup: a scrolled list of
// every setting (a bar for each, whole-numbered for the switches and choices) and the
// language, made in code from the settings table so a new setting needs no scene edit. Every
// change is stored and applied at once.
#pragma once

#include "menus/Settings.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

class SettingsScreen : public sh::Component {
    SH_COMPONENT(SettingsScreen, sh::Component)

    // Shown again when the screen closes (the menu or the pause popup it was opened over may
    // hide while it is up); may be left unset.
    sh::Ref<sh::GameObject> returnTo;

    void Open();
    void Close();
    void OnClickLanguage();

    void Awake() override;

    // The controls in the order a pad or the keyboard should walk them: the back button, each
    // setting's bar, the language switch.
    const std::vector<sh::Ref<sh::Selectable>>& focusOrder() const { return focusOrder_; }
    // The bar of one setting; none before the screen was first opened.
    sh::Slider* SliderOf(SettingId id) const;
    // What a setting's row shows as its value ("70%", "On", "1280x720").
    static std::string ValueText(SettingId id, float value);

private:
    void Build();
    void Refresh();
    void OnChanged(SettingId id);

    struct Row {
        SettingId id;
        sh::Ref<sh::Slider> slider;
        sh::Ref<sh::Text> value;
    };
    std::vector<Row> rows_;
    std::vector<sh::Ref<sh::Selectable>> focusOrder_;
    sh::Ref<sh::Text> languageLabel_;
    bool built_ = false;
    bool refreshing_ = false;
};
