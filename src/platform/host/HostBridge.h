// The bridge to the host activity that owns the adverts: void calls by name, two field reads,
// and messages the host sends back. Backends: none (scene editor), desktop stand-in, real JVM.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class DesktopHost;
class Engine;

// Why a host call failed: no bridge, no such method or field, the text of a Java exception...
struct HostError {
    std::string what;
};

// A value, or the reason there is none. Host calls never throw; the game usually drops failures.
template <class T>
struct HostResult {
    std::optional<T> value;
    std::string error;

    HostResult() = default;
    HostResult(T v) : value(std::move(v)) {}
    HostResult(HostError e) : error(std::move(e.what)) {}

    bool ok() const { return value.has_value(); }
};

// "Call method `method` with text `argument` on the object named `objectName`".
struct HostMessage {
    std::string objectName;
    std::string method;
    std::string argument;

    bool operator==(const HostMessage&) const = default;
};

enum class HostKind { None, Desktop, Jvm };

// "none", "desktop" or "jvm"; anything else is logged as an engine error and gives nullopt.
std::optional<HostKind> ParseHostKind(std::string_view text);
const char* ToString(HostKind kind);

// The C++ stand-in activity of the desktop game.
struct DesktopHostSettings {
    std::optional<std::string> platformName;   // "VIVO", "MI", "OPPO"...; nullopt: no such field
    bool enableAd = true;                      // the activity's EnableAD field
    std::string rewardAnswer = "Reward";       // what a reward advert answers ("fail" to refuse)
    double rewardDelaySeconds = 1.0;           // real seconds a reward advert "plays"
    std::string facadeObjectName = "AdEmpty";  // the object the answer is addressed to
    // Interstitials are paced as a phone's advert SDK paces them: one loads for a while before
    // it shows (requests meanwhile join it), and none shows within the gap after the last.
    double interstitialLoadSeconds = 2.5;
    double interstitialGapSeconds = 30.0;
};

// The real activity through JNI. Class names use slashes, as JNI does. The class path and the
// JVM options count only for the bridge that starts the process's one JVM.
struct JvmHostSettings {
    std::string classPath;                  // ':'-separated; empty: the jar built with the game
    bool checkJni = false;                  // start the JVM with -Xcheck:jni
    std::vector<std::string> extraOptions;  // more JVM options, e.g. "-Xmx64m"
    std::string playerClass = "sneakhouse/host/HostPlayer";  // holds the current activity
    std::string activityField = "currentActivity";           // static field of playerClass
    std::string activityClass = "sneakhouse/host/Activity";  // declared type of that field
};

struct HostSettings {
    HostKind kind = HostKind::Desktop;
    DesktopHostSettings desktop;
    JvmHostSettings jvm;
};

class HostBridge {
public:
    HostBridge() = default;
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;
    virtual ~HostBridge();

    // The engine's installed bridge (InstallHost puts it there); null when it has none.
    static HostBridge* Of(Engine& engine);

    // Void methods of the current activity, by name. Main thread only.
    virtual HostResult<bool> CallVoid(std::string_view method) = 0;
    virtual HostResult<bool> CallVoid(std::string_view method, std::string_view text) = 0;
    // A static text field of the current activity's class, e.g. "platformName".
    virtual HostResult<std::string> GetStaticString(std::string_view field) = 0;
    // An instance boolean field of the current activity, e.g. "EnableAD".
    virtual HostResult<bool> GetBool(std::string_view field) = 0;

    // Once per frame on the main thread, before the engine takes the messages.
    virtual void Tick(double realDeltaSeconds) {}

    // The desktop stand-in activity that answers through this bridge (itself, or the one a
    // wrapping bridge passes calls to); null for the JVM and for none.
    virtual DesktopHost* FindDesktop() { return nullptr; }

    // Messages back from the host; Post is safe from any thread (Java answers on its own).
    void Post(HostMessage message);
    std::vector<HostMessage> TakeMessages();

private:
    std::mutex messagesMutex_;
    std::vector<HostMessage> messages_;
};

// The class path of the host jar built with the game.
std::string DefaultHostClassPath();

// The bridge the settings ask for. Never null: a jvm bridge whose JVM cannot start still exists
// and fails each call with the reason.
std::unique_ptr<HostBridge> MakeHostBridge(const HostSettings& settings);

}  // namespace sh
