/*
 * Turns PNG or JPEG bytes into 8-bit RGBA pixels, checking the claimed size and the structure
 * before libspng or stb_image gets to decode. Both public functions go through Size, which picks
 * the format by its first bytes, reads the dimensions and applies the side and pixel limits. For a
 * JPEG that already walks the segments; for a PNG it reads the header alone, and DecodePicture
 * then counts the unpacked data before decoding. Later steps rely on the earlier ones for their
 * casts and buffer sizes, so the order matters. Each refusal returns false with the reason in the
 * error text.
 */
#include "platform/core/Picture.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

// stb_image is compiled here for JPEG alone and kept private to this file, so its format
// guesser has nothing else to guess and no other code can reach it with unchecked bytes.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace sh {

namespace {

// Keeps stb_image's own cap equal to the one WithinBudget applies, so no JPEG passes one and fails
// the other.
static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide);

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Our pictures are well under this; a chunk larger is not one of ours.
constexpr size_t kMaxPngChunkBytes = size_t{16} << 20;

// Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 as a plain
// int would land in the sign bit. The caller makes sure four bytes are there.
uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t Big16(const unsigned char* p) {
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

bool IsPng(std::string_view b) {
    return b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0;
}

bool IsJpeg(std::string_view b) {
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
           static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF;
}

// The sides are checked before the product, so the multiplication cannot overflow: at most 4096 x
// 4096 = 16777216.
bool WithinBudget(uint32_t w, uint32_t h, size_t maxPixels, std::string& error) {
    if (w == 0 || h == 0) {
        error =
            "the picture claims no pixels (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
    }
    if (w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide)) {
        error = "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, more than " + std::to_string(kMaxPictureSide) + " on a side";
        return false;
    }
    if (size_t(w) * size_t(h) > maxPixels) {
        error = "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, more than the " + std::to_string(maxPixels) + " pixels allowed";
        return false;
    }
    return true;
}

// Filled by ReadPngHeader; the size and colour type then set the unpacking limit and the buffer
// size DecodePng expects. Stays zero for a JPEG.
struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
};

// The header chunk must come first: anything before it (Apple's CgBI among them) is a
// variant no standard decoder reads as it was meant.
bool ReadPngHeader(std::string_view b, PngHeader& h, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(b.data());
    // The header check below would refuse this variant too; testing for it first gives the clearer
    // message.
    if (b.size() >= 16 && std::memcmp(d + 12, "CgBI", 4) == 0) {
        error = "the image did not decode: the PNG is in Apple's CgBI variant, which is not read";
        return false;
    }
    // 33 bytes: signature 8, chunk length and type 8, header body 13, checksum 4. The size is
    // tested first, so the reads after it stay inside the data.
    if (b.size() < 8 + 8 + 13 + 4 || Big32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) {
        error = "the image did not decode: the PNG does not start with its header chunk";
        return false;
    }
    const unsigned char* body = d + 16;
    h.width = Big32(body);
    h.height = Big32(body + 4);
    h.depth = body[8];
    h.colour = body[9];
    h.interlace = body[12];
    // With one byte per sample, the row size in PngChunksWithinBounds is a plain product of width
    // and channels.
    if (h.depth != 8) {
        error = "the PNG has " + std::to_string(h.depth) + "-bit samples; only 8-bit is read";
        return false;
    }
    // Grey, RGB, palette, grey with alpha, and RGBA.
    if (h.colour != 0 && h.colour != 2 && h.colour != 3 && h.colour != 4 && h.colour != 6) {
        error = "the PNG has an unknown colour type " + std::to_string(h.colour);
        return false;
    }
    if (body[10] != 0 || body[11] != 0 || h.interlace > 1) {
        error = "the PNG names an unknown compression, filter or interlace method";
        return false;
    }
    return true;
}

