// UTF-8 helpers for the game's texts (menus and tips are written in Chinese as well as English):
// decoding to code points, validation, and cutting a text without splitting a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sh {

// Code points of a UTF-8 text. Bytes that do not form a character (stray continuation bytes,
// overlong forms, surrogates, values past U+10FFFF, cut-off sequences) become U+FFFD each.
std::u32string DecodeUtf8(std::string_view text);
// Whether the text is well-formed UTF-8; `badOffset` gets the byte offset of the first fault.
bool IsValidUtf8(std::string_view text, size_t* badOffset = nullptr);
// The number of characters as DecodeUtf8 counts them.
size_t Utf8Length(std::string_view text);
// The first `count` characters, never splitting one.
std::string Utf8Prefix(std::string_view text, size_t count);
// One code point as UTF-8 (invalid values as U+FFFD).
std::string EncodeUtf8(char32_t codePoint);

}  // namespace sh
