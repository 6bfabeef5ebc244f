// Strict decimal reading: the laxer forms are refused first, then the classic locale converts.
#include "platform/core/Numbers.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace sh {

namespace {
bool Digit(char c) {
    return c >= '0' && c <= '9';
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

}  // namespace sh
