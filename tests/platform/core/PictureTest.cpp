// The one picture decoder against pictures made to break it: other formats, 16-bit samples,
// sizes past the budget, data that unpacks to far more than its size, Apple's CgBI variant and
// JPEGs of kinds that are not read. Each is refused with a reason; good ones decode to RGBA.
#include "platform/core/Picture.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace sh::test {
namespace {

// PNG stores numbers with the high byte first: 4096 becomes 00 00 10 00.
std::string Big32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk is length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, so an empty IEND takes 4 + 4 + 0 + 4 = 12 bytes.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return Big32(uint32_t(data.size())) + body + Big32(crc);
}

// The three zeros are the compression, filter and interlace methods. The data is 13 bytes and the
// chunk 25, so after the 8-byte signature the next chunk starts at byte 33, where the cases below
// cut.
std::string Header(uint32_t w, uint32_t h, int depth, int colour) {
    return Chunk("IHDR", Big32(w) + Big32(h) + char(depth) + char(colour) + std::string(3, '\0'));
}

// Makes a complete zlib stream, as IDAT holds it. compress2 needs the room compressBound gives and
// writes the true length back into size, hence the cut afterwards.
std::string Deflate(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

// An RGBA picture of one colour.
std::string Png(uint32_t w, uint32_t h, const std::string& rgba, int depth = 8) {
    // Each row is a filter byte, 0 for none, and then its pixels: 3 x 2 at 8 bits is 2 * (1 + 3 *
    // 4) = 26 bytes before packing.
    std::string rows;
    // Bytes per sample. At 16 bits each colour byte is written twice, so 0x01 becomes 0x0101.
    const size_t sample = size_t(depth) / 8;
    for (uint32_t y = 0; y < h; ++y) {
        rows += '\0';
        for (uint32_t x = 0; x < w; ++x)
            for (char c : rgba) rows += std::string(sample, c);
    }
    // Colour type 6 is red, green, blue and alpha, so rgba must hold exactly four bytes.
    return kSignature + Header(w, h, depth, 6) + Chunk("IDAT", Deflate(rows)) + Chunk("IEND", "");
}

// A 1 x 1 picture whose data unpacks to a gibibyte: a mebibyte of zeros packed once and
// repeated (a full flush leaves each piece standing alone), behind a zlib header whose window
// field is `window` (8 is one zlib itself refuses).
std::string OneByOneBomb(int window) {
    z_stream z{};
    // The negative window size asks for raw deflate without header or checksum; both are added by
    // hand below so that the window field can be chosen.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(size_t{1} << 20, '\0');
    std::string piece(deflateBound(&z, uLong(zeros.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = uInt(piece.size());
    // The flush also ends on a whole byte, which is what lets copies of the piece be joined as
    // plain strings.
    deflate(&z, Z_FULL_FLUSH);
    piece.resize(piece.size() - z.avail_out);
    deflateEnd(&z);
    // The low four bits, 8, name deflate and the high four hold the window field. The two header
    // bytes, read as one number, must divide by 31: window 7 gives 120 * 256 = 30720, which leaves
    // 30, so flg becomes 1.
    const int cmf = window << 4 | 8;
    int flg = 0;
    while ((cmf * 256 + flg) % 31 != 0) ++flg;
    std::string data{char(cmf), char(flg)};
    for (int i = 0; i < 1024; ++i) data += piece;
    // None of the pieces is marked as the last block, so an empty final one, 03 00, ends the
    // stream. Its length is given because of the zero byte; four bytes then fill the checksum's
    // place.
    data += std::string("\x03\x00", 2) + Big32(1);
    return kSignature + Header(1, 1, 8, 6) + Chunk("IDAT", data) + Chunk("IEND", "");
}

// A file that cannot be opened gives an empty string, so the trouble shows in the test that uses
// it.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(SH_TEST_FIXTURES_DIR) + "/support/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An input the picture fuzzer found, kept among its seeds.
std::string ReadCorpus(const std::string& name) {
    std::ifstream in(std::string(SH_TEST_FIXTURES_DIR) + "/../fuzz/corpus/image/" + name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tiny JPEG with its frame header changed: `offset` bytes into the SOF segment.
std::string JpegWithFrameByte(size_t offset, char value, bool marker = false) {
    std::string jpeg = ReadFixture("tiny.jpg");
    // The search starts after the two-byte start marker and stops at the first FF C0 or FF C2, a
    // baseline or progressive frame header. The casts matter where char is signed, as 0xFF would
    // then never compare equal.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        const auto m = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            if (marker) {
                jpeg[i + 1] = value;
            } else {
                // The offset counts from just after the marker: 0 and 1 are the segment's length,
                // 2 the bits per sample, 3 and 4 the height. Writing 0x27 at 3 turns a height of 2
                // into 0x2702, or 9986.
                jpeg[i + 2 + offset] = value;
            }
            return jpeg;
        }
    }
    // Without a frame header the result is empty, which is refused with "no bytes" and so fails a
    // case that expects another reason.
    return {};
}

TEST(Picture, HostilePicturesAreRefusedWithAReason) {
    // Its bytes 0 to 7 are the signature, 8 to 32 the header chunk with its checksum at 29 to 32,
    // and pixel data follows from 33. The cases swap or cut at these places.
    const std::string good = Png(2, 2, "\x10\x20\x30\xff");
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"nothing", "", "no bytes"},
        {"a 16-bit PNM header with no pixels", "P5 4096 4096 65535\n", "not a PNG or JPEG"},
        {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", "not a PNG or JPEG"},
        {"a BMP", "BM" + std::string(60, '\0'), "not a PNG or JPEG"},
        {"a 16-bit PNG", Png(1, 1, "\x01\x02\x03\x04", 16), "16-bit samples"},
        {"a PNG claiming 10000 x 10000", kSignature + Header(10000, 10000, 8, 6) + good.substr(33),
         "more than 4096 on a side"},
        {"a PNG claiming no pixels", kSignature + Header(0, 5, 8, 6) + good.substr(33),
         "no pixels"},
        {"a 1 x 1 PNG unpacking to 1 GiB behind a window field of 8", OneByOneBomb(8),
         "does not unpack"},
        {"a 1 x 1 PNG unpacking to 1 GiB", OneByOneBomb(7), "unpacks to more than"},
        {"a CgBI chunk before the header",
         kSignature + Chunk("CgBI", "\x50\x00\x20\x02") + good.substr(8), "CgBI"},
        {"a CgBI chunk after the header",
         good.substr(0, 33) + Chunk("CgBI", "xxxx") + good.substr(33), "CgBI"},
        {"a chunk claiming a gigabyte",
         good.substr(0, 33) + Big32(1u << 30) + "IDAT" + std::string(10, '\0'), "cut short"},
        {"no end chunk", good.substr(0, good.size() - 12), "cut short"},
        {"no pixel data", kSignature + Header(1, 1, 8, 6) + Chunk("IEND", ""), "no pixel data"},
        {"a damaged checksum", good.substr(0, 29) + "\xde\xad\xbe\xef" + good.substr(33),
         "did not decode"},
        {"a 12-bit JPEG", JpegWithFrameByte(2, 12), "12-bit samples"},
        {"an arithmetic-coded JPEG", JpegWithFrameByte(0, char(0xC9), true), "not read"},
        {"a JPEG frame claiming 10000 rows", JpegWithFrameByte(3, char(0x27)),
         "more than 4096 on a side"},
        {"a JPEG cut inside a segment", ReadFixture("tiny.jpg").substr(0, 30), "cut short"},
        {"a JPEG with no frame before its data", std::string("\xff\xd8\xff\xda\x00\x02", 6),
         "no frame header"},
        {"a JPEG whose Huffman table holds more than 256 codes", ReadCorpus("huffman-past-256.jpg"),
         "damaged Huffman table"},
        {"a JPEG scan naming a table it was never given",
         ReadCorpus("scan-names-a-missing-table.jpg"), "never given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Picture picture;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(DecodePicture(c.bytes, picture, error));
        // A refusal alone is not enough: the reason must match, or a case stopped by some other
        // check would pass unnoticed.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(picture.rgba.empty());
        // Refusing a bomb must not mean unpacking it first.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(Picture, GoodPicturesDecodeToRgbaAndTheirSizeReadsFromTheHeader) {
    // The length is given because the colour has zero bytes, at which a plain literal would end.
    // The alpha 0x80 is the 128 checked below.
    const std::string png = Png(3, 2, std::string("\xff\x00\x00\x80", 4));
    Picture picture;
    std::string error;
    ASSERT_TRUE(DecodePicture(png, picture, error)) << error;
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    ASSERT_EQ(picture.rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(picture.rgba[0], 255);
    EXPECT_EQ(picture.rgba[1], 0);
    EXPECT_EQ(picture.rgba[3], 128);

    const std::string jpeg = ReadFixture("tiny.jpg");
    // The same Picture is used again, so the second decode has to replace the first one's size and
    // its 24 bytes of pixels.
    ASSERT_TRUE(DecodePicture(jpeg, picture, error)) << error;
    EXPECT_EQ(picture.width, 4);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.rgba.size(), 4u * 2u * 4u);
    // A JPEG carries no alpha, so the decoder has to fill in opaque.
    EXPECT_EQ(picture.rgba[3], 255);

    int w = 0, h = 0;
    EXPECT_TRUE(ReadPictureSize(png, w, h, error));
    // Packs both sides into one number: 3 x 2 gives 32, where swapped sides would give 23.
    EXPECT_EQ(w * 10 + h, 32);
    EXPECT_TRUE(ReadPictureSize(jpeg, w, h, error));
    EXPECT_EQ(w * 10 + h, 42);
}

// The budget counts pixels, not bytes, and is inclusive: 64 * 64 = 4096 is too many for 1000 but
// fits a budget of exactly 4096.
TEST(Picture, ACallersPixelBudgetRefusesByTheHeader) {
    const std::string png = Png(64, 64, "\x01\x02\x03\x04");
    Picture picture;
    std::string error;
    EXPECT_FALSE(DecodePicture(png, picture, error, 1000));
    EXPECT_NE(error.find("64 x 64 pixels, more than the 1000 pixels allowed"), std::string::npos)
        << error;
    EXPECT_TRUE(DecodePicture(png, picture, error, 64 * 64));
}

TEST(Picture, TheGamesOwnPicturesAllDecode) {
    size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(AssetsDir())) {
        const std::string ext = entry.path().extension().string();
        // The extension is compared as written, so only lower-case .png and .jpg files are decoded
        // and counted.
        if (ext != ".png" && ext != ".jpg") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        Picture picture;
        std::string error;
        EXPECT_TRUE(DecodePicture(bytes, picture, error)) << error;
        ++seen;
    }
    // Without this, an assets folder holding no pictures would pass with nothing decoded.
    EXPECT_GT(seen, 0u);
}

}  // namespace
}  // namespace sh::test
