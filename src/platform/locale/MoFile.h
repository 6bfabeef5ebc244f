// The reader of compiled message catalogues (GNU .mo files): the game's own, so each engine keeps
// its language apart instead of sharing one process-wide locale. The bytes come from outside,
// so every count, offset and length is checked before it is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sh::locale {

// A catalogue's largest file: ours are a few kilobytes; anything near this is not one of ours.
inline constexpr size_t kMaxMoBytes = 4u << 20;

// Source text to translation. The header entry (empty source) and untranslated entries (empty
// translation) are left out, so a lookup that misses means "show the source".
using Messages = std::unordered_map<std::string, std::string>;

// Parses a whole .mo file (either byte order). False with `error` saying what is wrong (and
// `out` empty) when the bytes are not a well-formed catalogue: too short or too long, a wrong
// magic number or revision, a count or an offset past the end, a string without its NUL, or text
// that is not UTF-8. Never reads outside `bytes`.
bool ParseMo(std::string_view bytes, Messages& out, std::string& error);

}  // namespace sh::locale
