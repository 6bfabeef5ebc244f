/*
 * Holds what the game knows about itself as an application: its build settings, the pages it
 * opened, the quit request, the screen and quality choices, and the clock. An App lives in the
 * engine, put there by Install or created by Of on first use, and reads settings.json over its
 * built-in defaults. Addresses from the settings that are marked as such, and those given to
 * OpenURL, pass the same IsOpenableAddress check. In record-only mode OpenURL notes the address
 * instead of launching anything.
 */
#include "platform/app/App.h"

#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sh {

namespace {
constexpr size_t kMaxAddressLength = 2048;

// An address as it may be written into a log line: control bytes shown as \xNN, long ones cut.
std::string Printable(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size() && i < 200; ++i) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up, and those would
        // then count as control bytes. A newline comes out as \x0A, which keeps the log entry on
        // one line.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    // The limit counts bytes of the input; escapes can make the output longer.
    if (s.size() > 200) out += "...";
    return out;
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool HostChar(char c) {
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;  // international names
}

}  // namespace

App::App() = default;

App::~App() {
    ReapOpeners(false);
}

App& App::Install(Engine& engine, bool recordOnly) {
    // An App already present is kept with its settings and its list of opened pages; just the
    // engine link and the mode are renewed, and the settings file is not read again.
    if (App* a = engine.Get<App>()) {
        a->engine_ = &engine;
        a->SetRecordOnly(recordOnly);
        return *a;
    }
    auto app = std::make_shared<App>();
    app->SetRecordOnly(recordOnly);
    app->LoadSettings(engine.assets().FullPath("settings.json"));
    return Install(engine, std::move(app));
}

App& App::Install(Engine& engine, std::shared_ptr<App> app) {
    // Set before the pointer is moved into the engine, since the local one is empty afterwards.
    // The App passed in must not be null.
    app->engine_ = &engine;
    return *engine.Install(std::move(app));
}

App& App::Of(Engine& engine) {
    if (App* a = engine.Get<App>()) return *a;
    auto app = std::make_shared<App>();
    // An App nobody installed explicitly never launches a page; it records the address.
    app->SetRecordOnly(true);
    // A test engine often has no assets folder of its own: the defaults then stand silently.
    const std::string settings = engine.assets().FullPath("settings.json");
    std::error_code ec;
    if (std::filesystem::is_regular_file(settings, ec)) app->LoadSettings(settings);
    return Install(engine, std::move(app));
}

bool App::LoadSettings(const std::string& path) {
    std::error_code ec;
    // Looks at the entry itself without following a link, so a link to a missing target goes on to
    // the read below and is reported as an error, not as a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        log::EngineWarning("settings file " + path + " is missing; the built-in settings stay");
        return false;
    }
    Json doc;
    std::string error;
    if (!ReadJsonFile(path, doc, error)) {
        // The reader's syntax errors begin with "broken JSON", so the log line reads "is broken
        // JSON"; other errors follow a colon.
        const bool syntax = error.rfind("broken JSON", 0) == 0;
        log::EngineError("settings file " + path + (syntax ? " is " : ": ") + error +
                         "; the built-in settings stay");
        return false;
    }
    if (!doc.is_object()) {
        log::EngineError("settings file " + path +
                         " must hold one object; the built-in settings stay");
        return false;
    }
    // One row for each known setting: its JSON name, the member it fills, whether it must pass the
    // address check, and whether empty text is accepted.
    struct Key {
        const char* name;
        std::string BuildSettings::*field;
        bool address;
        bool mayBeEmpty = false;
    };
    static const Key keys[] = {
        {"applicationIdentifier", &BuildSettings::applicationIdentifier, false},
        {"version", &BuildSettings::version, false},
        {"storeWebAddress", &BuildSettings::storeWebAddress, true},
        {"developerPageId", &BuildSettings::developerPageId, false},
        {"privacyPolicyAddress", &BuildSettings::privacyPolicyAddress, true},
        {"sheetWebServiceUrl", &BuildSettings::sheetWebServiceUrl, false, true},
        {"sheetSpreadsheetId", &BuildSettings::sheetSpreadsheetId, false, true},
        {"sheetWorksheetName", &BuildSettings::sheetWorksheetName, false, true},
        {"sheetPassword", &BuildSettings::sheetPassword, false, true},
    };
    // Turns false when an entry is skipped, but the remaining entries are still applied. A setting
    // the file leaves out keeps its default and does not count against the result.
    bool clean = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Key* key = nullptr;
        for (const Key& k : keys)
            if (it.key() == k.name) key = &k;
        const std::string where = "settings file " + path + ": '" + it.key() + "'";
        if (!key) {
            log::EngineWarning(where + " is not a setting; ignored");
            clean = false;
            continue;
        }
        // The type is tested first, because reading a number or an object as text would throw.
        if (!it.value().is_string() ||
            (!key->mayBeEmpty && it.value().get<std::string>().empty())) {
            log::EngineWarning(where + " must be non-empty text, got " + it.value().dump() +
                               "; the default stays");
            clean = false;
            continue;
        }
        const std::string value = it.value().get<std::string>();
        std::string why;
        if (key->address && !IsOpenableAddress(value, &why)) {
            log::EngineWarning(where + " is not an address the game can open (" + why +
                               "); the default stays");
            clean = false;
            continue;
        }
        // Reached after all checks on this entry, so a refused value never replaces the default.
        settings_.*(key->field) = value;
    }
    return clean;
}

