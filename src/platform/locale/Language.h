// The language the game speaks, 中文 or English, one per engine: the player's stored choice, else
// the first of the system's preferred locales we speak. Texts are written in the game's source
// language and translated on the way to the screen through a compiled catalogue per language
// (<folder>/<code>.mo), so a switch changes every live text at once.
#pragma once

#include "platform/locale/MoFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class Engine;
class PrefsStore;

enum class LanguageCode { Chinese, English };

class Language {
public:
    // Where the choice is kept; the store's other keys belong to the game's progress.
    static constexpr const char* kStoreKey = "sh.language";
    // Spoken when the system prefers neither of ours.
    static constexpr LanguageCode kFallback = LanguageCode::English;

    // The engine's own, installed on first use (English from no catalogue until Start).
    static Language& Of(Engine& engine);

    // "zh" or "en": the store's value and the catalogue's file name.
    static const char* Code(LanguageCode language);
    static std::optional<LanguageCode> FromCode(std::string_view code);
    // What the switch shows: "中文" or "English", each in its own language.
    static const char* DisplayName(LanguageCode language);
    // The first locale ("zh_CN.UTF-8", "en-GB", "zh") whose language we speak, else kFallback.
    static LanguageCode FromLocales(const std::vector<std::string>& locales);
    // The headless preference order: LANGUAGE's list, then LC_ALL, LC_MESSAGES and LANG ("C"
    // and "POSIX" name no language and are skipped).
    static std::vector<std::string> EnvironmentLocales();

    // Reads the catalogues from `catalogueFolder` and the choice from `store` (may be null); a
    // stored value we do not know is logged and replaced by the one the locales give.
    void Start(std::string catalogueFolder, PrefsStore* store,
               const std::vector<std::string>& preferredLocales);

    LanguageCode current() const { return current_; }
    // Switches at once and keeps the choice in the store given to Start. A catalogue that is
    // missing or broken is logged (naming the file) and its texts show in the source language.
    void Set(LanguageCode language);
    // Writes the choice into the store again when a wipe of the progress took it away, so a
    // finished game keeps speaking the player's language.
    void KeepChoice();
    // Moves on every switch, for whoever caches texts.
    uint64_t version() const { return version_; }

    // The text as the current language shows it: its translation, else the text itself.
    const std::string& Translate(const std::string& source) const;
    // For texts the game composes from words and numbers ("任务 # 3", "剩余 12  敌人 2"): the
    // whole text's translation when there is one, else each stretch between the numbers and
    // the wide gaps (two spaces or more) translated on its own, without the spaces round it.
    std::string TranslateComposed(const std::string& source) const;

private:
    void LoadCatalogue();

    std::string folder_;
    PrefsStore* store_ = nullptr;
    LanguageCode current_ = kFallback;
    locale::Messages messages_;
    uint64_t version_ = 0;
};

// Marks a text the player sees that the game writes from code, whole or as a piece of a composed
// one, so the catalogue's extraction finds it; the screen translates it (TranslateComposed). A
// piece is written as the stretch TranslateComposed looks up: no digits, no wide gap.
#define SH_TEXT(literal) literal

}  // namespace sh
