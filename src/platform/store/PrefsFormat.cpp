/*
 * Turns the map of typed values into a JSON document and back. Encode sorts the entries, writes
 * each as a small object and stores a checksum of the generation and the compact dump of the
 * entries array. Decode goes the other way: it parses, checks the header, dumps the parsed entries
 * again to compare checksums, and only then decodes them one by one. The checksum therefore covers
 * the parsed content and not the file's spacing, and both sides must dump the array in the same
 * way.
 */
#include "platform/store/PrefsFormat.h"

#include "platform/core/BitCast.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace sh::prefs {

namespace {

using nlohmann::json;

// Entry i is the result of pushing byte i through eight shift steps, so Crc32 can take a whole
// byte at a time. For i = 128, seven plain shifts leave 1 and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// The JSON writer refuses text that is not UTF-8; such keys and texts are written as hex instead,
// so whatever bytes the game stored come back unchanged.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // 0xC0 and 0xC1 are left out because they could only begin an overlong form, and 0x80 to
        // 0xBF cannot begin a character.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0u) != 0x80u) return false;
            // Each following byte adds six bits: E2 82 AC goes from 2 to 130 to 8364, which is
            // U+20AC.
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Refuses overlong forms, values past the last code point and surrogate halves. E0 80 80,
        // for example, gives 0, which is below 0x800.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // Plain char may be signed, and shifting a negative value would index outside kDigits.
        auto b = static_cast<unsigned char>(ch);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

// Lower-case only: accepting both cases would let a flipped bit pass for the same file.
bool FromHex(std::string_view hex, std::string& out) {
    // An odd count cannot be whole bytes. Empty text is accepted and gives an empty result.
    if (hex.size() % 2 != 0) return false;
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "4f" gives 4 * 16 + 15 = 79. When a later digit is bad, `out` keeps the bytes decoded so
        // far, so it counts only on true.
        out.push_back(static_cast<char>((hi << 4) | lo));
    }
    return true;
}

// Padded to eight digits, so 255 reads "000000ff". Decode compares this text exactly, which makes
// the padding and the lower case part of the format.
std::string ChecksumText(uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

// The field's name records the form used: a key of the single byte 0xFF is stored as "keyHex":
// "ff".
void PutText(json& entry, const char* field, std::string_view text) {
    if (IsUtf8(text)) {
        entry[field] = text;
    } else {
        entry[std::string(field) + "Hex"] = ToHex(text);
    }
}

// Reads `field` or its hex twin; exactly one must be present.
bool GetText(const json& entry, const std::string& field, std::string& out, std::string& error) {
    auto plain = entry.find(field);
    auto hex = entry.find(field + "Hex");
    // Equal results mean that both are present or both are missing, and either is an error.
    if ((plain == entry.end()) == (hex == entry.end())) {
        error = "needs exactly one of \"" + field + "\" and \"" + field + "Hex\"";
        return false;
    }
    if (plain != entry.end()) {
        if (!plain->is_string()) {
            error = "\"" + field + "\" is not a string";
            return false;
        }
        out = plain->get<std::string>();
        return true;
    }
    if (!hex->is_string() || !FromHex(hex->get<std::string>(), out)) {
        error = "\"" + field + "Hex\" is not lower-case hex";
        return false;
    }
    return true;
}

// The errors are written as the tail of a sentence, because Decode puts "entry" and the index
// before them. On false, key and value may already have been changed.
bool DecodeEntry(const json& entry, std::string& key, Value& value, std::string& error) {
    if (!entry.is_object()) {
        error = "is not an object";
        return false;
    }
    if (!GetText(entry, "key", key, error)) return false;
    auto kind = entry.find("kind");
    if (kind == entry.end() || !kind->is_string()) {
        error = "has no \"kind\"";
        return false;
    }
    const std::string& kindName = kind->get_ref<const std::string&>();
    // The key, the kind and the value, where a hex twin counts as the field it replaces. GetText
    // has ruled out having both forms, so any other size means an unknown field.
    size_t expectedFields = 3;
    if (kindName == "text") {
        std::string text;
        if (!GetText(entry, "value", text, error)) return false;
        value = std::move(text);
    } else {
        auto raw = entry.find("value");
        // Holds for signed and unsigned whole numbers alike; 1.0 is a floating-point number to the
        // parser and is refused.
        if (raw == entry.end() || !raw->is_number_integer()) {
            error = "kind \"" + kindName + "\" needs an integer \"value\"";
            return false;
        }
        // The parser stores a whole number without a minus sign as unsigned. The two cases stay
        // apart because a value above the int64_t maximum could turn negative if read as signed,
        // and then pass the range check.
        bool negative = !raw->is_number_unsigned();
        int64_t signedValue = negative ? raw->get<int64_t>() : 0;
        uint64_t unsignedValue = negative ? 0 : raw->get<uint64_t>();
        if (kindName == "int") {
            // -2147483648 and 2147483647 pass, while 2147483648 is refused instead of being cut to
            // 32 bits.
            if (negative ? signedValue < std::numeric_limits<int32_t>::min()
                         : unsignedValue > uint64_t{std::numeric_limits<int32_t>::max()}) {
                error = "int value out of 32-bit range";
                return false;
            }
            value =
                negative ? static_cast<int32_t>(signedValue) : static_cast<int32_t>(unsignedValue);
        } else if (kindName == "float") {
            if (negative || unsignedValue > 0xFFFFFFFFu) {
                error = "float value is not a 32-bit pattern";
                return false;
            }
            // The number is the float's bits, not its value: 1065353216 is 0x3F800000, which is
            // 1.0.
            value = BitCast<float>(static_cast<uint32_t>(unsignedValue));
        } else {
            error = "unknown kind \"" + kindName + "\"";
            return false;
        }
    }
    if (entry.size() != expectedFields) {
        error = "has unexpected fields";
        return false;
    }
    return true;
}

}  // namespace

