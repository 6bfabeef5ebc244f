/*
 * Carries each log line to the capture, the tap, standard error and the log file, in that order,
 * with one mutex held from start to end. A game line written while the switch is off gets no
 * further than the capture. The methods ending in Locked expect the caller to hold that mutex,
 * which is not recursive, so none of them may go back through Write. The free functions in the log
 * namespace look up the current logger on every call.
 */
#include "platform/core/Log.h"

#include "platform/core/Paths.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sh {

namespace {
Logger* g_current = nullptr;

// "2026-12-23T12:41:36.123Z "
std::string Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Only the part below a second is kept: 1700000000123 milliseconds since the epoch gives 123.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(millis));
    return text;
}

Logger& Fallback() {
    static Logger fallback;
    return fallback;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "?";
}

Logger::Logger() = default;

Logger::~Logger() {
    // Only the logger still installed clears the pointer, so destroying an older one leaves its
    // successor current.
    if (g_current == this) g_current = nullptr;
    if (file_) std::fclose(file_);
}

std::string Logger::DefaultDir() {
    return UserDir("XDG_STATE_HOME", ".local/state");
}

bool Logger::SetFile(const std::string& path, FileLimits limits) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = path;
    limits_ = limits;
    // An empty path has done its work once the old file is closed, so it counts as success.
    return path.empty() || OpenFileLocked();
}

// Non-blocking, so a FIFO in the log's place cannot hang the start; no symlinks, regular files
// only, so the log cannot be pointed at another file.
bool Logger::OpenFileLocked() {
    const int fd = ::open(
        path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, since building the message may itself change errno.
        const int err = errno;
        ReportLocked("log: cannot open " + path_ + ": " +
                     (err == ELOOP ? std::string("it is a symbolic link") : std::strerror(err)) +
                     "; the log goes to standard error only");
        return false;
    }
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the file checked is the file written
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        ReportLocked("log: " + path_ +
                     " is not a regular file; the log goes to standard error only");
        return false;
    }
    file_ = ::fdopen(fd, "a");
    if (!file_) {
        ::close(fd);
        ReportLocked("log: cannot open " + path_ + ": " + std::strerror(errno));
        return false;
    }
    // Counting starts from what earlier runs left, so the size cap holds across restarts.
    fileBytes_ = size_t(st.st_size);
    return true;
}

// Renames, which never follow a link at the target, shift each copy one place older.
void Logger::RotateLocked() {
    std::fclose(file_);
    file_ = nullptr;
    const auto copy = [this](int n) { return n == 0 ? path_ : path_ + "." + std::to_string(n); };
    if (limits_.keep <= 0) {
        ::unlink(path_.c_str());
    } else {
        ::unlink(copy(limits_.keep).c_str());
        // Oldest first, or a copy would overwrite one not yet moved. With keep at 3: .3 is
        // deleted, .2 becomes .3, .1 becomes .2, and the live file becomes .1.
        for (int n = limits_.keep - 1; n >= 0; --n) ::rename(copy(n).c_str(), copy(n + 1).c_str());
    }
    OpenFileLocked();
}

void Logger::ReportLocked(const std::string& text) {
    // Does not use Write, which would lock the mutex again; the line reaches standard error even
    // with echo off.
    if (capturing_) captured_.push_back(LogLine{LogLevel::Error, LogChannel::Engine, text, false});
    std::fprintf(stderr, "[engine error] %s\n", text.c_str());
}

void Logger::Write(LogLevel level, LogChannel channel, std::string_view text) {
    std::lock_guard lock(mutex_);
    const bool dropped = channel == LogChannel::Game && !enabled_;
    if (capturing_) captured_.push_back(LogLine{level, channel, std::string(text), dropped});
    if (dropped) return;
    // The lock is held here, so a tap that logs to this logger would lock the mutex twice.
    if (tap_) tap_(LogLine{level, channel, std::string(text), false});
    const char* prefix = channel == LogChannel::Engine ? "engine " : "";
    if (echo_) {
        std::fprintf(stderr, "[%s%s] %.*s\n", prefix, ToString(level), int(text.size()),
                     text.data());
    }
    if (file_) {
        const std::string line =
            Timestamp() + "[" + prefix + ToString(level) + "] " + std::string(text) + "\n";
        // With a cap of 1048576 bytes, a file at 1048500 and a line of 100 rotates first. An empty
        // file is not rotated, so a single line longer than the cap is still written whole.
        if (fileBytes_ > 0 && fileBytes_ + line.size() > limits_.maxBytes) RotateLocked();
        if (file_) {
            std::fwrite(line.data(), 1, line.size(), file_);
            // Flushed per line, so a crash does not lose lines still in the stream's buffer.
            std::fflush(file_);
            fileBytes_ += line.size();
        }
    }
}

void Logger::SetTap(std::function<void(const LogLine&)> tap) {
    std::lock_guard lock(mutex_);
    tap_ = std::move(tap);
}

std::vector<LogLine> Logger::TakeCaptured() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
    out.swap(captured_);
    return out;
}

std::vector<std::string> Logger::CapturedTexts(bool includeDropped) const {
    std::vector<std::string> out;
    for (const auto& line : captured_) {
        if (!line.dropped || includeDropped) out.push_back(line.text);
    }
    return out;
}

Logger& Logger::Current() {
    return g_current ? *g_current : Fallback();
}
void Logger::SetCurrent(Logger* logger) {
    g_current = logger;
}

namespace log {
void Info(std::string_view t) {
    Logger::Current().Write(LogLevel::Info, LogChannel::Game, t);
}
void Warning(std::string_view t) {
    Logger::Current().Write(LogLevel::Warning, LogChannel::Game, t);
}
void Error(std::string_view t) {
    Logger::Current().Write(LogLevel::Error, LogChannel::Game, t);
}
void Exception(std::string_view t) {
    Logger::Current().Write(LogLevel::Exception, LogChannel::Game, t);
}
void EngineInfo(std::string_view t) {
    Logger::Current().Write(LogLevel::Info, LogChannel::Engine, t);
}
void EngineWarning(std::string_view t) {
    Logger::Current().Write(LogLevel::Warning, LogChannel::Engine, t);
}
void EngineError(std::string_view t) {
    Logger::Current().Write(LogLevel::Error, LogChannel::Engine, t);
}
}  // namespace log

}  // namespace sh