bool App::IsOpenableAddress(const std::string& a, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // The checks go from the whole text to its parts: length and forbidden characters, then
    // scheme, host and port. The first failure gives the reason.
    if (a.empty()) return fail("empty address");
    if (a.size() > kMaxAddressLength)
        return fail("longer than " + std::to_string(kMaxAddressLength) + " characters");
    for (char c : a) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return fail("it holds a control character");
        if (c == ' ') return fail("it holds a space");
        if (c == '\\') return fail("it holds a backslash");
    }
    const size_t colon = a.find(':');
    // The scheme must start with a letter and end at the first colon, so text without a colon or
    // starting with one is refused.
    if (colon == std::string::npos || colon == 0 || !IsAlpha(a[0])) return fail("no scheme");
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const char c = a[i];
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
            return fail("no scheme");
        // Lowered for the comparison below, so "HTTPS" is accepted like "https".
        scheme += Lower(c);
    }
    if (scheme != "http" && scheme != "https")
        return fail("only http and https addresses are opened, not " + scheme + ":");
    if (a.compare(colon + 1, 2, "//") != 0) return fail("no host");
    // Skips the colon and both slashes: with "https" the colon is at 5 and the host part starts at
    // 8.
    const size_t start = colon + 3;
    // The host part ends at the first slash, question mark or hash, so a colon or @ in the path or
    // query plays no role in the host and port checks.
    const size_t end = a.find_first_of("/?#", start);
    std::string authority =
        a.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Whatever stands before the last @ is user information; the host is what follows it.
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    std::string host, port;
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[') {
        // An IPv6 host is written in brackets because it contains colons itself; the port can then
        // be looked for only after the closing bracket. Empty brackets put that bracket at index
        // 1.
        const size_t close = authority.find(']');
        if (close == std::string::npos || close == 1) return fail("a bad host");
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!IsDigit(c) && !(Lower(c) >= 'a' && Lower(c) <= 'f') && c != ':' && c != '.')
                return fail("a bad host");
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return fail("a bad host");
            hasPort = true;
            port = rest.substr(1);
        }
    } else {
        // Split at the first colon; a second one would land in the port text and fail its digit
        // check. Without a colon the whole text is the host.
        const size_t c = authority.find(':');
        host = authority.substr(0, c);
        if (c != std::string::npos) {
            hasPort = true;
            port = authority.substr(c + 1);
        }
        for (char ch : host)
            if (!HostChar(ch)) return fail("a bad host");
    }
    if (host.empty()) return fail("no host");
    if (hasPort) {
        // Five digits at most, so the conversion below cannot overflow: the largest value it can
        // see is 99999, which the range check then refuses. A colon with nothing after it is
        // refused too.
        if (port.empty() || port.size() > 5) return fail("a bad port");
        for (char c : port)
            if (!IsDigit(c)) return fail("a bad port");
        const int n = std::stoi(port);
        if (n < 1 || n > 65535) return fail("a bad port");
    }
    return true;
}

bool App::OpenURL(const std::string& address) {
    std::string why;
    if (!IsOpenableAddress(address, &why)) {
        log::EngineWarning("OpenURL refused '" + Printable(address) + "': " + why);
        return false;
    }
    // The address is checked before this branch, so a recording run refuses the same addresses as
    // a real one.
    if (recordOnly_) {
        opened_.push_back(address);
        // Headless runs and scenarios see which page a button would have opened.
        log::EngineInfo("OpenURL recorded " + Printable(address));
        return true;
    }
    // Added to the list only after a successful launch, so a failed one leaves no entry.
    if (!Launch(address)) return false;
    opened_.push_back(address);
    return true;
}

void App::Quit() {
    // The request is remembered even when no engine is attached; with one, the engine is told as
    // well.
    quit_ = true;
    if (engine_) engine_->Quit();
}

void App::SetResolution(int width, int height, bool full) {
    // A bad size changes nothing: the previous resolution and full-screen choice both stay.
    if (width <= 0 || height <= 0) {
        log::EngineWarning("SetResolution " + std::to_string(width) + "x" + std::to_string(height) +
                           " ignored");
        return;
    }
    currentResolution = Resolution{width, height};
    fullScreen = full;
}

void App::SetQualityLevel(int level) {
    const int count = int(qualityNames.size());
    if (level < 0 || level >= count) {
        log::EngineWarning("quality level " + std::to_string(level) + " is out of range 0.." +
                           std::to_string(count - 1));
        // Brought to the nearest level: with five levels, 7 becomes 4 and -1 becomes 0. With no
        // levels at all the upper bound is held at 0, because clamp needs its bounds in order.
        level = std::clamp(level, 0, std::max(0, count - 1));
    }
    qualityLevel = level;
}

std::chrono::system_clock::time_point App::Now() const {
    // A clock that has been set replaces the system's, and LocalNow and NowText follow it because
    // they read the time through here.
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

std::tm App::LocalNow() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    // Fills the caller's own structure, where plain localtime would return a shared buffer that
    // another call can overwrite.
    localtime_r(&t, &local);
    return local;
}

std::string App::FormatDateTime(const std::tm& t) {
    // Hours 0 and 12 both show as 12, told apart by AM and PM; hour 15 becomes 3 PM.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char buf[64];
    // The tm structure counts months from 0 and years from 1900, hence the two additions. Minutes
    // and seconds are padded to two digits; month, day and hour are not.
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900, hour12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

std::string App::NowText() const {
    return FormatDateTime(LocalNow());
}

}  // namespace sh