// A PNG's pixels are deflated, and a few kilobytes can unpack to gigabytes. Walks the chunks
// and unpacks the pixel data into a small buffer, counting, so a picture whose data is more
// than its header's size needs (or that zlib cannot read at all) is refused before a decoder
// works through it.
bool PngChunksWithinBounds(std::string_view b, const PngHeader& h, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(b.data());
    // Palette pictures count one channel, as their data holds one index byte per pixel.
    const size_t channels = h.colour == 2 ? 3 : h.colour == 4 ? 2 : h.colour == 6 ? 4 : 1;
    // The extra byte is the filter type that starts each row. A 100 x 50 RGBA picture has rows of
    // 401 bytes and a limit of 50 * 401 + 400 + 4096 = 24546.
    const size_t row = size_t(h.width) * channels + 1;
    // Interlaced passes carry a few more filter bytes; the slack covers them.
    const size_t limit = size_t(h.height) * row + 8 * size_t(h.height) + 4096;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "the picture's data could not be unpacked (out of memory)";
        return false;
    }
    // Owns no memory itself: it only makes sure inflateEnd runs on every return below. It must
    // come after inflateInit has succeeded.
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, &inflateEnd);
    // Counted across all IDAT chunks, since together they carry one deflate stream and z keeps its
    // state between them.
    size_t unpacked = 0;
    bool ended = false, sawData = false;
    unsigned char scratch[65536];
    for (size_t at = 8;;) {
        if (at + 8 > b.size()) {
            error = "the image is cut short: it ends before its end chunk";
            return false;
        }
        const size_t length = Big32(d + at);
        const size_t left = b.size() - at - 8;  // after the length and the type
        // The body is followed by a 4-byte checksum. Testing left < 4 first keeps left - 4 from
        // wrapping round to a huge number; with 10 bytes left, a chunk may claim at most 6.
        if (left < 4 || length > left - 4) {
            error = "the image is cut short: a chunk claims " + std::to_string(length) +
                    " bytes where " + std::to_string(left < 4 ? 0 : left - 4) + " are left";
            return false;
        }
        if (length > kMaxPngChunkBytes) {
            error = "the image has a chunk of " + std::to_string(length) + " bytes, more than " +
                    std::to_string(kMaxPngChunkBytes);
            return false;
        }
        const unsigned char* type = d + at + 4;
        const unsigned char* body = d + at + 8;
        // The walk ends here, so bytes after the end chunk are not looked at.
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "CgBI", 4) == 0) {
            error = "the PNG is in Apple's CgBI variant, which is not read";
            return false;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            sawData = true;
            z.next_in = const_cast<unsigned char*>(body);
            z.avail_in = uInt(length);
            // Once the stream has ended, further IDAT bytes are stepped over without unpacking.
            while (z.avail_in > 0 && !ended) {
                z.next_out = scratch;
                z.avail_out = sizeof scratch;
                const int rc = inflate(&z, Z_NO_FLUSH);
                unpacked += sizeof scratch - z.avail_out;
                // Tested after every buffer and before the result code, so at most one scratch
                // buffer is unpacked past the limit.
                if (unpacked > limit) {
                    error = "the image's data unpacks to more than its " + std::to_string(limit) +
                            " bytes of pixels";
                    return false;
                }
                if (rc == Z_STREAM_END) {
                    ended = true;
                } else if (rc == Z_BUF_ERROR) {
                    break;  // nothing more to unpack from this chunk
                } else if (rc != Z_OK) {
                    error = std::string("the image's data does not unpack: ") +
                            (z.msg ? z.msg : "damaged");
                    return false;
                }
            }
        }
        // Length, type and checksum take 4 bytes each: a header chunk at 8 with a 13-byte body
        // puts the next chunk at 33.
        at += 12 + length;
    }
    if (!sawData) {
        error = "the PNG holds no pixel data";
        return false;
    }
    return true;
}

// A Huffman table segment: each table's class and slot in range, and its codes no more than
// the 256 symbols a table holds (stb's table builder writes past its array when they are).
bool HuffmanTablesSound(const unsigned char* p, size_t length, bool (&defined)[2][4],
                        std::string& error) {
    // One segment may hold several tables, each made of a class and slot byte, 16 counts (one per
    // code length) and then the symbols. A table with 12 symbols takes 29 bytes.
    for (size_t at = 0; at < length;) {
        if (at + 17 > length || (p[at] >> 4) > 1 || (p[at] & 15) > 3) {
            error = "the JPEG has a damaged Huffman table";
            return false;
        }
        size_t symbols = 0;
        for (size_t i = 1; i <= 16; ++i) symbols += p[at + i];
        if (symbols > 256 || at + 17 + symbols > length) {
            error = "the JPEG has a damaged Huffman table";
            return false;
        }
        // The marks outlive this segment, so a scan may use tables given in any earlier one.
        defined[p[at] >> 4][p[at] & 15] = true;
        at += 17 + symbols;
    }
    return true;
}

// A scan header: its components' tables must have been given before it (stb reads a table it
// was never given from memory it never set).
bool ScanSound(const unsigned char* p, size_t length, const bool (&defined)[2][4],
               std::string& error) {
    const size_t count = length > 0 ? p[0] : 0;
    // One count byte, two bytes per component and three closing bytes: a three-component scan
    // header is exactly 10 bytes.
    if (count < 1 || count > 4 || length != 1 + 2 * count + 3) {
        error = "the JPEG has a damaged scan header";
        return false;
    }
    const int first = p[1 + 2 * count], last = p[2 + 2 * count];
    for (size_t i = 0; i < count; ++i) {
        const int dc = p[2 + 2 * i] >> 4, ac = p[2 + 2 * i] & 15;
        // A scan starting at coefficient 0 needs a DC table and one reaching past 0 needs an AC
        // table. A baseline scan over 0 to 63 needs both, a progressive scan over 0 to 0 only DC,
        // and one over 1 to 63 only AC.
        if (dc > 3 || ac > 3 || (first == 0 && !defined[0][dc]) || (last > 0 && !defined[1][ac])) {
            error = "the JPEG's scan names a Huffman table it was never given";
            return false;
        }
    }
    return true;
}

