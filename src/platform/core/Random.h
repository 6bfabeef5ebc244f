// The one seedable random source; game choices draw integers uniformly from [0, n).
#pragma once

#include <cstdint>
#include <random>

namespace sh {

class Random {
public:
    explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max].
    float Range(float min, float max);
    float Value() { return Range(0.f, 1.f); }

private:
    std::mt19937_64 gen_;
};

}  // namespace sh
