#include "platform/net/WebRequest.h"

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace sh {

void WebRequest::Finish(std::string error) {
    error_ = std::move(error);
    Complete();
}

size_t Net::AppendBody(WebRequest& r, const char* data, size_t n) {
    if (r.body_.size() + n > r.options_.maxBodyBytes) {
        r.overCap_ = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    r.body_.append(data, n);
    return n;
}

Net& Net::Of(Engine& engine) {
    if (Net* n = engine.Get<Net>()) return *n;
    Net* n = engine.Install(std::make_shared<Net>(engine));
    engine.AddSystem(n);
    return *n;
}

Net& Net::Current() {
    return Of(Engine::Current());
}

std::string Net::Escape(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::shared_ptr<WebRequest> Net::Get(const std::string& url, WebRequestOptions options) {
    return Start(url, WebRequest::Kind::Text, options);
}

std::shared_ptr<WebRequest> Net::GetTexture(const std::string& url, WebRequestOptions options) {
    return Start(url, WebRequest::Kind::Image, options);
}

namespace {

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A PNG's pixels are deflated, and a few kilobytes can unpack to gigabytes, which the decoder
// would grow its buffer to hold; it also reserves whatever size a chunk claims. Walks the chunks
// first, unpacking the pixels into a small buffer and counting, and refuses a picture with a
// chunk that runs past the end or data that unpacks to more than its header's size needs. False
// with `error` set; true for anything that is not a PNG (the decoder judges it).
bool PngUnpacksWithinItsSize(const std::string& bytes, std::string& error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return true;
    size_t limit = 0, unpacked = 0;
    bool bomb = false, ended = false;
    unsigned char scratch[65536];
    // A chunk whose length and type are there counts even when its checksum is not: the decoder
    // reads those eight bytes and reserves what the length claims before it finds the rest gone.
    for (size_t at = 8; at + 8 <= bytes.size() && !bomb;) {
        const size_t length = BigEndian32(data + at);
        const size_t left = bytes.size() - at - 8;  // after the length and the type
        if (left < 4 || length > left - 4) {
            inflateEnd(&z);
            error = "the image is cut short: a chunk claims " + std::to_string(length) +
                    " bytes where " + std::to_string(left < 4 ? 0 : left - 4) + " are left";
            return false;
        }
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        // The decoder stops at the end chunk; whatever follows it is never read.
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            const size_t w = BigEndian32(body), h = BigEndian32(body + 4);
            const size_t depth = body[8], colour = body[9];
            const size_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            const size_t row = (std::min<size_t>(w, 1u << 16) * channels * depth + 7) / 8;
            // Interlaced rows carry a few more filter bytes; the slack covers them.
            limit = std::min<size_t>(h, 1u << 16) * (row + 1) + 8 * h + 4096;
        } else if (std::memcmp(type, "IDAT", 4) == 0 && !ended) {
            z.next_in = const_cast<unsigned char*>(body);
            z.avail_in = uInt(length);
            while (z.avail_in > 0 && !bomb && !ended) {
                z.next_out = scratch;
                z.avail_out = sizeof scratch;
                const int rc = inflate(&z, Z_NO_FLUSH);
                unpacked += sizeof scratch - z.avail_out;
                bomb = unpacked > limit;
                ended = rc != Z_OK;
            }
        }
        at += 12 + length;
    }
    inflateEnd(&z);
    if (bomb)
        error = "the image's data unpacks to more than its " + std::to_string(limit) +
                " bytes of pixels";
    return !bomb;
}

}  // namespace

AssetRef<Sprite> Net::DecodeImage(const std::string& bytes, const std::string& name,
                                  std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max())) {
        error =
            "the image did not decode: " + std::string(bytes.empty() ? "no bytes" : "too large");
        return nullptr;
    }
    const int size = int(bytes.size());
    // The header is read first: a few bytes can claim a picture of gigabytes.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        error = std::string("the image did not decode: ") + (why ? why : "unknown format");
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, more than " + std::to_string(kMaxImageSide) + " on a side";
        return nullptr;
    }
    if (!PngUnpacksWithinItsSize(bytes, error)) return nullptr;
    unsigned char* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = std::string("the image did not decode: ") + (why ? why : "unknown format");
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->path = name;
    sprite->width = w;
    sprite->height = h;
    sprite->rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return sprite;
}

}  // namespace sh
