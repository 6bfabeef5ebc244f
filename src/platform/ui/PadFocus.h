// A gamepad's way through the UI: one element has the focus and is drawn highlighted, the
// d-pad or the stick moves it to the nearest element in that direction, A presses it and B
// presses the screen's way back. Only what a tap could reach counts (shown, interactable and
// not covered by a popup), so the focus stays inside the topmost popup without knowing it.
#pragma once

#include "platform/ui/Ui.h"

#include <vector>

namespace sh {

// The buttons and sliders a tap at their centre would reach, in hierarchy order.
std::vector<GameObject*> PadTargets(Engine& engine);

// The target nearest to `from` in the direction, favouring those straight ahead over those off
// to the side; null when none lies that way. `from` need not be among the targets.
GameObject* NearestInDirection(const std::vector<GameObject*>& targets, Vec2 from,
                               MoveDirection direction);

class PadFocus {
public:
    // The engine's pad focus, installed on first use.
    static PadFocus& Of(Engine& engine);
    explicit PadFocus(Engine& engine) : engine_(engine) {}

    // The focused element while it is still a target; null otherwise.
    GameObject* Focused();
    // Whether the UI has anything a pad could focus now.
    bool HasTargets() { return !PadTargets(engine_).empty(); }

    // Moves the focus; with none yet it lands on the topmost, leftmost target. A focused slider
    // takes left and right as steps of its value. False when nothing lies that way.
    bool Move(MoveDirection direction);
    // Presses the focused element (focusing the first target when none is focused yet). False
    // when there is nothing to press.
    bool Press();
    // Presses the way back among the targets: a Back or Close button, or a popup's No. False
    // when the screen has none.
    bool Back();

private:
    GameObject* First(const std::vector<GameObject*>& targets) const;

    Engine& engine_;
    Ref<GameObject> focus_;
};

}  // namespace sh
