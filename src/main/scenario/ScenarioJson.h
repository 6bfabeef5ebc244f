// Printing JSON for people reading a scenario's output or its failures. Unlike the JSON
// writer, it never throws and never runs out of stack: bytes that are not UTF-8 show as \xNN,
// values nested too deep show as [...] or {...}, and a long value is cut at `maxLength`.
#pragma once

#include "platform/core/Core.h"

#include <cstddef>
#include <string>

namespace sh {

struct JsonPrintOptions {
    int indent = -1;  // -1: one line
    size_t maxDepth = 32;
    size_t maxLength = 400;  // 0: no limit
};

std::string PrintJson(const Json& value, const JsonPrintOptions& options = {});
// A text as it would appear inside a JSON string, invalid UTF-8 bytes escaped as \xNN.
std::string EscapeText(std::string_view text);

// Equality that forgives the rounding of a float field read back as a double, and walks no
// deeper than the shallower side.
bool JsonNearlyEqual(const Json& a, const Json& b);

}  // namespace sh
