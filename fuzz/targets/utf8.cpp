// UTF-8 decoding: any bytes decode without fault, and the helpers agree with each other.
#include "platform/text/Utf8.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::u32string decoded = sh::DecodeUtf8(text);
    const size_t length = sh::Utf8Length(text);
    const std::string prefix = sh::Utf8Prefix(text, length / 2);
    if (prefix.size() > text.size()) std::abort();
    if (sh::IsValidUtf8(text)) {
        std::string again;
        for (char32_t c : decoded) again += sh::EncodeUtf8(c);
        if (again != text) std::abort();
    }
    return 0;
}
