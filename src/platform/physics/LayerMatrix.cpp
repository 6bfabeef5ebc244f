#include "platform/physics/LayerMatrix.h"

#include "platform/core/Log.h"

#include <string>

namespace sh {

LayerMatrix::LayerMatrix() {
    rows_.fill(kAllLayersMask);
    SetCollides(kCarriedItemLayer, kPlayerLayer, false);
    // The hand, not the solver, places a carried item: a wall pushing it would only move it off
    // the hand and leave it drifting with the push. It still meets triggers, so an item poked
    // into a hiding zone counts as the player.
    SetSolidContacts(kCarriedItemLayer, false);
}

LayerMatrix LayerMatrix::AllCollide() {
    LayerMatrix matrix;
    matrix.rows_.fill(kAllLayersMask);
    matrix.solid_ = kAllLayersMask;
    return matrix;
}

void LayerMatrix::SetSolidContacts(std::uint32_t layer, bool on) {
    if (layer >= kLayerCount) {
        log::EngineError("LayerMatrix::SetSolidContacts: layer " + std::to_string(layer) +
                         " is outside 0.." + std::to_string(kLayerCount - 1) + "; ignored");
        return;
    }
    if (on)
        solid_ |= 1u << layer;
    else
        solid_ &= ~(1u << layer);
}

void LayerMatrix::SetCollides(std::uint32_t a, std::uint32_t b, bool collides) {
    if (a >= kLayerCount || b >= kLayerCount) {
        log::EngineError("LayerMatrix::SetCollides: layer pair (" + std::to_string(a) + ", " +
                         std::to_string(b) + ") is outside 0.." + std::to_string(kLayerCount - 1) +
                         "; ignored");
        return;
    }
    if (collides) {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    } else {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    }
}

}  // namespace sh
