// Prints digests of the game's number texts over millions of seeded values, the same in every
// build: the web build writes them with its printf-based writers, the desktop with std::to_chars,
// and tests/web/numbers-match-native compares the two printouts. The values come from a generator
// of our own, so both builds see the same ones (the standard distributions differ between
// standard libraries).
#include "platform/core/Numbers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

uint64_t state = 20270103;

uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

template <class T, class Bits>
T FromBits(Bits bits) {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Half bit patterns of every kind (huge, tiny, subnormal, NaN), half the decimals games print.
double AnyDouble(int i) {
    return i % 2 ? FromBits<double>(Next())
                 : double(int64_t(Next() % 20'000'001) - 10'000'000) / 1000;
}

struct Digest {
    uint64_t hash = 1469598103934665603ull;
    void Add(const std::string& text) {
        for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xFF) * 1099511628211ull;
    }
};

}  // namespace

int main() {
    constexpr int kBlocks = 4, kPerBlock = 250'000;
    const char* kinds[] = {"shortest double", "shortest float", "fixed", "general"};
    for (int kind = 0; kind < 4; ++kind) {
        for (int block = 0; block < kBlocks; ++block) {
            Digest d;
            for (int i = 0; i < kPerBlock; ++i) {
                const double v = AnyDouble(i);
                const int precision = int(Next() % 21);
                switch (kind) {
                    case 0:
                        d.Add(sh::ShortestText(v));
                        break;
                    case 1:
                        d.Add(
                            sh::ShortestText(i % 2 ? FromBits<float>(uint32_t(Next())) : float(v)));
                        break;
                    case 2:
                        if (v > -1e30 && v < 1e30) d.Add(sh::FixedText(v, precision));
                        break;
                    default:
                        d.Add(sh::GeneralText(v, precision));
                }
            }
            std::printf("%s, values %d to %d: %016llx\n", kinds[kind], block * kPerBlock,
                        (block + 1) * kPerBlock - 1, static_cast<unsigned long long>(d.hash));
        }
    }
    return 0;
}
