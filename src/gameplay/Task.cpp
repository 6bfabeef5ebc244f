#include "gameplay/Task.h"

#include "gameplay/GameplaySupport.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "gameplay/pickupItem.h"
#include "platform/audio/AudioSource.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Neighbour.h"
#include "platform/ui/Ui.h"

#include <algorithm>

SH_REFLECT(Task, "Task") {
    r.Field("taskNumber", &Task::taskNumber);
    r.Field("disableObjectsOnCompletion", &Task::disableObjectsOnCompletion);
    r.Field("dependsOnTask", &Task::dependsOnTask);
    r.Field("showEffectOnDiabling", &Task::showEffectOnDiabling);
    r.Field("effectOnDiable", &Task::effectOnDiable);
    r.Field("disableAffterTime", &Task::disableAffterTime);
    r.Field("picupItem", &Task::picupItem);
    r.Field("showItemOnPlayerHand", &Task::showItemOnPlayerHand);
    r.Field("showMessageOnTrigger", &Task::showMessageOnTrigger);
    r.Field("rigidbody", &Task::rigidbody);
    r.Method("Pickitem", &Task::Pickitem);
    r.Method("DiableWithEffect", &Task::DiableWithEffect);
    r.Method("ReleaseCompletionSound", &Task::ReleaseCompletionSound);
}

namespace {
constexpr float kGlassDamagePerSpeed = 3.f;
// An item hitting anything at least this fast (m/s) is heard this far (metres).
constexpr float kLandingNoiseSpeed = 2.f;
constexpr float kLandingNoiseRadius = 8.f;

void HideAll(const std::vector<sh::Ref<sh::GameObject>>& objects) {
    for (const auto& o : objects)
        if (sh::GameObject* g = o.Get()) g->SetActive(false);
}
}  // namespace

void Task::Awake() {
    rigidbody = GetComponent<sh::Rigidbody>();
    if (TaskManager::StoredTaskValue(engine(), taskNumber) == 1) {
        HideAll(disableObjectsOnCompletion);
        gameObject()->SetActive(false);
    }
}

void Task::OnTriggerEnter(sh::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    if (!picupItem) {
        Pickitem();
        return;
    }
    OfferToPickupButton(true);
}

void Task::OnTriggerExit(sh::Collider* other) {
    WithdrawOnExit(other ? other->gameObject() : nullptr);
}

void Task::OnCollisionEnter(const sh::Collision& collision) {
    sh::GameObject* other = collision.gameObject;
    if (!other) return;
    // An item still hanging under the player counts as the player touching it, so only a free
    // (dropped or thrown) item can hurt glass.
    if (other->CompareTag("Player") || gameObject()->root()->CompareTag("Player")) {
        if (picupItem)
            OfferToPickupButton(false);
        else
            Pickitem();
        return;
    }
    if (!rigidbody.Get()) return;
    // The speed it hit with: by the time this runs the solver has already taken most of it.
    const float speed = glm::length(collision.relativeVelocity);
    // A thrown or knocked item landing is heard; one settling where it lies is not.
    if (speed >= kLandingNoiseSpeed)
        sh::Neighbour::MakeNoise(engine(), transform()->position(), kLandingNoiseRadius);
    if (!other->CompareTag("Glass")) return;
    sh::log::Info(gameplay::NumberText(speed));
    if (sh::Breakable* glass = other->GetComponent<sh::Breakable>())
        glass->Damage(speed * kGlassDamagePerSpeed);
}

void Task::OnCollisionExit(const sh::Collision& collision) {
    WithdrawOnExit(collision.gameObject);
}

// An offer is withdrawn only by the object that made it: the button may meanwhile offer an
// item the player stepped up to later, and another object hiding itself or the player walking
// out of another item's reach must leave that offer standing. Of this object's own exits, only
// the player's leaving counts, or this object going (hidden, or riding in the hand); another
// thing brushing past takes nothing away from a player who still stands here.
void Task::WithdrawOnExit(sh::GameObject* other) {
    if (!OffersItself()) return;
    const bool gone = !gameObject()->activeInHierarchy() || pickupItem::InHand(gameObject());
    const bool playerLeft = other && other->CompareTag("Player");
    if (!gone && !playerLeft) return;
    pickupItem::_itemToPic.Reset();
    HidePickupButton();
}

void Task::OfferToPickupButton(bool testHand) {
    // An item already in the hand is never offered again: taking it twice would list it twice
    // and leave a hidden copy behind to be thrown.
    if (pickupItem::InHand(gameObject())) return;
    UIController* hud = UIController::instence.Get();
    sh::GameObject* button = hud ? hud->pickupButtun.Get() : nullptr;
    pickupItem* picker = button ? button->GetComponent<pickupItem>() : nullptr;
    if (!picker) {
        sh::log::EngineError(Path() +
                             ": no HUD pick-up button with a pickupItem to offer this item to");
        return;
    }
    if (testHand && showItemOnPlayerHand) {
        sh::GameObject* hand = picker->playerCenterPoint.Get();
        if (hand && hand->childCount() >= 1) return;
    }
    picker->SetItemToPic(gameObject(), showItemOnPlayerHand);
    button->SetActive(true);
}

bool Task::OffersItself() const {
    return pickupItem::_itemToPic.Get() == gameObject();
}

void Task::HidePickupButton() {
    UIController* hud = UIController::instence.Get();
    if (sh::GameObject* button = hud ? hud->pickupButtun.Get() : nullptr) button->SetActive(false);
}

bool Task::ShowOpenPrerequisite() {
    for (int32_t d : dependsOnTask) {
        if (TaskManager::StoredTaskValue(engine(), d) != 0) continue;
        if (!showMessageOnTrigger) return true;
        if (UIController* hud = UIController::instence.Get())
            hud->ShowTaskNeedToComplete(d);
        else
            sh::log::EngineError(Path() + ": no HUD to name prerequisite task " +
                                 std::to_string(d));
        return true;
    }
    return false;
}

void Task::Pickitem() {
    if (ShowOpenPrerequisite()) return;
    gameObject()->SetActive(false);
    HideAll(disableObjectsOnCompletion);
    Invoke("DiableWithEffect", disableAffterTime);
    PlayCompletionSound();
    if (TaskManager* registry = TaskManager::instance.Get())
        registry->TaskComplete(taskNumber);
    else
        sh::log::EngineError(Path() + ": no task registry to report task " +
                             std::to_string(taskNumber));
}

void Task::DiableWithEffect() {
    // The object is already hidden when this runs; no vanishing effect is played over it, so
    // effectOnDiable only waits here for one.
}

// The object has just been hidden, and a hidden source is silent; the clip plays instead from
// a stand-in placed where the object was, which is let go once the clip has had time to end.
void Task::PlayCompletionSound() {
    sh::AudioSource* source = GetComponent<sh::AudioSource>();
    if (!source || !source->clip) return;
    sh::GameObject* standIn =
        sh::GameObject::Create(engine(), gameObject()->name() + " (completion sound)");
    standIn->transform()->SetPosition(transform()->position());
    auto* voice = standIn->AddComponent<sh::AudioSource>();
    voice->clip = source->clip;
    voice->volume = source->volume;
    voice->pitch = source->pitch;
    voice->mute = source->mute;
    voice->Play();
    completionSound_ = standIn;
    const float pitch = std::max(0.01f, std::abs(source->pitch));
    Invoke("ReleaseCompletionSound", source->clip->length() / pitch);
}

void Task::ReleaseCompletionSound() {
    if (sh::GameObject* standIn = completionSound_.Get()) engine().Destroy(standIn);
    completionSound_.Reset();
}
