// Downloaded pictures: any bytes decode to a sprite of the size they claim, within the cap, or
// to a clear error.
#include "FuzzSupport.h"
#include "platform/net/WebRequest.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    sh::AssetRef<sh::Sprite> sprite = sh::Net::DecodeImage(bytes, "fuzz", error);
    if (sprite) {
        if (sprite->width <= 0 || sprite->height <= 0 || sprite->width > sh::Net::kMaxImageSide ||
            sprite->height > sh::Net::kMaxImageSide ||
            sprite->rgba.size() != size_t(sprite->width) * size_t(sprite->height) * 4)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
