// Draws whose results depend only on the seed.
#include "platform/core/Random.h"

#include <cmath>

namespace sh {

uint32_t Random::Below(uint32_t n) {
    if (n == 0) return 0;
    const uint32_t threshold = uint32_t(-n) % n;
    for (;;) {
        const uint32_t r = gen_();
        if (r >= threshold) return r % n;
    }
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto length = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t(Below(length)));
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    const float u = float(gen_() >> 8) * (1.0f / 16777216.0f);
    const float v = min + (max - min) * u;
    // Rounding can carry a value just under max up to it; the range stays half-open.
    return v < max ? v : std::nextafter(max, min);
}

}  // namespace sh
