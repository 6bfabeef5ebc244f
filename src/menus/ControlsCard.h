// The controls card, opened from the main menu and from the pause popup: every action with its
// key, its pad button and its touch control, made in code from the binding table the game plays
// by, so the card can never name a key the game does not read.
#pragma once

#include "platform/core/Core.h"
#include "platform/core/Input.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

// One line of the card, in the game's source language (the screen translates it).
struct ControlsRow {
    sh::InputAction action;
    std::string label;  // what the action does
    std::string keys;   // the keyboard's and mouse's keys, "/" between them; "-" for none
    std::string pad;    // the pad's buttons likewise
    std::string touch;  // the touch control that does it
};

// A row per action, in the actions' order, from `bindings`.
std::vector<ControlsRow> ControlsCardRows(const std::vector<sh::Binding>& bindings);

class ControlsCard : public sh::Component {
    SH_COMPONENT(ControlsCard, sh::Component)

    // Shown again when the card closes; may be left unset.
    sh::Ref<sh::GameObject> returnTo;

    void Open();
    void Close();

    void Awake() override;

private:
    void Build();
    bool built_ = false;
};