// Walks every JPEG segment, the scans' data included, to the end: only the baseline and
// progressive Huffman kinds at 8 bits with one or three components are read, every segment
// must fit the file, and every Huffman table must be sound before stb_image sees it.
bool ReadJpegSize(std::string_view b, uint32_t& w, uint32_t& h, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(b.data());
    bool frame = false;
    // Filled as table segments go by and read at each scan, so a table that comes after the scan
    // using it does not count.
    bool tables[2][4] = {};
    size_t at = 2;
    while (at < b.size()) {
        if (d[at] != 0xFF) {
            error = "the JPEG is damaged: no marker where one belongs";
            return false;
        }
        while (at < b.size() && d[at] == 0xFF) ++at;
        // Several FF bytes in a row are padding before a marker. If the data ends within them the
        // walk just stops, and the frame check at the end decides.
        if (at >= b.size()) break;
        const unsigned char marker = d[at++];
        // These markers stand alone, with no length after them; reading one would misplace the
        // whole walk.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9) break;
        if (marker == 0xD8) {
            error = "the JPEG is damaged: a second start marker";
            return false;
        }
        if (at + 2 > b.size()) {
            error = "the image is cut short in a JPEG marker's length";
            return false;
        }
        // The length includes its own two bytes, so anything under 2 is damaged and would make
        // bodyLength wrap.
        const size_t length = Big16(d + at);
        if (length < 2 || at + length > b.size()) {
            error = "the image is cut short: a JPEG segment claims " + std::to_string(length) +
                    " bytes where " + std::to_string(b.size() - at) + " are left";
            return false;
        }
        const unsigned char* body = d + at + 2;
        const size_t bodyLength = length - 2;
        // Moved on before the segment is handled, so every continue below lands on what follows
        // it.
        at += length;
        if (marker == 0xC4) {
            if (!HuffmanTablesSound(body, bodyLength, tables, error)) return false;
            continue;
        }
        if (marker == 0xDA) {
            if (!frame) {
                error = "the JPEG has no frame header before its data";
                return false;
            }
            if (!ScanSound(body, bodyLength, tables, error)) return false;
            // The scan's coded bytes run to the next marker; FF 00 and the restart markers
            // belong to them.
            while (at < b.size()) {
                // Stops on the FF itself, where the outer loop expects a marker. An FF as the very
                // last byte is stepped over, which ends both loops.
                if (d[at] == 0xFF && at + 1 < b.size() && d[at + 1] != 0 &&
                    (d[at + 1] < 0xD0 || d[at + 1] > 0xD7))
                    break;
                at += d[at] == 0xFF ? 2 : 1;
            }
            continue;
        }
        // C8 and CC lie in the frame range without being frames and are skipped like other
        // segments; C4 was dealt with above.
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC;
        if (!isFrame) continue;
        if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) {
            error =
                "the JPEG is of a kind that is not read (lossless, hierarchical or "
                "arithmetic-coded)";
            return false;
        }
        // A second header would overwrite the size already read from the first.
        if (frame) {
            error = "the JPEG has a second frame header";
            return false;
        }
        if (bodyLength < 6) {
            error = "the JPEG's frame header is cut short";
            return false;
        }
        const int precision = body[0];
        // Height is stored before width.
        h = Big16(body + 1);
        w = Big16(body + 3);
        const int components = body[5];
        if (precision != 8) {
            error =
                "the JPEG has " + std::to_string(precision) + "-bit samples; only 8-bit is read";
            return false;
        }
        if (components != 1 && components != 3) {
            error = "the JPEG has " + std::to_string(components) + " components; 1 or 3 are read";
            return false;
        }
        // Each component takes three more bytes, so a three-component header needs 15.
        if (bodyLength < 6 + size_t(components) * 3) {
            error = "the JPEG's frame header is cut short";
            return false;
        }
        frame = true;
    }
    if (!frame) {
        error = "the JPEG ends before its frame header";
        return false;
    }
    return true;
}

