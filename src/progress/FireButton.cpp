#include "progress/FireButton.h"

#include "platform/kit/PlayerController.h"
#include "platform/render/Window.h"

namespace {

// Every picture and text of the button, shown or hidden together.
void ShowGraphics(sh::GameObject* object, bool show) {
    for (sh::Graphic* g : object->GetComponents<sh::Graphic>())
        if (g->enabled() != show) g->SetEnabled(show);
    for (size_t i = 0; i < object->childCount(); ++i) ShowGraphics(object->GetChild(i), show);
}

}  // namespace

SH_REFLECT(FireButton, "FireButton") {
    r.Field("inventory", &FireButton::inventory);
}

void FireButton::OnPointerDown(const sh::PointerEventData&) {
    held_ = true;
    pressed_ = true;
}

void FireButton::OnPointerUp(const sh::PointerEventData&) {
    held_ = false;
}

void FireButton::OnPointerExit(const sh::PointerEventData&) {
    held_ = false;
}

void FireButton::OnDisable() {
    held_ = false;
    pressed_ = false;
}

void FireButton::Update() {
    // A mouse has its own button to fire with; the on-screen one is for fingers. With no
    // window (the headless runs) it stays, for the scripted taps.
    const sh::Window* window = engine().Get<sh::Window>();
    const bool show = !window || window->touchMode();
    ShowGraphics(gameObject(), show);
    if (!show) {
        held_ = pressed_ = false;
        return;
    }
    sh::WeaponInventory* weapons = inventory.Get();
    // A tap shorter than a frame still pulls the trigger once.
    const bool pull = held_ || pressed_;
    pressed_ = false;
    if (!pull || !weapons) return;
    // The same rule as the mouse button: no shots while the player's controls are off (a popup).
    if (!sh::PlayerInputEnabled(weapons->gameObject())) return;
    weapons->Attack();
}
