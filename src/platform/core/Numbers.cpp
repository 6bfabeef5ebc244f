// Strict decimal reading: the laxer forms are refused first, then the classic locale converts.
// Writing goes through std::to_chars, which never looks at a locale; a standard library without
// its floating-point forms (libc++ before 14, the web build's) gets printf-based writers that
// write the same bytes.
#include "platform/core/Numbers.h"

#include "platform/core/PrintfNumbers.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace sh {

namespace {
bool Digit(char c) {
    return c >= '0' && c <= '9';
}

#if defined(__cpp_lib_to_chars)
// Calls `convert(first, last)` with room enough: a fixed double can run to over 300 digits.
template <class Convert>
std::string Written(Convert convert) {
    std::string out(64, '\0');
    for (;;) {
        const std::to_chars_result r = convert(out.data(), out.data() + out.size());
        if (r.ec == std::errc()) {
            out.resize(size_t(r.ptr - out.data()));
            return out;
        }
        out.resize(out.size() * 4);
    }
}

#endif

// A negative precision stands for the default 6, as in printf.
int Precision(int digits) {
    return digits < 0 ? 6 : digits;
}
}  // namespace

bool ParseDecimal(std::string_view text, double& value) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && Digit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != text.size()) return false;
    // Not strtod: it reads the process's C locale, which the JVM sets from the user's environment
    // when it starts (a German desktop reads "2.5" as 2). The stream's own locale is fixed.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double parsed = 0;
    in >> parsed;
    if (in.fail() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

#if defined(__cpp_lib_to_chars)
std::string ShortestText(float value) {
    return Written([&](char* first, char* last) { return std::to_chars(first, last, value); });
}

std::string ShortestText(double value) {
    return Written([&](char* first, char* last) { return std::to_chars(first, last, value); });
}

std::string FixedText(double value, int decimals) {
    return Written([&](char* first, char* last) {
        return std::to_chars(first, last, value, std::chars_format::fixed, Precision(decimals));
    });
}

std::string GeneralText(double value, int precision) {
    return Written([&](char* first, char* last) {
        return std::to_chars(first, last, value, std::chars_format::general, Precision(precision));
    });
}
#else
std::string ShortestText(float value) {
    return PrintfShortest(value);
}

std::string ShortestText(double value) {
    return PrintfShortest(value);
}

std::string FixedText(double value, int decimals) {
    return PrintfFixed(value, Precision(decimals));
}

std::string GeneralText(double value, int precision) {
    return PrintfGeneral(value, Precision(precision));
}
#endif

}  // namespace sh
