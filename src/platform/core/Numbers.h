// Reading numbers from text the same way on every standard library (the phone's has no
// std::from_chars for floating point).
#pragma once

#include <string_view>

namespace sh {

// A plain finite decimal: an optional '-', digits with an optional '.' fraction, an optional
// exponent (e or E, optional sign, digits). Nothing else: no blanks, no '+', no hexadecimal, no
// inf or nan, nothing after the number. False (and `value` untouched) otherwise.
bool ParseDecimal(std::string_view text, double& value);

}  // namespace sh
