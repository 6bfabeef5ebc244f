// The loopback HTTP server the web-request tests talk to: started on a free port when the
// fixture is made and stopped when it ends (it also ends on its own if the test dies).
#pragma once

#include <string>
#include <vector>

namespace sh::test {

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    // Raw request paths (with their queries) the server has received, in order; a blocking
    // fetch, for assertions only.
    std::vector<std::string> Received() const;

private:
    int pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};

}  // namespace sh::test
