// The levels' fire button: a finger held on it pulls the gun's trigger, since touch play has no
// mouse button to press (a press the UI takes is never also a shot).
#pragma once

#include "platform/core/Core.h"
#include "platform/kit/Weapons.h"
#include "platform/ui/Ui.h"

class FireButton : public sh::Component,
                   public sh::IPointerDownHandler,
                   public sh::IPointerUpHandler,
                   public sh::IPointerExitHandler {
    SH_COMPONENT(FireButton, sh::Component)

    sh::Ref<sh::WeaponInventory> inventory;

    void OnPointerDown(const sh::PointerEventData& e) override;
    void OnPointerUp(const sh::PointerEventData& e) override;
    // Sliding the finger off lets go of the trigger, as lifting it does.
    void OnPointerExit(const sh::PointerEventData& e) override;
    void OnDisable() override;
    void Update() override;

private:
    bool held_ = false;
    bool pressed_ = false;  // went down since the last frame
};
