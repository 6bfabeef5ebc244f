// Web requests against a real loopback server: replies, redirects, caps, time-outs, images,
// routine waits and requests whose owner goes away.
#include "platform/net/WebRequest.h"

#include "platform/core/Core.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sh {

class Fetcher : public Component {
    SH_COMPONENT(Fetcher, Component)
public:
    // Holding the request by shared_ptr makes the component its owner: when the object is
    // destroyed, this reference goes with it.
    std::shared_ptr<WebRequest> request;
    std::string seen;
    bool resumed = false;
    Routine Fetch() {
        co_await Wait(request);
        // Set apart from the text, so a routine still waiting can be told from one whose reply was
        // empty.
        resumed = true;
        seen = request->text();
    }
};
SH_REFLECT(Fetcher, "TestFetcher") {}

namespace {

using Clock = std::chrono::steady_clock;

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.logger().SetEcho(false);
        // A fatal failure in SetUp keeps the test body from running, so no test waits on a server
        // that is not there.
        ASSERT_TRUE(server.running()) << "the loopback test server did not start";
    }
    // Real frames until the request is done (the transfers run on the wall clock).
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        // The condition is checked before the first frame, so a request that is already done costs
        // none. Past the deadline the result is false and the caller's ASSERT ends the test
        // instead of hanging it.
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() > end) return false;
            engine.Frame();
            // Leaves the server time to answer instead of spinning through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    Engine engine;
    test::TestHttpServer server;
};

struct ReplyCase {
    const char* name;
    const char* path;
    WebRequest::Kind kind;
    WebRequestOptions options;
    const char* errorPart;  // empty: success
    const char* body;       // checked on success when set
};

TEST_F(WebRequestTest, RepliesEndWithTheirBodyOrAClearError) {
    WebRequestOptions smallCap;
    // 1 MiB, for the row that must end with "larger than".
    smallCap.maxBodyBytes = 1 << 20;
    WebRequestOptions shortTimeout;
    // Far below RunUntil's 10 seconds, so it is the request's own time-out that ends the wait.
    shortTimeout.timeoutSeconds = 0.5;
    const ReplyCase cases[] = {
        {"a good reply", "/text", WebRequest::Kind::Text, {}, "", "hello from the loopback"},
        {"one redirect is followed",
         "/redirect-once",
         WebRequest::Kind::Text,
         {},
         "",
         "hello from the loopback"},
        {"a redirect loop stops",
         "/redirect-loop",
         WebRequest::Kind::Text,
         {},
         "redirect",
         nullptr},
        {"a reply over the cap", "/huge", WebRequest::Kind::Text, smallCap, "larger than", nullptr},
        {"a reply that never ends", "/never-ends", WebRequest::Kind::Text, shortTimeout,
         "timed out", nullptr},
        {"a missing page", "/missing", WebRequest::Kind::Text, {}, "404", nullptr},
        {"a broken image", "/broken.png", WebRequest::Kind::Image, {}, "did not decode", nullptr},
        {"an image claiming a huge size",
         "/giant.png",
         WebRequest::Kind::Image,
         {},
         "10000 x 10000 pixels, more than 4096",
         nullptr},
        {"a small image whose data unpacks to megabytes",
         "/bomb.png",
         WebRequest::Kind::Image,
         {},
         "unpacks to more than",
         nullptr},
        {"an image with a chunk claiming more than is there",
         "/cut-short.png",
         WebRequest::Kind::Image,
         {},
         "cut short",
         nullptr},
        {"an image ending in a chunk's length and type alone",
         "/cut-at-header.png",
         WebRequest::Kind::Image,
         {},
         "cut short",
         nullptr},
        {"a 16-bit PNM header with no pixels",
         "/pnm16.pnm",
         WebRequest::Kind::Image,
         {},
         "not a PNG or JPEG",
         nullptr},
        {"a 1 x 1 PNG unpacking to a gibibyte behind a window size zlib refuses",
         "/bomb-window8.png",
         WebRequest::Kind::Image,
         {},
         "does not unpack",
         nullptr},
        {"a PNG in Apple's CgBI variant",
         "/cgbi.png",
         WebRequest::Kind::Image,
         {},
         "CgBI",
         nullptr},
        {"a good image with bytes after its end",
         "/trailing.png",
         WebRequest::Kind::Image,
         {},
         "",
         nullptr},
    };
    Net& net = Net::Of(engine);
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = c.kind == WebRequest::Kind::Image ? net.GetTexture(server.Url(c.path), c.options)
                                                   : net.Get(server.Url(c.path), c.options);
        // Each row ends before the next one starts, so a failure belongs to the row named in the
        // trace.
        ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
        // Progress reads 1 after a failure too: it means the request has ended, not that it went
        // well.
        EXPECT_FLOAT_EQ(r->progress(), 1.f);
        if (c.errorPart[0] == 0) {
            EXPECT_EQ(r->error(), "");
            if (c.body) {
                EXPECT_EQ(r->text(), c.body);
            }
        } else {
            EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
            // A failed request must not hand out a texture, not even a partly decoded one.
            EXPECT_EQ(r->texture(), nullptr);
        }
        if (std::string(c.path) == "/huge") {
            // Looks at the capacity, not the size, to see what memory the body really took. A
            // string that grows by doubling may hold twice what it needs, hence 2 MiB for a cap of
            // 1 MiB.
            EXPECT_LE(r->text().capacity(), size_t(2) << 20);
        }
    }
    // Failed and timed-out requests have to leave the count just like good ones.
    EXPECT_EQ(net.inFlight(), 0u);
}

