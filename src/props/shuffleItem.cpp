/*
 * NextItem walks the hand list that pickupItem shares statically, and keeps pickupItem's picked
 * item in step with the object it switches on.
 */
#include "props/shuffleItem.h"

#include "gameplay/pickupItem.h"

#include <algorithm>

SH_REFLECT(shuffleItem, "shuffleItem") {
    r.Method("NextItem", &shuffleItem::NextItem);
}

void shuffleItem::NextItem() {
    sh::GameObject* held = pickupItem::GetPickedItem();
    if (!held) return;
    auto& hand = pickupItem::inHandItems;
    if (hand.empty()) {
        // A held item that is not in the hand has nothing to give way to.
        sh::log::EngineError(Path() + ": the held item is not in the hand; nothing to shuffle");
        return;
    }
    held->SetActive(false);
    const auto at = std::find(hand.begin(), hand.end(), held);
    const int index = at == hand.end() ? -1 : int(at - hand.begin());
    // In a hand of three, index 2 gives 3 % 3 = 0, the first item; a held item not found has index
    // -1, which also gives 0.
    const size_t next = size_t(index + 1) % hand.size();
    sh::GameObject* item = hand[next].Get();
    if (item) item->SetActive(true);
    pickupItem::SetPickedItem(item);
}
