// The HUD's drop button: holding a finger on it charges a throw, lifting the finger (or
// sliding off) throws the held item along the camera's view with the charged force.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

class Dropitem : public sh::Component,
                 public sh::IPointerEnterHandler,
                 public sh::IPointerExitHandler,
                 public sh::IPointerDownHandler,
                 public sh::IPointerUpHandler {
    SH_COMPONENT(Dropitem, sh::Component)

    float force = 0;
    sh::Ref<sh::Image> powerDisPlayer;
    float increment = 1;
    float minimumForce = 0;
    float MaxForce = 0;

    // A touch on the button starts a charge; lifting the finger or sliding off throws.
    void OnPointerEnter(const sh::PointerEventData& e) override;
    void OnPointerExit(const sh::PointerEventData& e) override;
    void OnPointerDown(const sh::PointerEventData& e) override;
    void OnPointerUp(const sh::PointerEventData& e) override;

    sh::Routine AddForce();
    void DelayToActiveOtherItemAfterThrough();

private:
    void SetBar(float fill);
    void Throw(sh::GameObject* item);
};
