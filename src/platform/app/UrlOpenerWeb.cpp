// The web build's opener: the page opens the address in a new tab (nothing under node, where the
// bots' runs record their addresses instead).
#include "platform/app/App.h"

#include <emscripten/emscripten.h>

namespace sh {

bool App::Launch(const std::string& address) {
    // clang-format off
    return EM_ASM_INT({
        if (typeof window == "undefined") return 0;
        window.open(UTF8ToString($0), "_blank", "noopener");
        return 1;
    }, address.c_str()) != 0;
    // clang-format on
}

void App::ReapOpeners(bool) {}

}  // namespace sh
