/*
 * Holds the request code that does not depend on the transport. Get and GetTexture differ only in
 * the kind they hand to Start. The transport passes the reply to AppendBody, has DecodeImage turn
 * an image request's body into a sprite, and ends with Finish, which completes the request.
 */
#include "platform/net/WebRequest.h"

#include "platform/core/Picture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace sh {

void WebRequest::Finish(std::string error) {
    // Stored before Complete, so whoever sees the request done can already read its error.
    error_ = std::move(error);
    Complete();
}

size_t Net::AppendBody(WebRequest& r, const char* data, size_t n) {
    // A body of exactly maxBodyBytes still fits. A piece that would pass the cap is refused whole.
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

std::string Net::Escape(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned, so the shift below gives an index of 0..15: byte 0xE9 splits into 14 and 9 and
    // becomes %E9.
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

AssetRef<Sprite> Net::DecodeImage(const std::string& bytes, const std::string& name,
                                  std::string& error, size_t maxPixels) {
    Picture picture;
    if (!DecodePicture(bytes, picture, error, maxPixels)) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->path = name;
    sprite->width = picture.width;
    sprite->height = picture.height;
    sprite->rgba = std::move(picture.rgba);
    return sprite;
}

}  // namespace sh
