// Strict decimal reading over strtod, whose laxer forms are refused before it sees them.
#include "platform/core/Numbers.h"

#include <cmath>
#include <cstdlib>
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
    // The C locale's decimal mark is '.', and the game never changes the locale.
    const std::string copy(text);
    const double parsed = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace sh
