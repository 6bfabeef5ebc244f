#include "progress/FireButton.h"

#include "platform/kit/PlayerController.h"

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
    sh::WeaponInventory* weapons = inventory.Get();
    // A tap shorter than a frame still pulls the trigger once.
    const bool pull = held_ || pressed_;
    pressed_ = false;
    if (!pull || !weapons) return;
    // The same rule as the mouse button: no shots while the player's controls are off (a popup).
    if (!sh::PlayerInputEnabled(weapons->gameObject())) return;
    weapons->Attack();
}
