/*
 * Reads a whole file into memory and parses it as JSON, reporting failure through a false return
 * and a message in `error`. ReadJsonFile chains the two steps: ReadTextFile accepts only regular
 * files up to a size limit, then ParseJson checks nesting depth before the parser runs. Syntax and
 * depth errors carry a line and column.
 */
#include "platform/core/JsonFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sh {

namespace {

std::string Where(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset where nesting first goes past the limit, or npos. Strings are skipped so brackets
// inside them do not count.
size_t TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: a FIFO planted where a file belongs would otherwise hold open() for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENXIO ? "not a regular file"
                               : std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Checks the descriptor already open, not the path, so the answer is about the very file that
    // will be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came; try again.
            if (errno == EINTR) continue;
            error = std::string("cannot read: ") + std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        // Tested before appending, so `out` never grows past the limit. A file of exactly maxBytes
        // is accepted, and an empty file succeeds with empty text.
        if (out.size() + size_t(n) > maxBytes) {
            error = "larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            out.clear();
            return false;
        }
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

bool JsonDepthWithinLimit(std::string_view text, std::string& error) {
    const size_t at = TooDeepAt(text);
    if (at == std::string_view::npos) return true;
    error = "broken JSON at " + Where(text, at) + ": nested deeper than " +
            std::to_string(kMaxJsonDepth);
    return false;
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    if (!JsonDepthWithinLimit(text, error)) return false;
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1 while Where takes an offset from 0; the test keeps a byte
        // of 0 from wrapping round.
        error = "broken JSON at " + Where(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + e.what();
    } catch (const std::exception& e) {
        // Not a syntax fault: a number beyond double range, for one.
        error = std::string("broken JSON: ") + e.what();
    }
    out = nullptr;
    return false;
}

bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::string text;
    // Parsing is skipped when reading fails, so `error` keeps the message of the step that failed.
    return ReadTextFile(path, text, error) && ParseJson(text, out, error);
}

}  // namespace sh
