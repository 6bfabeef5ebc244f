// Pictures, wherever they come from (downloads, sprites, textures, a mesh's images): any bytes
// decode to RGBA of the size they claim, within the budget, or to a clear error.
#include "FuzzSupport.h"
#include "platform/core/Picture.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    std::string error;
    sh::Picture picture;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (sh::DecodePicture(bytes, picture, error)) {
        int w = 0, h = 0;
        std::string why;
        if (picture.width <= 0 || picture.height <= 0 || picture.width > sh::kMaxPictureSide ||
            picture.height > sh::kMaxPictureSide ||
            picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4 ||
            !sh::ReadPictureSize(bytes, w, h, why) || w != picture.width || h != picture.height)
            std::abort();
    } else if (error.empty() || !picture.rgba.empty()) {
        std::abort();
    }
    return 0;
}
