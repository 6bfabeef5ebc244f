// The WAV reader: any bytes give a clip or an error, never a read out of bounds.
#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto clip = sh::ParseWav(data, size, error);
    (void)clip;
    return 0;
}
