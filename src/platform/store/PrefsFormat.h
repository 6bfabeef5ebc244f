// The bytes of a saved-progress file: typed entries under a header with a generation number and a
// checksum, so a torn or damaged file is always told apart from a good one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace sh::prefs {

using Value = std::variant<int32_t, float, std::string>;

// Hashes std::string and std::string_view alike, so a lookup by view builds no string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};

using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

inline constexpr std::string_view kMagic = "sneakhouse-prefs";
inline constexpr int kVersion = 1;

// CRC-32 (IEEE, reflected), the one zip and PNG use.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

// The checksum covers the generation too: a flipped digit there would otherwise make an old file
// look newer than the good one beside it.
uint32_t Checksum(uint64_t generation, std::string_view canonicalPayload);

// A whole file. Entries are written sorted by key, so equal contents give equal bytes.
std::string Encode(uint64_t generation, const Map& entries);

struct Decoded {
    bool ok = false;
    std::string error;  // what was wrong and where, when !ok
    uint64_t generation = 0;
    Map entries;
};

// Never throws; anything but a file Encode could have written comes back !ok.
Decoded Decode(std::string_view bytes);

}  // namespace sh::prefs
