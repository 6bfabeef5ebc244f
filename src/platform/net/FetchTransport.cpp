// The web build's side of the net room: the browser's fetch carries the transfers. They finish
// between frames; Poll, once a frame as on the desktop, hands the finished ones to the game, so
// a reply never reaches the game in the middle of a frame.
#include "platform/net/WebRequest.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace sh {

namespace {

// The transfers in flight, and whether each has finished. The browser calls back only for a
// transfer still listed here: one released first (its request dropped) is closed and forgotten.
std::unordered_map<emscripten_fetch_t*, bool>& InFlight() {
    static std::unordered_map<emscripten_fetch_t*, bool> flights;
    return flights;
}

void OnDone(emscripten_fetch_t* fetch) {
    auto it = InFlight().find(fetch);
    if (it != InFlight().end()) it->second = true;
}

// Under node (the bots' runs) there is no XMLHttpRequest for emscripten's fetch to stand on.
bool BrowserFetchAvailable() {
    return EM_ASM_INT({ return typeof XMLHttpRequest != "undefined" ? 1 : 0; }) != 0;
}

}  // namespace

WebRequest::WebRequest(std::string url, Kind kind, WebRequestOptions options)
    : url_(std::move(url)), kind_(kind), options_(options) {}

WebRequest::~WebRequest() {
    if (easy_) {
        InFlight().erase(static_cast<emscripten_fetch_t*>(easy_));
        emscripten_fetch_close(static_cast<emscripten_fetch_t*>(easy_));
    }
}

Net::Net(Engine&) {}

Net::~Net() {
    for (auto& r : active_) {
        Release(*r);
        r->Finish("the request was dropped when the game shut down");
    }
    active_.clear();
}

std::shared_ptr<WebRequest> Net::Start(const std::string& url, WebRequest::Kind kind,
                                       WebRequestOptions options) {
    std::shared_ptr<WebRequest> r(new WebRequest(url, kind, options));
    const bool webAddress = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!webAddress) {
        r->Finish("only http and https addresses can be requested");
        return r;
    }
    if (!BrowserFetchAvailable()) {
        r->Finish("no web requests here (no browser)");
        return r;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = options.timeoutSeconds > 0 ? unsigned(options.timeoutSeconds * 1000) : 0;
    attr.onsuccess = OnDone;
    attr.onerror = OnDone;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        r->Finish("the transfer could not be started");
        return r;
    }
    InFlight()[fetch] = false;
    r->easy_ = fetch;
    active_.push_back(r);
    return r;
}

void Net::Release(WebRequest& r) {
    if (!r.easy_) return;
    auto* fetch = static_cast<emscripten_fetch_t*>(r.easy_);
    InFlight().erase(fetch);
    emscripten_fetch_close(fetch);
    r.easy_ = nullptr;
}

void Net::Poll() {
    if (active_.empty()) return;
    std::erase_if(active_, [this](const std::shared_ptr<WebRequest>& r) {
        if (r.use_count() > 1) return false;
        Release(*r);
        return true;
    });
    for (auto& r : active_) {
        auto* fetch = static_cast<emscripten_fetch_t*>(r->easy_);
        if (!fetch || !InFlight()[fetch]) continue;
        r->responseCode_ = fetch->status;
        std::string error;
        if (fetch->status == 0) {
            error = "the transfer failed (no reply from " + r->url_ + ")";
        } else if (fetch->status >= 400) {
            error = "HTTP/1.1 " + std::to_string(fetch->status);
        } else if (AppendBody(*r, fetch->data, size_t(fetch->numBytes)) !=
                   size_t(fetch->numBytes)) {
            error =
                "the reply is larger than " + std::to_string(r->options_.maxBodyBytes) + " bytes";
        } else if (r->kind_ == WebRequest::Kind::Image) {
            r->texture_ = DecodeImage(r->body_, r->url_, error);
        }
        if (!error.empty()) {
            r->body_.clear();
            r->body_.shrink_to_fit();
        }
        Release(*r);
        r->Finish(std::move(error));
    }
    std::erase_if(active_, [](const std::shared_ptr<WebRequest>& r) { return r->isDone(); });
}

}  // namespace sh