TEST_F(WebRequestTest, OnlyWebAddressesAreRequested) {
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://a", ""}) {
        auto r = Net::Of(engine).Get(address);
        // No frame has run yet: the address is refused inside Get, before anything is sent. The
        // empty address takes the same path.
        EXPECT_TRUE(r->isDone()) << address;
        EXPECT_NE(r->error().find("only http and https"), std::string::npos) << address;
    }
}

TEST_F(WebRequestTest, APngDecodesToRgbaPixels) {
    auto r = Net::Of(engine).GetTexture(server.Url("/image.png"));
    ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
    ASSERT_EQ(r->error(), "");
    ASSERT_NE(r->texture(), nullptr);
    EXPECT_EQ(r->texture()->width, 3);
    EXPECT_EQ(r->texture()->height, 2);
    // Four bytes a pixel: 3 x 2 x 4 = 24. The reads below rely on this size, which is why it is an
    // ASSERT.
    ASSERT_EQ(r->texture()->rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(r->texture()->rgba[0], 255);  // red
    EXPECT_EQ(r->texture()->rgba[1], 0);
    EXPECT_EQ(r->texture()->rgba[3], 255);
}

TEST_F(WebRequestTest, AJpegDecodesToRgbaPixels) {
    auto r = Net::Of(engine).GetTexture(server.Url("/image.jpg"));
    ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
    ASSERT_EQ(r->error(), "");
    ASSERT_NE(r->texture(), nullptr);
    EXPECT_EQ(r->texture()->width, 4);
    EXPECT_EQ(r->texture()->height, 2);
    ASSERT_EQ(r->texture()->rgba.size(), 4u * 2u * 4u);
    EXPECT_LT(r->texture()->rgba[0], 40);  // blue, within what the lossy format keeps
    EXPECT_GT(r->texture()->rgba[2], 200);
    // JPEG stores no alpha, so the decoder has to fill it in as opaque.
    EXPECT_EQ(r->texture()->rgba[3], 255);
}

TEST_F(WebRequestTest, ARoutineResumesOnceItsRequestIsDoneAndManyRunSideBySide) {
    std::vector<Fetcher*> fetchers;
    for (int i = 0; i < 30; ++i) {
        Fetcher* f = engine.CreateObject("F" + std::to_string(i))->AddComponent<Fetcher>();
        // Odd ones ask for the text directly and even ones by way of a redirect; both end with the
        // same body, so one expected string serves all 30.
        f->request = Net::Of(engine).Get(server.Url(i % 2 ? "/text" : "/redirect-once"));
        engine.StartRoutine(*f, f->Fetch());
        fetchers.push_back(f);
    }
    EXPECT_FALSE(fetchers[0]->resumed);  // nothing has been polled yet
    ASSERT_TRUE(RunUntil([&] {
        for (Fetcher* f : fetchers)
            if (!f->resumed) return false;
        return true;
    }));
    for (Fetcher* f : fetchers) EXPECT_EQ(f->seen, "hello from the loopback");
}

TEST_F(WebRequestTest, ARequestWhoseOwnerDiesIsCancelledAndFreed) {
    Fetcher* f = engine.CreateObject("Owner")->AddComponent<Fetcher>();
    f->request = Net::Of(engine).Get(server.Url("/never-ends"));
    // A weak pointer watches the request without keeping it alive. It expires only once the
    // component, the routine and Net have all let go.
    std::weak_ptr<WebRequest> watch = f->request;
    engine.StartRoutine(*f, f->Fetch());
    for (int i = 0; i < 20; ++i) engine.Frame();
    // Makes sure the transfer is still running when its owner dies; otherwise the zero further
    // down would prove nothing.
    ASSERT_EQ(Net::Of(engine).inFlight(), 1u);
    engine.Destroy(f->gameObject());
    engine.Frame();  // the destroy lands at the end of this frame
    engine.Frame();  // the next poll drops the orphan
    EXPECT_EQ(Net::Of(engine).inFlight(), 0u);
    EXPECT_TRUE(watch.expired());
}

size_t OpenDescriptors() {
    size_t n = 0;
    // The listing's own descriptor is counted as well, but equally in each call, so differences
    // between two counts stay right.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// A host that takes connections and never answers: a listening socket that is never accepted
// from, so the kernel's backlog fills and every later connection waits for its handshake.
class SilentHost {
public:
    SilentHost() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, which lets the kernel pick a free one; getsockname then reads back
        // which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The calls run left to right and stop at the first failure. That leaves port_ at 0, which
        // the test checks, and the destructor still closes a socket that was opened.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentHost() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(WebRequestTest, ThousandsOfStalledPicturesWaitTheirTurnInsteadOfTakingEveryDescriptor) {
    SilentHost host;
    ASSERT_GT(host.port(), 0);
    // Counted after the host has opened its socket, so the difference is down to the requests.
    const size_t before = OpenDescriptors();
    WebRequestOptions options;
    // Much longer than the half second watched below, so no request can fail for want of a
    // connection meanwhile.
    options.connectTimeoutSeconds = 60;
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 3000; ++i)
        requests.push_back(Net::Of(engine).GetTexture(
            "http://127.0.0.1:" + std::to_string(host.port()) + "/p" + std::to_string(i) + ".png",
            options));
    const auto end = Clock::now() + std::chrono::milliseconds(500);
    size_t most = 0;
    while (Clock::now() < end) {
        engine.Frame();
        // The peak is kept, not the last count, so a short burst of descriptors shows too.
        most = std::max(most, OpenDescriptors());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Allows three descriptors for each transfer running at once, however many requests wait
    // behind them.
    EXPECT_LE(most, before + 3 * Net::kMaxTransfers) << "descriptors open at most";
    // Requests waiting for their turn count as in flight too, so all 3000 are there although few
    // have a socket.
    EXPECT_EQ(Net::Of(engine).inFlight(), 3000u);
    for (const auto& r : requests) EXPECT_FALSE(r->isDone());
    // A file can still be opened: the play scene and the saves need one.
    EXPECT_TRUE(std::ifstream("/proc/self/status").good());
    // These were the test's own references; the next frame's poll has to drop the running and the
    // waiting requests alike.
    requests.clear();
    engine.Frame();
    EXPECT_EQ(Net::Of(engine).inFlight(), 0u);
}

TEST(WebRequestEscape, QueryValuesArePercentEncoded) {
    // Escaping goes byte by byte: é is two bytes in UTF-8 and becomes %C3%A9. A space becomes %20,
    // not a plus, and ~ - . _ stay as they are.
    EXPECT_EQ(Net::Escape("a&b=c#d e/é~-._"), "a%26b%3Dc%23d%20e%2F%C3%A9~-._");
    EXPECT_EQ(Net::Escape(""), "");
}

}  // namespace
}  // namespace sh
