#include "platform/core/PrintfNumbers.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sh {

namespace {

// printf with the decimal mark of the C locale put back to '.', whatever the process's locale.
template <class... Args>
std::string Printed(const char* format, Args... args) {
    std::string out(64, '\0');
    int n = std::snprintf(out.data(), out.size(), format, args...);
    if (n < 0) return {};
    if (size_t(n) >= out.size()) {
        out.assign(size_t(n) + 1, '\0');
        std::snprintf(out.data(), out.size(), format, args...);
    }
    out.resize(size_t(n));
    const char* mark = std::localeconv()->decimal_point;
    if (mark != nullptr && std::strcmp(mark, ".") != 0 && *mark != '\0') {
        if (const size_t at = out.find(mark); at != std::string::npos)
            out.replace(at, std::strlen(mark), ".");
    }
    return out;
}

// strtod and strtof read the locale's mark; these texts carry '.'.
std::string Localised(std::string text) {
    const char* mark = std::localeconv()->decimal_point;
    if (mark != nullptr && std::strcmp(mark, ".") != 0 && *mark != '\0') {
        if (const size_t at = text.find('.'); at != std::string::npos) text.replace(at, 1, mark);
    }
    return text;
}

template <class T>
T ReadBack(const std::string& text) {
    const std::string local = Localised(text);
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(local.c_str(), nullptr);
    else
        return std::strtod(local.c_str(), nullptr);
}

template <class T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The digits (no point, no sign) and decimal exponent of a "%.*e" text: d.ddde±XX.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal Parse(const std::string& scientific) {
    Decimal d;
    size_t i = scientific[0] == '-' ? 1 : 0;
    for (; i < scientific.size() && scientific[i] != 'e'; ++i) {
        if (scientific[i] != '.') d.digits += scientific[i];
    }
    d.exponent = std::atoi(scientific.c_str() + i + 1);
    return d;
}

std::string Scientific(bool negative, const Decimal& d) {
    std::string out = negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    out += d.exponent < 0 ? "e-" : "e+";
    if (e < 10) out += '0';
    out += std::to_string(e);
    return out;
}

// A whole number is written with all its digits exact, as "%.0f" writes it (2^28 as a float is
// "268435456", not the shortest digits padded with zeros).
std::string Fixed(bool negative, const Decimal& d, double magnitude) {
    std::string out = negative ? "-" : "";
    const int n = int(d.digits.size());
    if (d.exponent < 0) {
        out += "0." + std::string(size_t(-d.exponent - 1), '0') + d.digits;
    } else if (d.exponent >= n - 1) {
        out += Printed("%.0f", magnitude);
    } else {
        out += d.digits.substr(0, size_t(d.exponent) + 1) + "." +
               d.digits.substr(size_t(d.exponent) + 1);
    }
    return out;
}

// The next decimal up at the same number of digits (999 becomes 100 with one more exponent).
Decimal NextUp(Decimal d) {
    int i = int(d.digits.size()) - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
    if (i < 0) {
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back();
        ++d.exponent;
    } else {
        ++d.digits[size_t(i)];
    }
    return d;
}

template <class T>
std::string Shortest(T value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const bool negative = std::signbit(value);
    const T magnitude = negative ? -value : value;
    if (magnitude == 0) return negative ? "-0" : "0";

    // The correctly rounded p-digit decimal reads back whenever any p-digit decimal does, and then
    // at every longer p too: the interval that reads back is centred on the value. Not so at a
    // power of two, where the gap below is half the gap above: the nearest decimal may fall just
    // below while the next one up still reads back, so there each length is tried in turn.
    int exponent = 0;
    const bool powerOfTwo = std::frexp(magnitude, &exponent) == T(0.5);
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    const auto candidate = [&](int digits, Decimal& found) {
        const std::string text = Printed("%.*e", digits - 1, double(magnitude));
        if (SameBits(ReadBack<T>(text), magnitude)) {
            found = Parse(text);
            return true;
        }
        if (powerOfTwo) {
            const Decimal up = NextUp(Parse(text));
            if (SameBits(ReadBack<T>(Scientific(false, up)), magnitude)) {
                found = up;
                return true;
            }
        }
        return false;
    };
    Decimal best;
    if (powerOfTwo) {
        for (int p = 1; p <= kMaxDigits; ++p)
            if (candidate(p, best)) break;
    } else {
        int low = 1, high = kMaxDigits;
        candidate(high, best);
        while (low < high) {
            const int mid = (low + high) / 2;
            Decimal found;
            if (candidate(mid, found)) {
                best = found;
                high = mid;
            } else {
                low = mid + 1;
            }
        }
    }
    const std::string fixed = Fixed(negative, best, double(magnitude));
    const std::string scientific = Scientific(negative, best);
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace

std::string PrintfShortest(float value) {
    return Shortest(value);
}

std::string PrintfShortest(double value) {
    return Shortest(value);
}

std::string PrintfFixed(double value, int precision) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return Printed("%.*f", precision, value);
}

std::string PrintfGeneral(double value, int precision) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return Printed("%.*g", precision, value);
}

}  // namespace sh
