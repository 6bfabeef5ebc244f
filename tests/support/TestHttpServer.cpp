/*
 * Runs a Python HTTP server as a child process and talks to it over two pipes and loopback HTTP.
 * The constructor starts the script and reads its port from the child's output, and the destructor
 * closes the child's input and stops it. If starting fails, the port stays 0 and running() is
 * false.
 */
#include "TestHttpServer.h"

#include <curl/curl.h>

#include <cstdio>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sh::test {

TestHttpServer::TestHttpServer() {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the writing end of its own input, or it would never see that input
    // close.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = std::string(SH_TEST_FIXTURES_DIR) + "/support/http_test_server.py";
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With the parent's copy closed, the read below ends if the child exits without printing a
    // port.
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        return;
    }
    pid_ = pid;
    stdinFd_ = in[1];
    FILE* f = fdopen(out[0], "r");
    if (f && std::fscanf(f, "%d", &port_) != 1) port_ = 0;
    if (f) std::fclose(f);
}

TestHttpServer::~TestHttpServer() {
    if (stdinFd_ >= 0) close(stdinFd_);
    if (pid_ > 0) {
        // Its handler threads may sit in a reply that never ends; do not wait for them.
        kill(pid_, SIGTERM);
        // Collects the exit status so that no zombie process is left.
        waitpid(pid_, nullptr, 0);
    }
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

namespace {
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // Any other count would make curl abort the transfer.
    return size * count;
}
}  // namespace

// This fetch is itself a request to the server, so its own path is left out of the result.
std::vector<std::string> TestHttpServer::Received() const {
    std::string body;
    CURL* easy = curl_easy_init();
    const std::string url = Url("/received");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    std::vector<std::string> lines;
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);)
        if (line != "/received") lines.push_back(line);
    return lines;
}

}  // namespace sh::test
