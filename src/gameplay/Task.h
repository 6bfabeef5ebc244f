// A thing in the house that stands for one task: reaching it, taking it or carrying it. Done
// tasks hide their object (and the objects it names) from the moment the scene starts.
#pragma once

#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <vector>

class Task : public sh::Component {
    SH_COMPONENT(Task, sh::Component)

    int32_t taskNumber = 0;
    std::vector<sh::Ref<sh::GameObject>> disableObjectsOnCompletion;
    std::vector<int32_t> dependsOnTask;
    bool showEffectOnDiabling = false;
    sh::Ref<sh::GameObject> effectOnDiable;
    float disableAffterTime = 1;
    bool picupItem = false;
    bool showItemOnPlayerHand = false;
    bool showMessageOnTrigger = true;
    sh::Ref<sh::Rigidbody> rigidbody;

    void Awake() override;
    void OnTriggerEnter(sh::Collider* other) override;
    void OnTriggerExit(sh::Collider* other) override;
    void OnCollisionEnter(const sh::Collision& collision) override;
    void OnCollisionExit(const sh::Collision& collision) override;

    void Pickitem();
    void DiableWithEffect();
    void ReleaseCompletionSound();

private:
    void OfferToPickupButton(bool testHand);
    void HidePickupButton();
    bool OffersItself() const;
    void WithdrawOnExit(sh::GameObject* other);
    bool ShowOpenPrerequisite();
    void PlayCompletionSound();

    sh::Ref<sh::GameObject> completionSound_;
};
