// Web requests over libcurl's multi interface (CurlTransport.cpp), or in the web build over the
// browser's fetch (FetchTransport.cpp). The transfers advance once per frame on the main thread
// (the net system polls at the start of the frame), so a request never blocks and no thread
// reaches the game. A routine waits on one with `co_await sh::Wait(request)`.
//
// Defaults are the safe ones: TLS peer and host checks on, http and https only (redirects too),
// at most 5 redirects, a connect time-out and a cap on the reply body. A request that nobody
// holds any more (its owner died, its routine was stopped) is cancelled and freed at the next
// poll. At most kMaxTransfers run at a time (each holds a socket); the rest wait their turn in
// the order they were asked for, so a long list of slow addresses cannot use up the process's
// file descriptors.
#pragma once

#include "platform/core/Assets.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Engine.h"
#include "platform/core/Picture.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sh {

struct WebRequestOptions {
    long connectTimeoutSeconds = 15;
    // Whole transfer; 0 waits as long as the server keeps the connection open.
    double timeoutSeconds = 0;
    size_t maxBodyBytes = size_t(16) << 20;
    long maxRedirects = 5;
    // An image request's picture is refused (by its header, before decoding) past this.
    size_t maxPicturePixels = kMaxPicturePixels;
};

class WebRequest : public AsyncOperation {
public:
    enum class Kind { Text, Image };
    ~WebRequest() override;

    const std::string& url() const { return url_; }
    Kind kind() const { return kind_; }
    // The reply body as received (also for image requests).
    const std::string& text() const { return body_; }
    // Empty while running and after a success; set when the transfer or decoding failed.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    // The decoded image (RGBA) of an image request that succeeded; null otherwise.
    AssetRef<Sprite> texture() const { return texture_; }

private:
    friend class Net;
    WebRequest(std::string url, Kind kind, WebRequestOptions options);
    void Finish(std::string error);

    std::string url_;
    Kind kind_;
    WebRequestOptions options_;
    std::string body_;
    std::string error_;
    long responseCode_ = 0;
    bool overCap_ = false;
    AssetRef<Sprite> texture_;
    void* easy_ = nullptr;  // CURL* (the web build's emscripten_fetch_t*), owned while in flight
    std::vector<char> errorBuffer_;
};

class Net : public EngineSystem {
public:
    explicit Net(Engine& engine);
    ~Net() override;
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // The engine's net system, installed on first use.
    static Net& Of(Engine& engine);

    std::shared_ptr<WebRequest> Get(const std::string& url, WebRequestOptions options = {});
    // The body is decoded as an image once it has arrived.
    std::shared_ptr<WebRequest> GetTexture(const std::string& url, WebRequestOptions options = {});

    // Advances every transfer without blocking; the engine calls it once per frame.
    void Poll();
    // Running and waiting requests together.
    size_t inFlight() const { return active_.size() + queued_.size(); }
    static constexpr size_t kMaxTransfers = 8;

    // Decodes a picture (see platform/core/Picture.h) to an RGBA sprite; null with `error` set
    // when it is refused.
    static constexpr int kMaxImageSide = kMaxPictureSide;
    static AssetRef<Sprite> DecodeImage(const std::string& bytes, const std::string& name,
                                        std::string& error, size_t maxPixels = kMaxPicturePixels);

    // Percent-encodes a query value (everything but unreserved characters).
    static std::string Escape(const std::string& value);

    void OnInput(Engine&) override { Poll(); }

    // libcurl's body callback; refuses the bytes past the request's cap.
    static size_t AppendBody(WebRequest& request, const char* data, size_t size);

private:
    std::shared_ptr<WebRequest> Start(const std::string& url, WebRequest::Kind kind,
                                      WebRequestOptions options);
    void Release(WebRequest& request);
    void StartQueued();

    void* multi_ = nullptr;  // CURLM*
    std::vector<std::shared_ptr<WebRequest>> active_;
    std::deque<std::shared_ptr<WebRequest>> queued_;
};

}  // namespace sh
