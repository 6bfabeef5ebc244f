// The per-frame cost of polling 100 web requests in flight against a frame with none, measured
// interleaved in the same run so the machine's load is the same for both; reports the ratio.
// The server is a loopback socket that completes connections but never answers, so every
// request stays in flight for the whole run.
#include "platform/net/WebRequest.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kRequests = 100;

struct SilentServer {
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 512);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { close(fd); }
    int fd = -1;
    int port = 0;
};

void BM_NetPoll_Ratio(benchmark::State& state) {
    SilentServer server;
    sh::Engine idle;
    idle.logger().SetEcho(false);
    sh::Net::Of(idle);
    sh::Engine busy;
    busy.logger().SetEcho(false);
    std::vector<std::shared_ptr<sh::WebRequest>> held;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/";
    for (int i = 0; i < kRequests; ++i) held.push_back(sh::Net::Of(busy).Get(url));
    for (int i = 0; i < 50; ++i) busy.Frame();  // connected and sent, now only waiting
    double idleNs = 0, busyNs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        idle.Frame();
        const auto t1 = std::chrono::steady_clock::now();
        busy.Frame();
        const auto t2 = std::chrono::steady_clock::now();
        idleNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        busyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    if (sh::Net::Of(busy).inFlight() != size_t(kRequests))
        state.SkipWithError("requests ended early; the figure would not be of 100 in flight");
    state.counters["idle_frame_ns"] = idleNs / double(state.iterations());
    state.counters["busy_frame_ns"] = busyNs / double(state.iterations());
    state.counters["ratio"] = busyNs / idleNs;
}
BENCHMARK(BM_NetPoll_Ratio);

}  // namespace

BENCHMARK_MAIN();
