// The HUD's PC controls: the keys that press its buttons (E takes, G drops, the left mouse
// button charges and throws, Tab or T the task list, H the hint), the prompt under the
// crosshair naming what the player can do and with which key, in both languages, and the
// tint on the item on offer. The window draws the prompt; the scenario driver reads it.
#pragma once

#include "platform/core/Core.h"

#include <string>

class UIController;

namespace gameplay {

// What looking where the player looks offers, as "E 拿起 Pick up: shed key" or "Q 开门 Open
// the door"; empty when nothing is usable there or play is stopped.
std::string LookPrompt(sh::Engine& engine);

// A scene object's name as the prompt says it: "ShedKey" is "shed key".
std::string ThingName(const std::string& objectName);

// Presses the HUD's buttons for this frame's actions. Called by the HUD each frame.
void HandleHudKeys(UIController& hud);

// Tints the item on offer and gives the last one back its own colour.
void HighlightOffer();

}  // namespace gameplay
