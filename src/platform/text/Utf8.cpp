/*
 * Decodes, checks, measures, cuts and encodes UTF-8. Decoding, validation, counting and cutting
 * all walk the text through DecodeOne, so they agree on where a character starts and how much a
 * broken byte counts. Each step advances at least one byte, which guarantees that the loops end.
 * EncodeUtf8 goes the other way, one code point at a time.
 */
#include "platform/text/Utf8.h"

namespace sh {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `i`; returns its length in bytes (at least 1) and whether it was
// well-formed. A malformed lead consumes one byte, so decoding resynchronises at once.
size_t DecodeOne(std::string_view s, size_t i, char32_t& out, bool& ok) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    ok = false;
    out = kReplacement;
    if (b0 < 0x80) {
        out = b0;
        ok = true;
        return 1;
    }
    size_t len;
    char32_t cp;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        // The lead's low bits start the value, and `min` is the smallest one that needs this
        // length.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 1;  // a continuation byte, or a lead that can only start an overlong form
    }
    // A sequence cut off by the end gives up only its lead, so a final E4 B8 decodes as two
    // replacements.
    if (i + len > s.size()) return 1;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 1;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 passes the lead and continuation tests but yields 0, below `min`, so it is refused
    // here as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    out = cp;
    ok = true;
    return len;
}
}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        bool ok;
        i += DecodeOne(text, i, cp, ok);
        out.push_back(cp);
    }
    return out;
}

bool IsValidUtf8(std::string_view text, size_t* badOffset) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        bool ok;
        const size_t n = DecodeOne(text, i, cp, ok);
        // The flag decides, not the decoded value, because a correctly encoded U+FFFD is valid
        // text.
        if (!ok) {
            if (badOffset) *badOffset = i;
            return false;
        }
        i += n;
    }
    return true;
}

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        char32_t cp;
        bool ok;
        i += DecodeOne(text, i, cp, ok);
    }
    return count;
}

std::string Utf8Prefix(std::string_view text, size_t count) {
    size_t i = 0;
    // Broken bytes count as one character each and are copied unchanged; a count past the end
    // returns the whole text.
    for (size_t n = 0; n < count && i < text.size(); ++n) {
        char32_t cp;
        bool ok;
        i += DecodeOne(text, i, cp, ok);
    }
    return std::string(text.substr(0, i));
}

std::string EncodeUtf8(char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    std::string out;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: the top bits go in the lead, the low six in the continuation.
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
    return out;
}

}  // namespace sh
