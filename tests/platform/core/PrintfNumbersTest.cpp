// The printf-based number writers against the standard library's std::to_chars, on millions of
// values: they stand in for it where it is missing, so every byte they write must be its byte.
#include "platform/core/PrintfNumbers.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace sh::test {
namespace {

#if defined(__cpp_lib_to_chars)

template <class... Format>
std::string Native(double value, Format... format) {
    char buffer[2048];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : "(too long)";
}

std::string NativeShortest(float value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

template <class T, class Bits>
T FromBits(Bits bits) {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Values a shortest writer gets wrong first: every power of two and its neighbours (where the gap
// below is half the gap above), the ends of each range, and short decimals (where the fixed and
// scientific forms tie for length).
template <class T>
std::vector<T> EdgeValues() {
    std::vector<T> values;
    for (int e = std::numeric_limits<T>::min_exponent - std::numeric_limits<T>::digits;
         e <= std::numeric_limits<T>::max_exponent; ++e) {
        const T p = std::ldexp(T(1), e);
        if (p == 0 || std::isinf(p)) continue;
        for (T v : {p, std::nextafter(p, T(0)), std::nextafter(p, std::numeric_limits<T>::max())})
            values.insert(values.end(), {v, -v});
    }
    for (T v : {T(0), -T(0), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::lowest(),
                std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                std::numeric_limits<T>::quiet_NaN(), -std::numeric_limits<T>::quiet_NaN()})
        values.push_back(v);
    for (int i = -200000; i <= 200000; i += 7) {
        values.push_back(T(i) / T(1000));
        values.push_back(T(i) * T(1000));
    }
    for (int e = -30; e <= 30; ++e) values.push_back(T(std::pow(10.0, e)));
    return values;
}

constexpr int kRandomValues = 1'000'000;

TEST(PrintfNumbersTest, ShortestDoublesAreTheNativeWritersBytes) {
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> everyday(-5000, 5000);
    std::vector<double> values = EdgeValues<double>();
    for (int i = 0; i < kRandomValues; ++i)
        values.push_back(i % 2 ? FromBits<double>(random()) : everyday(random));
    int wrong = 0;
    for (double v : values) {
        const std::string expected = Native(v);
        const std::string got = PrintfShortest(v);
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "bits " << std::hex << FromBits<uint64_t>(v) << ": " << got
                          << " instead of " << expected;
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size();
}

TEST(PrintfNumbersTest, ShortestFloatsAreTheNativeWritersBytes) {
    std::mt19937 random(20270103);
    std::vector<float> values = EdgeValues<float>();
    for (int i = 0; i < kRandomValues; ++i) values.push_back(FromBits<float>(uint32_t(random())));
    int wrong = 0;
    for (float v : values) {
        const std::string expected = NativeShortest(v);
        const std::string got = PrintfShortest(v);
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "bits " << std::hex << FromBits<uint32_t>(v) << ": " << got
                          << " instead of " << expected;
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size();
}

// Fixed and general forms with every precision a caller uses, over values of every size (random
// bits) and of the sizes games print (a few thousand either way, rounding at each digit).
TEST(PrintfNumbersTest, FixedAndGeneralAreTheNativeWritersBytes) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> everyday(-5000, 5000);
    std::uniform_int_distribution<int> precision(0, 20);
    int wrong = 0;
    for (int i = 0; i < kRandomValues; ++i) {
        const double v = i % 2 ? FromBits<double>(random()) : everyday(random);
        const int p = precision(random);
        // A fixed huge value runs to hundreds of digits; general keeps every size short.
        if (std::fabs(v) < 1e30) {
            const std::string expected = Native(v, std::chars_format::fixed, p);
            const std::string got = PrintfFixed(v, p);
            if (got != expected && ++wrong <= 10)
                ADD_FAILURE() << "fixed " << p << " of " << expected << ": " << got;
        }
        const std::string expected = Native(v, std::chars_format::general, p);
        const std::string got = PrintfGeneral(v, p);
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "general " << p << " of " << expected << ": " << got;
    }
    EXPECT_EQ(wrong, 0);
}

// The process's locale may have a comma mark (the JVM sets it from the user's environment).
TEST(PrintfNumbersTest, WritesAPointUnderACommaLocale) {
    CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/setup makes it)";
    for (double v : {2.5, 0.1, 1e-7, 123456.789, 3.0}) {
        EXPECT_EQ(PrintfShortest(v), Native(v));
        EXPECT_EQ(PrintfShortest(float(v)), NativeShortest(float(v)));
        EXPECT_EQ(PrintfFixed(v, 3), Native(v, std::chars_format::fixed, 3));
        EXPECT_EQ(PrintfGeneral(v, 4), Native(v, std::chars_format::general, 4));
    }
}

#else

TEST(PrintfNumbersTest, ShortestDoublesAreTheNativeWritersBytes) {
    GTEST_SKIP() << "this standard library has no floating-point std::to_chars to compare with";
}

#endif

}  // namespace
}  // namespace sh::test