// Inverting on the way in and out lets calls be chained: passing the result for one piece as `crc`
// for the next gives the CRC of both joined. Empty input returns `crc` unchanged.
uint32_t Crc32(std::string_view bytes, uint32_t crc) {
    crc = ~crc;
    for (char ch : bytes)
        crc = kCrcTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

uint32_t Checksum(uint64_t generation, std::string_view canonicalPayload) {
    // Generation 7 with no entries hashes the text "7\n[]".
    std::string head = std::to_string(generation) + "\n";
    return Crc32(canonicalPayload, Crc32(head));
}

std::string Encode(uint64_t generation, const Map& entries) {
    // Sorts pointers so that no key or value is copied; the hash map's own order is not fixed.
    std::vector<const Map::value_type*> sorted;
    sorted.reserve(entries.size());
    for (const auto& item : entries) sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });

    json payload = json::array();
    for (const auto* item : sorted) {
        json entry = json::object();
        PutText(entry, "key", item->first);
        if (const auto* i = std::get_if<int32_t>(&item->second)) {
            entry["kind"] = "int";
            entry["value"] = *i;
        } else if (const auto* f = std::get_if<float>(&item->second)) {
            // The bit pattern keeps -0, NaN payloads and denormals exactly.
            entry["kind"] = "float";
            entry["value"] = BitCast<uint32_t>(*f);
        } else {
            entry["kind"] = "text";
            PutText(entry, "value", std::get<std::string>(item->second));
        }
        payload.push_back(std::move(entry));
    }

    json doc = json::object();
    doc["magic"] = kMagic;
    doc["version"] = kVersion;
    doc["generation"] = generation;
    // The payload must be dumped before the next line moves it into the document. The dump is
    // compact here, although the file itself is indented.
    doc["checksum"] = ChecksumText(Checksum(generation, payload.dump()));
    doc["entries"] = std::move(payload);
    // No trailing newline: then every cut-short file is also broken JSON.
    return doc.dump(2);
}

// `ok` stays false until the last step, so each early return is a failure with `error` set.
// Entries are emptied when one is bad, but generation may already be filled in and counts only
// when ok is true.
Decoded Decode(std::string_view bytes) {
    Decoded out;
    json doc;
    try {
        doc = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        out.error = e.what();
        return out;
    }
    auto field = [&](const char* name) -> const json* {
        auto it = doc.find(name);
        return it == doc.end() ? nullptr : &*it;
    };
    // Together with the named checks below, the count of five rules out any extra field.
    if (!doc.is_object() || doc.size() != 5) {
        out.error = "not a progress file (expected an object with five fields)";
        return out;
    }
    const json* magic = field("magic");
    const json* version = field("version");
    const json* generation = field("generation");
    const json* checksum = field("checksum");
    const json* entries = field("entries");
    if (magic == nullptr || !magic->is_string() || magic->get_ref<const std::string&>() != kMagic) {
        out.error = "missing or wrong \"magic\"";
        return out;
    }
    // The unsigned test refuses -1, 1.0 and the text "1" before the number is read.
    if (version == nullptr || !version->is_number_unsigned() ||
        version->get<uint64_t>() != kVersion) {
        out.error = "unsupported \"version\"";
        return out;
    }
    if (generation == nullptr || !generation->is_number_unsigned()) {
        out.error = "missing or bad \"generation\"";
        return out;
    }
    if (checksum == nullptr || !checksum->is_string() || entries == nullptr ||
        !entries->is_array()) {
        out.error = "missing \"checksum\" or \"entries\"";
        return out;
    }
    out.generation = generation->get<uint64_t>();
    // Objects keep their fields sorted by name, so dumping the parsed array gives back the text
    // that Encode hashed.
    std::string expected = ChecksumText(Checksum(out.generation, entries->dump()));
    if (checksum->get_ref<const std::string&>() != expected) {
        out.error = "checksum mismatch (file says " + checksum->get<std::string>() +
                    ", contents give " + expected + ")";
        return out;
    }
    out.entries.reserve(entries->size());
    size_t index = 0;
    for (const json& entry : *entries) {
        std::string key, error;
        Value value;
        if (!DecodeEntry(entry, key, value, error)) {
            out.error = "entry " + std::to_string(index) + " " + error;
            out.entries.clear();
            return out;
        }
        // emplace keeps the first value, so a repeat is refused instead of silently dropped.
        // "key": "a" and "keyHex": "61" count as the same key.
        if (!out.entries.emplace(std::move(key), std::move(value)).second) {
            out.error = "entry " + std::to_string(index) + " repeats a key";
            out.entries.clear();
            return out;
        }
        ++index;
    }
    out.ok = true;
    return out;
}

}  // namespace sh::prefs
