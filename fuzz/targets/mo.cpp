// The catalogue reader: any bytes give a catalogue or an error, never a read out of bounds.
#include "platform/locale/MoFile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::locale::Messages messages;
    std::string error;
    sh::locale::ParseMo(std::string_view(reinterpret_cast<const char*>(data), size), messages,
                        error);
    return 0;
}
