// libcurl's side of the net room: the transfers run on its multi interface, stepped by Poll.
#include "platform/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace sh {

namespace {

// libcurl's global set-up has to come before its handles are made; the once flag lets several Net
// objects share a single call.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl aborts the transfer when this returns a number other than the bytes it handed over, so
// AppendBody's result decides whether the download goes on.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<WebRequest*>(user);
    return Net::AppendBody(*request, data, size * count);
}

}  // namespace

// The error buffer starts zeroed, so an empty first byte tells TransferError that libcurl wrote no
// text.
WebRequest::WebRequest(std::string url, Kind kind, WebRequestOptions options)
    : url_(std::move(url)), kind_(kind), options_(options), errorBuffer_(CURL_ERROR_SIZE + 1, 0) {}

// Covers a request dropped while still queued; Release nulls easy_, so a handle is not freed
// twice.
WebRequest::~WebRequest() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

Net::Net(Engine&) {
    GlobalInit();
    multi_ = curl_multi_init();
}

Net::~Net() {
    // Transfers leave the multi handle before it is cleaned up, and each is finished because a
    // caller may still hold the request after Net is gone.
    for (auto& r : active_) {
        Release(*r);
        r->Finish("the request was dropped when the game shut down");
    }
    active_.clear();
    // Queued requests never joined the multi handle, so there is nothing to remove them from.
    for (auto& r : queued_) {
        curl_easy_cleanup(static_cast<CURL*>(r->easy_));
        r->easy_ = nullptr;
        r->Finish("the request was dropped when the game shut down");
    }
    queued_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequest> Net::Start(const std::string& url, WebRequest::Kind kind,
                                       WebRequestOptions options) {
    std::shared_ptr<WebRequest> r(new WebRequest(url, kind, options));
    const bool webAddress = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!webAddress) {
        r->Finish("only http and https addresses can be requested");
        return r;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        r->Finish("the transfer could not be set up");
        return r;
    }
    r->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so the scheme limit has to be set for them separately.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    // Zero or less sets no overall limit; 2 seconds become 2000 ms.
    if (options.timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(options.timeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_.data());
    // Poll gets from a finished easy handle back to its request through this raw pointer; the
    // shared_ptr in active_ keeps the target alive meanwhile.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
    // Queued even when a slot is free; StartQueued then starts it at once or leaves it waiting its
    // turn.
    queued_.push_back(r);
    StartQueued();
    return r;
}

void Net::StartQueued() {
    while (active_.size() < kMaxTransfers && !queued_.empty()) {
        std::shared_ptr<WebRequest> r = std::move(queued_.front());
        queued_.pop_front();
        if (curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_)) !=
            CURLM_OK) {
            curl_easy_cleanup(static_cast<CURL*>(r->easy_));
            r->easy_ = nullptr;
            r->Finish("the transfer could not be started");
            continue;
        }
        active_.push_back(std::move(r));
    }
}

void Net::Release(WebRequest& r) {
    if (!r.easy_) return;
    // An easy handle must leave the multi handle before it is cleaned up.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r.easy_));
    curl_easy_cleanup(static_cast<CURL*>(r.easy_));
    r.easy_ = nullptr;
}

namespace {

std::string TransferError(CURLcode code, const WebRequest& r, const char* buffer, bool overCap,
                          size_t cap) {
    // The cap is tested first, since a transfer stopped from the write callback would otherwise be
    // reported as a plain write error.
    if (overCap || code == CURLE_FILESIZE_EXCEEDED)
        return "the reply is larger than " + std::to_string(cap) + " bytes";
    // The buffer names hosts and ports, never the address's query.
    std::string text = buffer && buffer[0] ? buffer : curl_easy_strerror(code);
    (void)r;
    return text;
}

}  // namespace

void Net::Poll() {
    if (active_.empty() && queued_.empty()) return;
    // Requests nobody holds any more are cancelled before they cost another transfer step.
    std::erase_if(active_, [this](const std::shared_ptr<WebRequest>& r) {
        // A count of 1 is active_'s own reference. Release is needed before the erase because the
        // request's destructor does not take the handle out of the multi.
        if (r.use_count() > 1) return false;
        Release(*r);
        return true;
    });
    std::erase_if(queued_, [](const std::shared_ptr<WebRequest>& r) { return r.use_count() == 1; });
    StartQueued();
    if (active_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    // A transfer step walks every transfer and asks each socket on its own; one poll over all
    // of them says first whether there is anything to do, unless one of libcurl's timers (a
    // new transfer, a time-out) is due now.
    long dueInMs = -1;
    curl_multi_timeout(multi, &dueInMs);
    // -1 means no timer is set and a positive value means one is due later; at 0 the check is
    // skipped and the transfers are stepped directly.
    if (dueInMs != 0) {
        int ready = 0;
        // A timeout of 0 makes this a check that does not block the frame; if the wait fails, the
        // step below still runs.
        if (curl_multi_wait(multi, nullptr, 0, 0, &ready) == CURLM_OK && ready == 0) return;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebRequest* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        if (!raw) continue;
        const CURLcode code = msg->data.result;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &raw->responseCode_);
        std::string error;
        if (code != CURLE_OK) {
            error = TransferError(code, *raw, raw->errorBuffer_.data(), raw->overCap_,
                                  raw->options_.maxBodyBytes);
            // A failed transfer may have left part of a body, which is dropped and its memory
            // given back.
            raw->body_.clear();
            raw->body_.shrink_to_fit();
        } else if (raw->responseCode_ >= 400) {
            // To libcurl a 404 is a completed transfer, so the status is checked here; unlike
            // above, the body stays.
            error = "HTTP/1.1 " + std::to_string(raw->responseCode_);
        } else if (raw->kind_ == WebRequest::Kind::Image) {
            raw->texture_ =
                DecodeImage(raw->body_, raw->url_, error, raw->options_.maxPicturePixels);
        }
        // This frees the easy handle and msg is not valid afterwards, so the result and response
        // code are read before it.
        Release(*raw);
        raw->Finish(std::move(error));
    }
    // Erased only after the loop, as active_ keeps the requests behind the raw pointers alive; the
    // freed slots are then refilled in the same Poll.
    std::erase_if(active_, [](const std::shared_ptr<WebRequest>& r) { return r->isDone(); });
    StartQueued();
}

}  // namespace sh
