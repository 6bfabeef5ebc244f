// Reading and writing numbers as text the same way on every standard library (the phone's has
// no std::from_chars for floating point) and under any C locale: the JVM sets the process's
// locale from the user's environment when it starts, and strtod, printf's %f and %g and
// std::to_string then read and write a comma on a German desktop.
#pragma once

#include <string>
#include <string_view>

namespace sh {

// A plain finite decimal: an optional '-', digits with an optional '.' fraction, an optional
// exponent (e or E, optional sign, digits). Nothing else: no blanks, no '+', no hexadecimal, no
// inf or nan, nothing after the number. False (and `value` untouched) otherwise.
bool ParseDecimal(std::string_view text, double& value);

// For text that is read back or sent (saves, the sheet's fields, scenario printouts, log lines
// that tests and scenarios look for) the decimal mark is always '.'. Infinities and NaN are
// written "inf", "-inf" and "nan" as printf would.

// The shortest text that reads back as exactly this value: "0.1" for 0.1f, where the same
// number as a double needs "0.10000000149011612".
std::string ShortestText(float value);
std::string ShortestText(double value);
// printf's "%.*f" in the C locale; with 6 decimals, std::to_string's form.
std::string FixedText(double value, int decimals = 6);
// printf's "%.*g" in the C locale.
std::string GeneralText(double value, int precision = 6);

}  // namespace sh
