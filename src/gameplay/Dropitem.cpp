/*
 * Charges a throw while a pointer rests on the button and lets the held item go when the pointer
 * leaves. Entering starts the AddForce coroutine, which raises force tick by tick; leaving stops
 * it, and Throw uses whatever force was reached. The button then hides itself, and a delayed call
 * shows it again if pickupItem::SetPickedItem returns true. The list of held items belongs to
 * pickupItem and is edited here.
 */
#include "gameplay/Dropitem.h"

#include "gameplay/GameplaySupport.h"
#include "gameplay/PlayerSounds.h"
#include "gameplay/UIController.h"
#include "gameplay/pickupItem.h"
#include "platform/physics/Physics.h"

#include <algorithm>

SH_REFLECT(Dropitem, "Dropitem") {
    r.Field("force", &Dropitem::force);
    r.Field("powerDisPlayer", &Dropitem::powerDisPlayer);
    r.Field("increment", &Dropitem::increment);
    r.Field("minimumForce", &Dropitem::minimumForce);
    r.Field("MaxForce", &Dropitem::MaxForce);
    r.Method("AddForce", &Dropitem::AddForce);
    r.Method("DelayToActiveOtherItemAfterThrough", &Dropitem::DelayToActiveOtherItemAfterThrough);
}

namespace {
constexpr float kChargeTick = 0.2f;
constexpr float kNextItemDelay = 0.5f;
}  // namespace

void Dropitem::OnPointerEnter(const sh::PointerEventData&) {
    sh::log::Info("Pointer is pressed");
    // Each charge starts over from the minimum, so nothing carries over from the last throw.
    force = minimumForce;
    SetBar(0);
    StartCoroutine(AddForce());
}

sh::Routine Dropitem::AddForce() {
    // From 0, with an increment of 1 and a MaxForce of 3, the ticks at about 0.2, 0.4 and 0.6
    // seconds leave force at 1, 2 and 3. The third ends the coroutine, and force then holds until
    // the pointer leaves.
    while (true) {
        co_await sh::WaitForSeconds(kChargeTick);
        // The bar shows the force before this tick's increment.
        SetBar(force / MaxForce);
        force += increment;
        if (force >= MaxForce) co_return;
    }
}

void Dropitem::OnPointerExit(const sh::PointerEventData&) {
    StopAllCoroutines();
    SetBar(0);
    sh::GameObject* item = pickupItem::GetPickedItem();
    if (!item) {
        gameObject()->SetActive(false);
        return;
    }
    Throw(item);
    auto& hand = pickupItem::inHandItems;
    hand.erase(std::remove(hand.begin(), hand.end(), sh::Ref<sh::GameObject>(item)), hand.end());
    UIController* hud = UIController::instence.Get();
    // Shuffling needs two items: going from 2 held to 1 hides the button, going from 3 to 2 leaves
    // it alone.
    if (hand.size() <= 1) {
        if (hud)
            gameplay::SetShown(hud->ShuffleButton, false, *hud, "ShuffleButton");
        else
            sh::log::EngineError(Path() + ": no HUD to hide the shuffle button");
    }
    gameObject()->SetActive(false);
    Invoke("DelayToActiveOtherItemAfterThrough", kNextItemDelay);
}

void Dropitem::Throw(sh::GameObject* item) {
    item->SetLayer(int(sh::kDefaultLayer));
    for (sh::Collider* collider : item->GetComponents<sh::Collider>()) collider->SetEnabled(true);
    sh::Rigidbody* body = item->GetComponent<sh::Rigidbody>();
    if (body) {
        body->SetFreezeRotation(false);
        body->SetUseGravity(true);
        // A kinematic body does not respond to forces, so this has to be off before the impulse
        // below.
        body->SetKinematic(false);
        // The hand hangs under the camera, so it points the same way when no camera is tagged.
        sh::GameObject* camera = gameplay::FindMainCamera(engine());
        if (!camera)
            sh::log::EngineWarning(Path() +
                                   ": no active object tagged MainCamera; throwing along the hand");
        const sh::Vec3 direction =
            camera ? camera->transform()->forward() : item->transform()->forward();
        body->AddForce(direction * force, sh::ForceMode::Impulse);
        PlayerSounds::PlayThrow(engine());
    } else {
        sh::log::EngineWarning(Path() + ": '" + item->Path() +
                               "' has no Rigidbody; it is only let go");
    }
    // Done with or without a body, so the item leaves the hand either way.
    item->transform()->SetParent(nullptr, true);
}

void Dropitem::DelayToActiveOtherItemAfterThrough() {
    if (pickupItem::SetPickedItem()) gameObject()->SetActive(true);
}

// Enter and exit drive the charge, so a press or release does nothing more.
void Dropitem::OnPointerDown(const sh::PointerEventData&) {}

void Dropitem::OnPointerUp(const sh::PointerEventData&) {}

void Dropitem::SetBar(float fill) {
    if (sh::Image* bar = powerDisPlayer.Get()) bar->SetFillAmount(fill);
}
