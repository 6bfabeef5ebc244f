/*
 * Moves the item on offer into the player's hand or passes it to its Task. SetItemToPic records
 * the offer and which of the two applies, and btnPickupItem carries it out. The offer, the list of
 * carried items and the held one are static, shared by all buttons, while _showAfterPick belongs
 * to one button. Picking up hides the item held before, so the newest one is seen.
 */
#include "gameplay/pickupItem.h"

#include "gameplay/GameplaySupport.h"
#include "gameplay/PlayerSounds.h"
#include "gameplay/Task.h"
#include "gameplay/UIController.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"

#include <algorithm>

namespace {

// The hand sits low and right of the view for a wide screen. A tall screen shows less of the
// sides, and the item there would sit on the buttons at the bottom right (Hold to throw, the
// touch buttons), so it slides towards the middle's left as the screen narrows.
float CarriedItemShift(const sh::Engine& engine) {
    // At 16:9 or wider the shift is 0, at 9:16 or narrower it is the full -0.42. A square screen
    // gives t = (1.778 - 1) / (1.778 - 0.5625) = 0.64, a shift of about -0.27. A size of zero
    // returns early, before the division.
    const sh::Vec2 screen = sh::Canvas::ScreenSize(engine);
    if (screen.x <= 0 || screen.y <= 0) return 0;
    const float aspect = screen.x / screen.y;
    const float wide = 16.f / 9.f, tall = 9.f / 16.f;
    const float t = std::clamp((wide - aspect) / (wide - tall), 0.f, 1.f);
    return -0.42f * t;
}

}  // namespace

SH_REFLECT(pickupItem, "pickupItem") {
    r.Field("playerCenterPoint", &pickupItem::playerCenterPoint);
    r.Field("_showAfterPick", &pickupItem::_showAfterPick);
    r.Method("btnPickupItem", &pickupItem::btnPickupItem);
}

sh::Ref<sh::GameObject> pickupItem::_itemToPic;
sh::Ref<sh::GameObject> pickupItem::_itemToHold;
std::vector<sh::Ref<sh::GameObject>> pickupItem::inHandItems;

pickupItem::pickupItem() {
    inHandItems.clear();
}

// Written out because a copied button must empty the hand too, which a default copy would not do.
// A new field has to be added to this list by hand, or copies lose its value.
pickupItem::pickupItem(const pickupItem& other)
    : sh::Component(other),
      playerCenterPoint(other.playerCenterPoint),
      _showAfterPick(other._showAfterPick) {
    inHandItems.clear();
}

// _showAfterPick is stored in this button alone, so the press must come to the same button that
// was given the offer.
void pickupItem::SetItemToPic(sh::GameObject* item, bool showAfterPicking) {
    _showAfterPick = showAfterPicking;
    _itemToPic = item;
}

// The button hides itself whatever happened, even when nothing was taken. The offer is not
// cleared, so the same item can come up again, and CarryOfferedItem turns it away.
void pickupItem::btnPickupItem() {
    sh::GameObject* item = _itemToPic.Get();
    if (!item) {
        sh::log::EngineWarning(Path() + ": nothing is on offer to pick up");
    } else if (_showAfterPick) {
        CarryOfferedItem(item);
    } else if (Task* task = item->GetComponent<Task>()) {
        task->Pickitem();
    } else {
        sh::log::EngineWarning(Path() + ": '" + item->Path() + "' has no Task to take");
    }
    gameObject()->SetActive(false);
}

void pickupItem::CarryOfferedItem(sh::GameObject* item) {
    // The hand holds each item once; an offer of one it already holds takes nothing.
    if (InHand(item)) {
        sh::log::EngineWarning(Path() + ": '" + item->Path() + "' is already in the hand");
        return;
    }
    // Checked before the item is touched, so a failed pick-up leaves its layer, physics and parent
    // as they were.
    sh::GameObject* hand = playerCenterPoint.Get();
    if (!hand) {
        sh::log::EngineError(Path() +
                             ": 'playerCenterPoint' is not set; the item stays where it is");
        return;
    }
    item->SetLayer(int(sh::kCarriedItemLayer));
    // Gravity or a spin would pull the item away from the anchor it is about to hang on.
    if (sh::Rigidbody* body = item->GetComponent<sh::Rigidbody>()) {
        body->SetUseGravity(false);
        body->SetFreezeRotation(true);
    }
    // The parent comes first: the local position and rotation set next are measured from the hand.
    item->transform()->SetParent(hand->transform());
    item->transform()->localPosition = sh::Vec3(CarriedItemShift(engine()), 0, 0);
    item->transform()->localRotation = sh::Identity();
    if (sh::GameObject* held = _itemToHold.Get()) held->SetActive(false);
    inHandItems.push_back(item);
    PlayerSounds::PlayPickup(engine());
    UIController* hud = UIController::instence.Get();
    if (!hud) sh::log::EngineError(Path() + ": no HUD to show the drop and shuffle buttons");
    // The new item is already counted here, so the first one leaves the shuffle button alone and
    // the second brings it up.
    if (hud && inHandItems.size() > 1)
        gameplay::SetShown(hud->ShuffleButton, true, *hud, "ShuffleButton");
    _itemToHold = item;
    if (hud) gameplay::SetShown(hud->dropButtun, true, *hud, "dropButtun");
}

// The null test matters: a reference whose object is gone could otherwise match a null item.
bool pickupItem::InHand(const sh::GameObject* item) {
    return item && std::any_of(inHandItems.begin(), inHandItems.end(),
                               [&](const sh::Ref<sh::GameObject>& r) { return r.Get() == item; });
}

sh::GameObject* pickupItem::GetPickedItem() {
    return _itemToHold.Get();
}

// Call it after taking the dropped item out of inHandItems. With A, B and C carried and C taken
// out, B is held and shown. With nothing left the held reference is cleared as well.
bool pickupItem::SetPickedItem() {
    if (!inHandItems.empty()) {
        _itemToHold = inHandItems.back();
        if (sh::GameObject* held = _itemToHold.Get()) held->SetActive(true);
        return true;
    }
    _itemToHold.Reset();
    return false;
}

// Sets the reference alone: the caller shows or hides the items and keeps inHandItems right.
void pickupItem::SetPickedItem(sh::GameObject* item) {
    _itemToHold = item;
}
