#include "platform/physics/LayerMatrix.h"

#include <string>

#include "platform/core/Log.h"

namespace sh {

LayerMatrix::LayerMatrix() {
    rows_.fill(kAllLayersMask);
    SetCollides(kCarriedItemLayer, kPlayerLayer, false);
}

LayerMatrix LayerMatrix::AllCollide() {
    LayerMatrix matrix;
    matrix.rows_.fill(kAllLayersMask);
    return matrix;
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
