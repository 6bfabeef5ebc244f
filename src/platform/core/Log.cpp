#include "platform/core/Log.h"

namespace sh {

namespace {
Logger* g_current = nullptr;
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
    if (g_current == this) g_current = nullptr;
    if (file_) std::fclose(file_);
}

void Logger::SetFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Logger::Write(LogLevel level, LogChannel channel, std::string_view text) {
    std::lock_guard lock(mutex_);
    const bool dropped = channel == LogChannel::Game && !enabled_;
    if (capturing_) captured_.push_back(LogLine{level, channel, std::string(text), dropped});
    if (dropped) return;
    const char* prefix = channel == LogChannel::Engine ? "engine " : "";
    if (echo_) {
        std::fprintf(stderr, "[%s%s] %.*s\n", prefix, ToString(level), int(text.size()),
                     text.data());
    }
    if (file_) {
        std::fprintf(file_, "[%s%s] %.*s\n", prefix, ToString(level), int(text.size()),
                     text.data());
        std::fflush(file_);
    }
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
