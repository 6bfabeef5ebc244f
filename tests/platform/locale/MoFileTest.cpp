/*
 * Feeds the catalogue parser files built in memory, and the two compiled catalogues from disk.
 * MoBuilder lays out a well-formed file in either byte order, Good makes a small little-endian one
 * from it, and WithWord patches one 32-bit word, so that a damaged case can differ from a good
 * file in a single place. A refusal has to give its reason and leave the output map empty.
 */
#include "platform/locale/MoFile.h"

#include "platform/core/JsonFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sh::test {
namespace {

// A catalogue laid out as msgfmt lays it out: header, the two tables, then the strings.
struct MoBuilder {
    std::vector<std::pair<std::string, std::string>> entries;
    bool bigEndian = false;
    uint32_t magic = 0x950412de;
    uint32_t revision = 0;

    void Put(std::string& out, uint32_t v) const {
        for (int i = 0; i < 4; ++i) {
            // Big-endian puts the top byte first: for i = 0 the shift is 24, so the magic begins
            // with 95; little-endian starts at shift 0 and begins with de.
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out += char((v >> shift) & 0xff);
        }
    }
    std::string Bytes() const {
        const uint32_t n = uint32_t(entries.size());
        // The header is seven words, 28 bytes, and a table row is two words, 8 bytes. With Good's
        // three entries the originals' table is at 28, the translations' at 52 and the strings at
        // 76.
        const uint32_t originals = 28, translations = originals + 8 * n;
        std::string strings;
        std::vector<std::pair<uint32_t, uint32_t>> o, t;
        uint32_t at = translations + 8 * n;
        auto add = [&](const std::string& s, auto& table) {
            // The row is added before the string is appended, because strings.size() is then still
            // the string's start. The length leaves out the closing NUL.
            table.emplace_back(uint32_t(s.size()), at + uint32_t(strings.size()));
            strings += s;
            strings += '\0';
        };
        for (const auto& e : entries) add(e.first, o);
        for (const auto& e : entries) add(e.second, t);
        std::string out;
        // The two zeros are the size and offset of the optional hash table, which this file does
        // without.
        for (uint32_t v : {magic, revision, n, originals, translations, 0u, 0u}) Put(out, v);
        for (const auto& p : o) Put(out, p.first), Put(out, p.second);
        for (const auto& p : t) Put(out, p.first), Put(out, p.second);
        return out + strings;
    }
};

std::string Good() {
    MoBuilder b;
    b.entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"开始", "Start"}, {"任务 #", "Task #"}};
    return b.Bytes();
}

// Overwrites the 32-bit little-endian word at `at`.
std::string WithWord(std::string bytes, size_t at, uint32_t v) {
    // Fits the output of Good, which keeps bigEndian false.
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
    return bytes;
}

TEST(MoFileTest, ReadsWhatMsgfmtWritesInEitherByteOrder) {
    for (bool big : {false, true}) {
        MoBuilder b;
        b.bigEndian = big;
        b.entries = {{"开始", "Start"}, {"untranslated", ""}};
        locale::Messages m;
        std::string error;
        ASSERT_TRUE(locale::ParseMo(b.Bytes(), m, error)) << error;
        EXPECT_EQ(m.at("开始"), "Start");
        EXPECT_FALSE(m.count("untranslated")) << "an empty translation means: show the source";
    }
}

TEST(MoFileTest, TheCompiledCataloguesParse) {
    for (const char* lang : {"en", "zh"}) {
        std::string bytes, error;
        const std::string file = std::string(SH_DEFAULT_LOCALE_DIR) + "/" + lang + ".mo";
        ASSERT_TRUE(ReadTextFile(file, bytes, error, locale::kMaxMoBytes)) << file << ": " << error;
        locale::Messages m;
        ASSERT_TRUE(locale::ParseMo(bytes, m, error)) << file << ": " << error;
        EXPECT_GT(m.size(), 20u) << file;
        EXPECT_FALSE(m.count("")) << "the header is not a text";
    }
}

struct BadCase {
    const char* what;
    std::string bytes;
    const char* error;  // part of the error
};

TEST(MoFileTest, RefusesDamagedAndHostileFiles) {
    // Words patched below: 8 is the count, 16 the translations' table offset, 28 + 8 the second
    // original's length. Length 0xffffffff plus offset 76 wraps to 75 in 32 bits, which would look
    // inside the file. Cutting the 6-byte "开始" to length 1 leaves a byte of the same character
    // where the NUL belongs.
    const std::string good = Good();
    MoBuilder wrongRevision;
    // The major revision sits in the upper 16 bits, so this is major 2, minor 0.
    wrongRevision.revision = 2u << 16;
    MoBuilder badUtf8;
    // Neither byte can occur anywhere in UTF-8.
    badUtf8.entries = {{"开始", "\xff\xfe"}};
    // The first original's offset is at 28 + 4; its length at 28.
    const BadCase cases[] = {
        {"empty", "", "too short"},
        {"cut inside the header", good.substr(0, 20), "too short"},
        {"cut inside the strings", good.substr(0, good.size() - 3), "outside the file"},
        {"wrong magic", WithWord(good, 0, 0x12345678), "wrong magic"},
        {"unknown revision", wrongRevision.Bytes(), "revision"},
        {"a huge count", WithWord(good, 8, 0xffffffffu), "past the end"},
        {"tables past the end", WithWord(good, 16, 0xfffffff0u), "past the end"},
        {"a string's offset past the end", WithWord(good, 28 + 4, 0xfffffff0u), "outside"},
        {"a length that wraps", WithWord(good, 28, 0xffffffffu), "outside"},
        {"a string without its NUL", WithWord(good, 28 + 8, 1), "outside"},
        {"not UTF-8", badUtf8.Bytes(), "UTF-8"},
        {"larger than any catalogue", good + std::string(locale::kMaxMoBytes, 'x'), "larger"},
    };
    for (const BadCase& c : cases) {
        // The map starts with an entry so that finding it empty proves the parser cleared it.
        locale::Messages m{{"left", "over"}};
        std::string error;
        EXPECT_FALSE(locale::ParseMo(c.bytes, m, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(m.empty()) << c.what;
    }
}

}  // namespace
}  // namespace sh::test
