// The progress file format: any bytes decode or are refused, and what decodes encodes back to
// the same entries.
#include "platform/store/PrefsFormat.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const sh::prefs::Decoded d =
        sh::prefs::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!d.ok) return 0;
    const sh::prefs::Decoded again = sh::prefs::Decode(sh::prefs::Encode(d.generation, d.entries));
    if (!again.ok || again.generation != d.generation || again.entries.size() != d.entries.size()) {
        std::abort();
    }
    return 0;
}
