// Which of the 32 physics layers touch each other. The world consults it for every pair, solid
// or trigger alike, so two layers that do not collide never raise any event between them.
#pragma once

#include <array>
#include <cstdint>

namespace sh {

inline constexpr std::uint32_t kLayerCount = 32;

// Layers the engine itself gives a meaning; the game is free to name the others.
inline constexpr std::uint32_t kDefaultLayer = 0;
// Colliders on this layer are left out of the default ray mask (glass, clutter, helper volumes).
inline constexpr std::uint32_t kIgnoreRaycastLayer = 2;
// The player's capsule.
inline constexpr std::uint32_t kPlayerLayer = 8;
// An item the player holds; it hangs in front of the player and must not shove the capsule.
inline constexpr std::uint32_t kCarriedItemLayer = 22;

constexpr std::uint32_t LayerBit(std::uint32_t layer) {
    return layer < kLayerCount ? 1u << layer : 0u;
}
inline constexpr std::uint32_t kAllLayersMask = 0xFFFFFFFFu;
inline constexpr std::uint32_t kDefaultRaycastMask =
    kAllLayersMask & ~LayerBit(kIgnoreRaycastLayer);

class LayerMatrix {
public:
    // The game's defaults: every pair collides except the carried item with the player, and
    // the carried item has no solid contacts.
    LayerMatrix();
    // Every pair collides; a starting point for tests and tools.
    static LayerMatrix AllCollide();

    // Symmetric. A layer outside 0..31 is logged and ignored.
    void SetCollides(std::uint32_t a, std::uint32_t b, bool collides);
    // False for a layer outside 0..31.
    bool Collides(std::uint32_t a, std::uint32_t b) const {
        return a < kLayerCount && b < kLayerCount && (rows_[a] & (1u << b)) != 0;
    }
    // The layers that collide with `layer`, one bit each (0 for a layer outside 0..31).
    std::uint32_t Mask(std::uint32_t layer) const { return layer < kLayerCount ? rows_[layer] : 0; }

    // A layer without solid contacts meets triggers as the matrix allows, but its solid colliders
    // never touch another solid: nothing pushes it and it pushes nothing. A layer outside 0..31
    // is logged and ignored.
    void SetSolidContacts(std::uint32_t layer, bool on);
    bool SolidContacts(std::uint32_t layer) const {
        return layer < kLayerCount && (solid_ & (1u << layer)) != 0;
    }

    bool operator==(const LayerMatrix&) const = default;

private:
    std::array<std::uint32_t, kLayerCount> rows_{};
    std::uint32_t solid_ = kAllLayersMask;
};

}  // namespace sh
