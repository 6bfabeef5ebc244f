/*
 * Decides whether the stored published version is newer than the running one and shows the update
 * panel if so. Awake first replaces any earlier updater, then asks isUpdateRequire, which compares
 * the two versions part by part as digit text. The buttons either open the store page or close the
 * prompt.
 */
#include "menus/UpDateGame.h"

#include "menus/MainUIController.h"
#include "platform/app/App.h"
#include "platform/store/PrefsStore.h"

#include <vector>

SH_REFLECT(UpDateGame, "UpDateGame") {
    r.Field("upgradePopUp", &UpDateGame::upgradePopUp);
    r.Field("restrictUpdate", &UpDateGame::restrictUpdate);
    r.Method("btnUpdate", &UpDateGame::btnUpdate);
    r.Method("btnCancel", &UpDateGame::btnCancel);
}

namespace {

// The parts of "1.10.2" as digit runs without leading zeros, or nothing when it is not a
// version. Kept as text so that no part is too long to compare.
std::optional<std::vector<std::string>> VersionParts(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    // Blank text has no first character to start from; past this check both positions are valid.
    if (begin == std::string::npos) return std::nullopt;
    std::vector<std::string> parts(1);
    for (size_t i = begin; i <= end; ++i) {
        const char c = text[i];
        if (c == '.') {
            // An empty part at a dot means a leading or doubled dot, as in ".1" or "1..2"; the
            // same check after the loop catches a trailing one.
            if (parts.back().empty()) return std::nullopt;
            parts.emplace_back();
        } else if (c >= '0' && c <= '9') {
            parts.back() += c;
        } else {
            return std::nullopt;
        }
    }
    if (parts.back().empty()) return std::nullopt;
    for (auto& p : parts) {
        // Leading zeros go so that length can stand for size when parts are compared: "007"
        // becomes "7", and "000" becomes "0" rather than empty.
        const size_t nonZero = p.find_first_not_of('0');
        p = nonZero == std::string::npos ? "0" : p.substr(nonZero);
    }
    return parts;
}

int CompareDigits(const std::string& a, const std::string& b) {
    // Without leading zeros the longer run is the larger number, so "10" beats "9"; at equal
    // length, text order is number order.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<int> CompareVersions(const std::string& a, const std::string& b, std::string* why) {
    const auto pa = VersionParts(a);
    const auto pb = VersionParts(b);
    if (!pa || !pb) {
        // When both are malformed, the first one is named.
        if (why) *why = "\"" + (pa ? b : a) + "\" is not a version (numbers separated by dots)";
        return std::nullopt;
    }
    const size_t n = std::max(pa->size(), pb->size());
    for (size_t i = 0; i < n; ++i) {
        // A part that one version lacks counts as zero, so "1.2" equals "1.2.0" and is older than
        // "1.2.1".
        const std::string& x = i < pa->size() ? (*pa)[i] : "0";
        const std::string& y = i < pb->size() ? (*pb)[i] : "0";
        if (const int c = CompareDigits(x, y); c != 0) return c;
    }
    return 0;
}

sh::Ref<UpDateGame> UpDateGame::instance;

bool UpDateGame::isUpdateRequire() const {
    const std::string running = sh::App::Of(engine()).version();
    const sh::PrefsStore* store = sh::PrefsStore::Of(engine());
    // The running version is the fallback, so with no store or nothing stored the two match and no
    // update is due.
    const std::string published =
        store != nullptr ? std::string(store->GetString("Version", running)) : running;
    // Equal text ends here without parsing, so a running version that is not numeric causes no
    // warning when the same text is published.
    if (published.empty() || published == running) return false;
    std::string why;
    const auto order = CompareVersions(published, running, &why);
    if (!order) {
        sh::log::EngineWarning("UpDateGame: no update check (published \"" + published +
                               "\", running \"" + running + "\"): " + why);
        return false;
    }
    return *order > 0;
}

void UpDateGame::Awake() {
    sh::Engine& engine = this->engine();
    // Every menu load brings an updater that outlives the menu; the newest checks again and the
    // one before goes, panel and all, so a due update never stacks panels to cancel.
    if (UpDateGame* previous = instance.Get(); previous && previous != this)
        engine.Destroy(previous->gameObject());
    // Set before the check below, so that the next updater's Awake finds this one and removes it.
    instance = this;
    engine.DontDestroyOnLoad(gameObject());
    if (isUpdateRequire()) {
        if (sh::GameObject* panel = upgradePopUp.Get())
            panel->SetActive(true);
        else
            sh::log::EngineError(Path() + ": an update is due but upgradePopUp is not set");
    }
}

void UpDateGame::btnUpdate() {
    sh::App::Of(engine()).OpenURL(MainUIController::StorePageAddress(engine()));
}

void UpDateGame::btnCancel() {
    if (restrictUpdate) return;
    if (sh::GameObject* panel = upgradePopUp.Get()) panel->SetActive(false);
    // The updater goes with its panel, so the prompt stays away until another updater wakes.
    engine().Destroy(gameObject());
}
