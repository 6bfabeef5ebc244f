/*
 * Settles which language the game speaks and turns source texts into it. Start picks the language
 * from the stored code or the given locales, and Set switches it later; both reload the one
 * message map through LoadCatalogue and then move version_. Translate looks a whole text up in
 * that map, and TranslateComposed falls back to it piece by piece.
 */
#include "platform/locale/Language.h"

#include "platform/core/Core.h"
#include "platform/core/JsonFile.h"
#include "platform/store/PrefsStore.h"

#include <cstdlib>

namespace sh {

namespace {

struct Known {
    LanguageCode language;
    const char* code;
    const char* display;
};
constexpr Known kKnown[] = {
    {LanguageCode::Chinese, "zh", "中文"},
    {LanguageCode::English, "en", "English"},
};

const Known& Find(LanguageCode language) {
    for (const Known& k : kKnown)
        if (k.language == language) return k;
    // Index 1 is English, so reordering kKnown changes what a value absent from the table gets.
    return kKnown[1];
}

// "zh_CN.UTF-8", "zh-Hans", "EN" -> the language part, lower case.
std::string LanguagePart(std::string_view locale) {
    std::string part;
    for (char c : locale) {
        // "zh_CN.UTF-8" stops at the underscore and leaves "zh"; a code such as "eng" stays whole
        // and matches nothing in FromCode.
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        part += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return part;
}

}  // namespace

Language& Language::Of(Engine& engine) {
    if (Language* l = engine.Get<Language>()) return *l;
    return *engine.Install(std::make_shared<Language>());
}

const char* Language::Code(LanguageCode language) {
    return Find(language).code;
}

const char* Language::DisplayName(LanguageCode language) {
    return Find(language).display;
}

// The match is exact, so "EN" or "en-GB" finds nothing; FromLocales cuts and lowers its input
// first, while Start passes the stored value as it stands.
std::optional<LanguageCode> Language::FromCode(std::string_view code) {
    for (const Known& k : kKnown)
        if (code == k.code) return k.language;
    return std::nullopt;
}

LanguageCode Language::FromLocales(const std::vector<std::string>& locales) {
    for (const std::string& locale : locales)
        if (auto known = FromCode(LanguagePart(locale))) return *known;
    return kFallback;
}

std::vector<std::string> Language::EnvironmentLocales() {
    std::vector<std::string> out;
    auto add = [&](std::string_view value) {
        // rfind with position 0 tests the prefix only, so "C.UTF-8" is skipped as well.
        if (!value.empty() && value != "C" && value != "POSIX" && value.rfind("C.", 0) != 0)
            out.emplace_back(value);
    };
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            // "zh:en" adds "zh" and goes on with "en"; without a colon, substr takes all that is
            // left and rest becomes empty, which ends the loop.
            const size_t colon = rest.find(':');
            add(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name)) add(value);
    return out;
}

void Language::Start(std::string catalogueFolder, PrefsStore* store,
                     const std::vector<std::string>& preferredLocales) {
    folder_ = std::move(catalogueFolder);
    store_ = store;
    // Worked out before the store is read, so there is an answer when the store is null, has no
    // key or holds an unknown code.
    LanguageCode chosen = FromLocales(preferredLocales);
    if (store_ && store_->HasKey(kStoreKey)) {
        const std::string stored(store_->GetString(kStoreKey));
        if (auto known = FromCode(stored)) {
            chosen = *known;
        } else {
            log::EngineWarning("language: the store's " + std::string(kStoreKey) + " is '" +
                               stored + "', which is not one we speak; using " + Code(chosen) +
                               " from the system's locales");
            // KeepChoice writes only when the key is absent, so an unknown value left here would
            // keep it from storing the language.
            store_->DeleteKey(kStoreKey);
        }
    }
    current_ = chosen;
    LoadCatalogue();
    ++version_;
}

void Language::Set(LanguageCode language) {
    // Stored before the early return, so picking the language already showing still records it as
    // the player's choice.
    if (store_) store_->SetString(kStoreKey, Code(language));
    // Version 0 means nothing was loaded yet: current_ is then just the default, and setting that
    // same language must still go through.
    if (language == current_ && version_ > 0) return;
    current_ = language;
    LoadCatalogue();
    ++version_;
}

void Language::KeepChoice() {
    if (store_ && !store_->HasKey(kStoreKey)) store_->SetString(kStoreKey, Code(current_));
}

void Language::LoadCatalogue() {
    // Emptied first, so with no folder or a refused catalogue texts show as written, not in the
    // previous language.
    messages_.clear();
    if (folder_.empty()) return;
    const std::string file = folder_ + "/" + Code(current_) + ".mo";
    std::string bytes, error;
    if (!ReadTextFile(file, bytes, error, locale::kMaxMoBytes) ||
        !locale::ParseMo(bytes, messages_, error))
        log::EngineError("language: catalogue " + file + " refused (" + error +
                         "); texts show as written");
}

// The result refers either to the argument or to an entry of messages_, so it must not outlive the
// argument or the next LoadCatalogue.
const std::string& Language::Translate(const std::string& source) const {
    if (messages_.empty() || source.empty()) return source;
    auto it = messages_.find(source);
    return it == messages_.end() ? source : it->second;
}

std::string Language::TranslateComposed(const std::string& source) const {
    const std::string& whole = Translate(source);
    // A miss hands back the argument itself, so comparing addresses tells it from a translation
    // that happens to equal its source.
    if (&whole != &source || messages_.empty()) return whole;
    // Numbers and wide gaps part the words; each stretch between them is looked up without the
    // spaces round it.
    auto isDigit = [&](size_t i) { return source[i] >= '0' && source[i] <= '9'; };
    auto isSpace = [&](size_t i) { return source[i] == ' ' || source[i] == '\n'; };
    auto isGap = [&](size_t i) {
        return isSpace(i) &&
               ((i + 1 < source.size() && isSpace(i + 1)) || (i > 0 && isSpace(i - 1)));
    };
    std::string out;
    // "剩余 12  敌人 2" splits into "剩余 ", "12", two spaces, "敌人 " and "2"; only the two word
    // stretches are looked up, trimmed, and their spaces are put back. Going byte by byte is sound
    // because no byte of a multi-byte UTF-8 character equals an ASCII digit or space.
    for (size_t i = 0; i < source.size();) {
        size_t end = i;
        if (isDigit(i) || isGap(i)) {
            const bool digits = isDigit(i);
            while (end < source.size() && (digits ? isDigit(end) : isGap(end))) ++end;
            out.append(source, i, end - i);
        } else {
            while (end < source.size() && !isDigit(end) && !isGap(end)) ++end;
            // For the lone space in "3 4", a runs up to b: the space is copied by the first append
            // and the lookup gets an empty text, which comes back unchanged.
            size_t a = i, b = end;
            while (a < b && isSpace(a)) ++a;
            while (b > a && isSpace(b - 1)) --b;
            out.append(source, i, a - i);
            out += Translate(source.substr(a, b - a));
            out.append(source, b, end - b);
        }
        i = end;
    }
    return out;
}

}  // namespace sh
