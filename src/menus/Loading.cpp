#include "menus/Loading.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <memory>

SH_REFLECT(Loading, "Loading") {
    r.Field("loadingBar", &Loading::loadingBar);
    r.Field("LoadingCounter", &Loading::LoadingCounter);
    r.Method("OnClickLoad", &Loading::OnClickLoad);
}

namespace {
constexpr float kButtonLoadDelay = 0.8f;
constexpr size_t kPercentChars = 4;
}  // namespace

std::string LoadingCounterText(float progress, char decimalSeparator) {
    // The percent is written as a 32-bit float's default text (up to 7 significant digits, no
    // trailing zeros) and cut to four characters, so "76.47059" shows as "76.4".
    const float pct = progress * 100.0f;
    // Written with '.' whatever the C locale (a started JVM sets it), then given the separator.
    std::string text = sh::GeneralText(pct, 7);
    if (text.size() > kPercentChars) text.resize(kPercentChars);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text + " %";
}

namespace {

// The host's word on the device culture, kept per engine.
struct HostCulture {
    std::string name;
};

// Languages whose decimal separator is a comma, and the regions of those languages that write
// a point all the same.
constexpr std::string_view kCommaLanguages[] = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "mn", "nb",
    "nl", "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
constexpr std::string_view kPointRegions[] = {"de_CH", "de_LI", "es_MX", "es_US", "es_PR",
                                              "es_GT", "es_HN", "es_NI", "es_PA", "es_SV",
                                              "es_DO", "it_CH", "fr_CH"};

}  // namespace

std::string DisplayCulture(const sh::Engine& engine) {
    if (const HostCulture* host = engine.Get<HostCulture>(); host && !host->name.empty())
        return host->name;
    return CultureFromEnvironment(
        [](const char* name) -> const char* { return std::getenv(name); });
}

void SetDisplayCulture(sh::Engine& engine, std::string culture) {
    engine.Install(std::make_shared<HostCulture>(HostCulture{std::move(culture)}));
}

std::string CultureFromEnvironment(const char* (*getenv)(const char*)) {
    // The POSIX order of precedence for the numeric category.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

char DecimalSeparatorOf(std::string_view culture) {
    // "de_DE.UTF-8@euro" and "de-DE" both come down to language "de", region "DE".
    const std::string_view base = culture.substr(0, culture.find_first_of(".@"));
    const size_t cut = base.find_first_of("_-");
    std::string language(base.substr(0, cut));
    for (char& c : language) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string region(cut == std::string_view::npos ? std::string_view() : base.substr(cut + 1));
    for (char& c : region) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string tag = language + "_" + region;
    if (std::find(std::begin(kPointRegions), std::end(kPointRegions), tag) !=
        std::end(kPointRegions))
        return '.';
    return std::find(std::begin(kCommaLanguages), std::end(kCommaLanguages), language) !=
                   std::end(kCommaLanguages)
               ? ','
               : '.';
}

void Loading::LoadLevel(std::string level, float delay) {
    gameObject()->SetActive(true);
    StartCoroutine(loadLevel(std::move(level), delay));
}

void Loading::LoadLevel(int level, float delay) {
    gameObject()->SetActive(true);
    StartCoroutine(loadLevel(level, delay));
}

void Loading::OnClickLoad(std::string scene) {
    LoadLevel(std::move(scene), kButtonLoadDelay);
}

std::string Loading::CounterText(float progress) const {
    return LoadingCounterText(progress, DecimalSeparatorOf(DisplayCulture(engine())));
}

void Loading::Awake() {
    sh::Image* bar = loadingBar.Get();
    if (!bar || bar->type == sh::ImageType::Filled) return;
    // Any other kind of image is drawn whole, a full bar beside a counter reading "0 %".
    sh::log::EngineError(Path() + ": the loading bar " + bar->Path() +
                         " is not a filled image; it is made one so that it shows the load");
    bar->type = sh::ImageType::Filled;
}

void Loading::OnEnable() {
    if (sh::Image* bar = loadingBar.Get()) bar->SetFillAmount(0);
    if (sh::Text* counter = LoadingCounter.Get()) counter->text = CounterText(0);
}

void Loading::Update() {
    if (!a) return;
    const float progress = a->progress();
    if (sh::Image* bar = loadingBar.Get()) bar->SetFillAmount(progress);
    if (sh::Text* counter = LoadingCounter.Get()) counter->text = CounterText(progress);
    if (a->isDone()) engine().Destroy(gameObject());
}

sh::Routine Loading::loadLevel(std::string level, float delay) {
    co_await sh::WaitForSeconds(delay);
    a = engine().scenes().LoadSceneAsync(level);
}

sh::Routine Loading::loadLevel(int level, float delay) {
    co_await sh::WaitForSeconds(delay);
    a = engine().scenes().LoadSceneAsync(level);
}
