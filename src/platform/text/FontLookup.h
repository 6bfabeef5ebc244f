// Finds an installed font by a fontconfig pattern ("Noto Sans CJK SC:style=Regular"); the web
// build, with no fonts of the system, finds none.
#pragma once

#include <string>

namespace sh {

// The best match's file and face index (and family, when asked); false when there is none. Any
// pattern matches some font where fontconfig is, so callers check the family.
bool SystemFontMatch(const char* pattern, std::string& path, int& index, std::string* family);

}  // namespace sh
