// Number writers on the C library's printf and strtod, for standard libraries without
// floating-point std::to_chars (Numbers.cpp uses them only there). They write what std::to_chars
// writes, byte for byte, and under any C locale; a test holds them to the native writer.
#pragma once

#include <string>

namespace sh {

// std::to_chars(first, last, value): the shortest digits that read back as exactly this value,
// in fixed or scientific form, whichever is shorter (fixed on a tie).
std::string PrintfShortest(float value);
std::string PrintfShortest(double value);
// std::to_chars with std::chars_format::fixed or general and this precision (at least 0).
std::string PrintfFixed(double value, int precision);
std::string PrintfGeneral(double value, int precision);

}  // namespace sh
