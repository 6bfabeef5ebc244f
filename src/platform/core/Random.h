// The one seedable random source. A seeded run must play the same on every standard library (the
// phone's differs from the desktop's), so neither the generator nor the draws come from <random>:
// the generator is PCG32 (a written-down algorithm), and the draws are ours, defined below.
#pragma once

#include <pcg_random.hpp>

#include <cstdint>

namespace sh {

class Random {
public:
    explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }

    // The next raw 32-bit output of the generator.
    uint32_t Next() { return gen_(); }
    // An integer uniformly from 0 ... n - 1 (n > 0): raw outputs below 2^32 mod n are drawn
    // again, so every remainder is equally likely; 0 when n is 0.
    uint32_t Below(uint32_t n);
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // min + (max - min) * u, u = the top 24 bits of one raw output / 2^24, so u lies in [0, 1);
    // min when the range is empty.
    float Range(float min, float max);
    float Value() { return Range(0.f, 1.f); }

private:
    pcg32 gen_;
};

}  // namespace sh
