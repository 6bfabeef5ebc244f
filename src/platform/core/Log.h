// The log: game lines (gated by one global on/off switch, as the advert facade turns it off)
// and engine diagnostics (never gated, since a broken scene or a crash must always be reported).
// The log file is the player's to read after a bad run, so it must never grow without bound nor
// write through a link someone planted: each line carries its UTC time, the file is opened without
// following symlinks and only when it is a regular file, and past a size cap it is rotated
// (sneakhouse.log -> sneakhouse.log.1 -> ... ; the oldest is dropped).
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

enum class LogLevel { Info, Warning, Error, Exception };

enum class LogChannel {
    Game,    // the game's debug log; dropped while the switch is off
    Engine,  // loader reports, caught exceptions, host and store diagnostics; always written
};

struct LogLine {
    LogLevel level;
    LogChannel channel;
    std::string text;
    bool dropped;  // a game line written while the switch was off (kept only for tests)
};

const char* ToString(LogLevel level);

class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Write(LogLevel level, LogChannel channel, std::string_view text);

    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // stderr output; tests usually turn it off and read the capture instead.
    void SetEcho(bool on) { echo_ = on; }
    struct FileLimits {
        size_t maxBytes = 1 << 20;  // rotate before a line would take the file past this
        int keep = 3;               // rotated copies kept beside the live file
    };
    // Appends every written line to this file (kept open); empty closes it. False, with a line
    // on standard error and in the capture, when the file cannot be opened.
    bool SetFile(const std::string& path, FileLimits limits);
    bool SetFile(const std::string& path) { return SetFile(path, FileLimits{}); }

    // $XDG_STATE_HOME/sneakhouse/ (when absolute), else ~/.local/state/sneakhouse/.
    static std::string DefaultDir();
    static std::string DefaultFile() { return DefaultDir() + "sneakhouse.log"; }

    // Capture keeps every line, dropped game lines included (flagged), for tests and scenarios.
    void StartCapture() { capturing_ = true; }
    const std::vector<LogLine>& Captured() const { return captured_; }
    std::vector<LogLine> TakeCaptured();
    // Texts of captured lines that were actually written (not dropped), in order.
    std::vector<std::string> CapturedTexts(bool includeDropped = false) const;
    void ClearCapture() { captured_.clear(); }
    // Sees every written line (not the dropped ones) as it is written, under the log's lock and
    // on whichever thread wrote it; null removes it. For a live view such as the developer
    // overlay, which must not take the lines a scenario's capture waits for.
    void SetTap(std::function<void(const LogLine&)> tap);

    // The logger of the current engine, or a process-wide one when no engine runs.
    static Logger& Current();
    static void SetCurrent(Logger* logger);

private:
    bool enabled_ = true;
    bool echo_ = true;
    bool capturing_ = false;
    bool OpenFileLocked();
    void RotateLocked();
    void ReportLocked(const std::string& text);

    std::FILE* file_ = nullptr;
    std::string path_;
    FileLimits limits_;
    size_t fileBytes_ = 0;
    std::vector<LogLine> captured_;
    std::function<void(const LogLine&)> tap_;
    std::mutex mutex_;  // the host bridge may log from a JVM thread
};

namespace log {
// Game debug log.
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Exception(std::string_view text);
// Engine diagnostics.
void EngineInfo(std::string_view text);
void EngineWarning(std::string_view text);
void EngineError(std::string_view text);
}  // namespace log

}  // namespace sh
