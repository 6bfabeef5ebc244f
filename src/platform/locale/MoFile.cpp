/*
 * Turns the bytes of a compiled catalogue into the message map, refusing the whole file at the
 * first bad entry. ParseMo checks the size, magic number, revision and table bounds in that order,
 * because Reader's U32 checks no bounds and relies on those steps; Reader's String then checks
 * where each text lies.
 */
#include "platform/locale/MoFile.h"

#include "platform/text/Utf8.h"

#include <cstdint>

namespace sh::locale {

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;
constexpr size_t kHeaderBytes = 28;  // magic, revision, count, two table offsets, hash size/offset

class Reader {
public:
    Reader(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}
    // Built byte by byte, so the result does not depend on the host's byte order or on alignment.
    // The caller must know that four bytes exist at `at`.
    uint32_t U32(size_t at) const {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at);
        const uint32_t v =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return swapped_ ? __builtin_bswap32(v) : v;
    }
    // The string a table's entry `index` describes; false when it lies outside the file or its
    // NUL is missing.
    bool String(uint64_t table, uint64_t index, std::string_view& out) const {
        // An entry is eight bytes, length then offset. Length 5 at offset 100 needs a file of at
        // least 106 bytes with the NUL at 105.
        const uint64_t entry = table + index * 8;
        const uint64_t length = U32(size_t(entry));
        const uint64_t offset = U32(size_t(entry + 4));
        // 64-bit sums: a hostile offset near 2^32 must not wrap round into the file.
        if (offset + length + 1 > bytes_.size() || bytes_[size_t(offset + length)] != '\0')
            return false;
        out = bytes_.substr(size_t(offset), size_t(length));
        return true;
    }

private:
    std::string_view bytes_;
    bool swapped_;
};

}  // namespace

bool ParseMo(std::string_view bytes, Messages& out, std::string& error) {
    out.clear();
    if (bytes.size() < kHeaderBytes) {
        error = "too short for a catalogue (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (bytes.size() > kMaxMoBytes) {
        error = "larger than " + std::to_string(kMaxMoBytes) + " bytes";
        return false;
    }
    const Reader le(bytes, false);
    // Read as little-endian first; seeing the swapped constant means the file was written in the
    // other order, and r then swaps each number.
    const uint32_t magic = le.U32(0);
    if (magic != kMagic && magic != kMagicSwapped) {
        error = "not a catalogue (wrong magic number)";
        return false;
    }
    const Reader r(bytes, magic == kMagicSwapped);
    // Only the major revision changes the layout; minor 1 adds system-dependent strings, which
    // our catalogues never hold.
    if (r.U32(4) >> 16 != 0) {
        error = "catalogue revision " + std::to_string(r.U32(4) >> 16) + " is not known";
        return false;
    }
    const uint64_t count = r.U32(8);
    const uint64_t originals = r.U32(12);
    const uint64_t translations = r.U32(16);
    // Three entries with a table at 28 need 52 bytes. The sums are 64-bit, so even the largest
    // 32-bit count cannot wrap.
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size()) {
        error = "its " + std::to_string(count) + " entries run past the end of the file";
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view source, translation;
        if (!r.String(originals, i, source) || !r.String(translations, i, translation)) {
            error = "entry " + std::to_string(i) + " points outside the file";
            // Earlier entries are already in the map, and a failure must leave it empty.
            out.clear();
            return false;
        }
        size_t bad = 0;
        if (!IsValidUtf8(source, &bad) || !IsValidUtf8(translation, &bad)) {
            error = "entry " + std::to_string(i) + " is not UTF-8";
            out.clear();
            return false;
        }
        if (source.empty() || translation.empty()) continue;
        // emplace keeps the first translation when a source text appears twice.
        out.emplace(std::string(source), std::string(translation));
    }
    return true;
}

}  // namespace sh::locale