// Expects a header that has passed Size. Each libspng call runs only while rc is 0, so the first
// failure falls through to the one error exit.
bool DecodePng(std::string_view b, const PngHeader& header, Picture& out, std::string& error) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), &spng_ctx_free);
    if (!ctx) {
        error = "the picture could not be decoded (out of memory)";
        return false;
    }
    spng_set_image_limits(ctx.get(), uint32_t(kMaxPictureSide), uint32_t(kMaxPictureSide));
    spng_set_chunk_limits(ctx.get(), kMaxPngChunkBytes, kMaxPngChunkBytes);
    spng_set_option(ctx.get(), SPNG_CHUNK_COUNT_LIMIT, 256);
    int rc = spng_set_png_buffer(ctx.get(), b.data(), b.size());
    size_t size = 0;
    if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    // The buffer must match the header whose size was checked: 100 x 50 gives 20000 bytes. A
    // mismatch borrows a libspng error code to reach the shared exit.
    if (rc == 0 && size != size_t(header.width) * header.height * 4) rc = SPNG_EOVERFLOW;
    if (rc == 0) {
        out.rgba.resize(size);
        // SPNG_DECODE_TRNS applies the PNG's transparency chunk; without it such pictures would
        // come out opaque.
        rc = spng_decode_image(ctx.get(), out.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (rc != 0) {
        // Drops partly decoded pixels and gives their memory back; width and height have not been
        // set yet.
        out.rgba.clear();
        out.rgba.shrink_to_fit();
        error = std::string("the image did not decode: ") + spng_strerror(rc);
        return false;
    }
    out.width = int(header.width);
    out.height = int(header.height);
    return true;
}

bool DecodeJpeg(std::string_view b, uint32_t w, uint32_t h, Picture& out, std::string& error) {
    const auto* data = reinterpret_cast<const stbi_uc*>(b.data());
    // Fits, because Size refuses anything longer than the largest int.
    const int size = int(b.size());
    int sw = 0, sh = 0, channels = 0;
    // The pixel limit was applied to the size ReadJpegSize found, so stb_image must agree on it
    // before it allocates for the pixels.
    if (!stbi_info_from_memory(data, size, &sw, &sh, &channels) || uint32_t(sw) != w ||
        uint32_t(sh) != h) {
        const char* why = stbi_failure_reason();
        error = std::string("the image did not decode: ") + (why ? why : "damaged JPEG");
        return false;
    }
    // The 4 asks for RGBA output whatever the file holds; channels receives the file's own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, size, &sw, &sh, &channels, 4), &stbi_image_free);
    // Compared again because the copy below reads w * h * 4 bytes from this buffer.
    if (!pixels || uint32_t(sw) != w || uint32_t(sh) != h) {
        const char* why = stbi_failure_reason();
        error = std::string("the image did not decode: ") + (why ? why : "damaged JPEG");
        return false;
    }
    out.width = int(w);
    out.height = int(h);
    out.rgba.assign(pixels.get(), pixels.get() + size_t(w) * size_t(h) * 4);
    return true;
}

bool Size(std::string_view bytes, uint32_t& w, uint32_t& h, PngHeader& png, size_t maxPixels,
          std::string& error) {
    if (bytes.empty()) {
        error = "the image did not decode: no bytes";
        return false;
    }
    // Also keeps the int cast in DecodeJpeg within range.
    if (bytes.size() > size_t(std::numeric_limits<int>::max())) {
        error = "the image did not decode: too large";
        return false;
    }
    if (IsPng(bytes)) {
        if (!ReadPngHeader(bytes, png, error)) return false;
        w = png.width;
        h = png.height;
    } else if (IsJpeg(bytes)) {
        if (!ReadJpegSize(bytes, w, h, error)) return false;
    } else {
        error = "the image did not decode: not a PNG or JPEG picture";
        return false;
    }
    return WithinBudget(w, h, maxPixels, error);
}

}  // namespace

// Width and height are left untouched on failure. A PNG that passes here can still fail in
// DecodePicture, as its pixel data has not been looked at.
bool ReadPictureSize(std::string_view bytes, int& width, int& height, std::string& error,
                     size_t maxPixels) {
    uint32_t w = 0, h = 0;
    PngHeader png;
    if (!Size(bytes, w, h, png, maxPixels, error)) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool DecodePicture(std::string_view bytes, Picture& out, std::string& error, size_t maxPixels) {
    // Cleared first, so a failed call does not leave an earlier picture in place.
    out = {};
    uint32_t w = 0, h = 0;
    PngHeader png;
    if (!Size(bytes, w, h, png, maxPixels, error)) return false;
    if (IsPng(bytes))
        return PngChunksWithinBounds(bytes, png, error) && DecodePng(bytes, png, out, error);
    return DecodeJpeg(bytes, w, h, out, error);
}

}  // namespace sh
