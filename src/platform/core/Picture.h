// The one decoder for every picture the game shows: downloads, sprites, textures and the images
// inside meshes. A picture is outside input wherever it comes from, so only two formats are
// read (8-bit PNG and JPEG), the header is judged before any pixel is unpacked, and a picture
// whose size is over the budget is refused before memory is reserved for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

inline constexpr int kMaxPictureSide = 4096;
inline constexpr size_t kMaxPicturePixels = size_t{kMaxPictureSide} * kMaxPictureSide;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // row-major RGBA8, width * height * 4 bytes
};

// Reads the header only: true with the size of an 8-bit PNG or a JPEG of at most
// kMaxPictureSide on a side and `maxPixels` in all; false with `error` saying why otherwise.
bool ReadPictureSize(std::string_view bytes, int& width, int& height, std::string& error,
                     size_t maxPixels = kMaxPicturePixels);

// Decodes to RGBA8 after the header's checks (and, for a PNG, a bounded count of what its data
// unpacks to). False with `error` set and `out` empty when the picture is refused.
bool DecodePicture(std::string_view bytes, Picture& out, std::string& error,
                   size_t maxPixels = kMaxPicturePixels);

}  // namespace sh
