// Application services: open an address, quit, identifier and version, runtime platform,
// screen (orientation, sleep time-out, resolution), camera aspect, quality level, the local
// clock, and the build settings the game reads (store address, developer page, privacy page).
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sh {

class Engine;

enum class RuntimePlatform { LinuxPlayer, Android, WindowsEditor, LinuxEditor };
enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

struct BuildSettings {
    std::string applicationIdentifier = "com.sneakhouse.game";
    std::string version = "1.0";
    std::string storeWebAddress = "https://play.example.com";  // scheme and host of the app store
    std::string developerPageId = "SneakHouseStudio";
    std::string privacyPolicyAddress = "https://sneakhouse.example.com/privacy";
    // The remote sheet the more-games loader reads; all empty keeps the game offline.
    std::string sheetWebServiceUrl, sheetSpreadsheetId, sheetWorksheetName, sheetPassword;
};

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Installs an app service on the engine (once) with the settings file of its assets folder;
    // a missing file is reported and the defaults stay.
    static App& Install(Engine& engine, bool recordOnly);
    // Installs a ready-made app service (the front end's, a test's) on the engine.
    static App& Install(Engine& engine, std::shared_ptr<App> app);
    // The engine's app service; a record-only one is installed when there is none.
    static App& Of(Engine& engine);

    // assets/settings.json; missing keys keep their defaults, problems are logged.
    bool LoadSettings(const std::string& path);
    const BuildSettings& settings() const { return settings_; }
    BuildSettings& settings() { return settings_; }
    const std::string& identifier() const { return settings_.applicationIdentifier; }
    const std::string& version() const { return settings_.version; }

    // Only http and https addresses are opened, with the system's opener started directly
    // (never through a shell) and the address as its one argument. Anything else is logged and
    // refused. In record mode (tests, headless) addresses are recorded instead of opened.
    bool OpenURL(const std::string& address);
    void SetRecordOnly(bool on) { recordOnly_ = on; }
    bool recordOnly() const { return recordOnly_; }
    const std::vector<std::string>& openedAddresses() const { return opened_; }
    void ClearOpenedAddresses() { opened_.clear(); }
    // The program started for an address ("xdg-open"; found on the PATH).
    void SetOpener(std::string program) { opener_ = std::move(program); }
    // Waits for the openers started so far to finish (a test, or the front end on quit).
    void WaitForOpeners() { ReapOpeners(true); }
    // Whether OpenURL would take this address; `why` says what is wrong with it.
    static bool IsOpenableAddress(const std::string& address, std::string* why = nullptr);

    // Quits through the engine's quit path.
    void Quit();
    bool quitRequested() const { return quit_; }

    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int sleepTimeout = -2;  // never sleep = -1, system setting = -2
    int qualityLevel = 2;
    std::vector<std::string> qualityNames{"Low", "Medium", "High"};
    struct Resolution {
        int width, height;
    };
    std::vector<Resolution> resolutions{{1280, 720}, {1600, 900}, {1920, 1080}};
    Resolution currentResolution{1280, 720};
    bool fullScreen = false;
    // The main camera's width over height: the screen's, unless a fixed aspect is set.
    float fixedCameraAspect = 0;
    float cameraAspect() const {
        if (fixedCameraAspect > 0) return fixedCameraAspect;
        return float(currentResolution.width) / float(currentResolution.height);
    }
    void SetResolution(int width, int height, bool fullScreen);
    void SetQualityLevel(int level);

    // The local date and time; tests set a fixed clock.
    std::chrono::system_clock::time_point Now() const;
    void SetClock(std::function<std::chrono::system_clock::time_point()> clock) {
        clock_ = std::move(clock);
    }
    // The local calendar fields of Now().
    std::tm LocalNow() const;
    // "12/23/2026 3:04:05 PM" style, the platform's default text form of a local date and time.
    std::string NowText() const;
    static std::string FormatDateTime(const std::tm& local);

private:
    // Hands the address to the platform's browser (UrlOpener.cpp, UrlOpenerWeb.cpp).
    bool Launch(const std::string& address);
    void ReapOpeners(bool wait);

    Engine* engine_ = nullptr;  // the engine it is installed on, whose quit it asks for
    BuildSettings settings_;
    bool recordOnly_ = false;
    bool quit_ = false;
    std::vector<std::string> opened_;
    std::function<std::chrono::system_clock::time_point()> clock_;
    std::string opener_ = "xdg-open";
    std::vector<int> openers_;  // process ids of started openers not yet reaped
};

}  // namespace sh
