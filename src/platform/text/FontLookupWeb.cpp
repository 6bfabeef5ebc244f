// The web build has no fonts of the system to look up: the game's font comes with its packed
// assets, where Text.cpp's list of known places finds it.
#include "platform/text/FontLookup.h"

namespace sh {

bool SystemFontMatch(const char*, std::string&, int&, std::string*) {
    return false;
}

}  // namespace sh
