/*
 * Drives the in-game menu by hiding one panel and showing another, and keeps its choices in the
 * prefs store. Start and SaveOptions both go through ReadOptions and ApplyOptions, so what takes
 * effect is the checked stored value rather than the slider's position. The two loading entries
 * leave their request in the store before they start the loader's coroutine, and LoadSave::Start
 * reads it when the level begins. Update refreshes the clock and withdraws an unanswered quit
 * question.
 */
#include "props/Menu.h"

#include "gameplay/GameplaySupport.h"
#include "menus/StoredOptions.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/locale/Language.h"
#include "platform/store/PrefsStore.h"
#include "progress/LevelsController.h"
#include "props/LoadSave.h"
#include "props/SavedTriggers.h"

#include <algorithm>
#include <cmath>

SH_REFLECT(Menu, "Menu") {
    r.Field("Obvod", &Menu::Obvod);
    r.Field("Obvod2", &Menu::Obvod2);
    r.Field("_LoadScene", &Menu::_LoadScene);
    r.Field("MenuParentObject", &Menu::MenuParentObject);
    r.Field("FoneLoad", &Menu::FoneLoad);
    r.Field("LoadParentObject", &Menu::LoadParentObject);
    r.Field("OptionsParentObject", &Menu::OptionsParentObject);
    r.Field("CreditsParentObject", &Menu::CreditsParentObject);
    r.Field("SaveLoadParentObject", &Menu::SaveLoadParentObject);
    r.Field("SliderSound", &Menu::SliderSound);
    r.Field("SliderGraph", &Menu::SliderGraph);
    r.Field("SliderResolut", &Menu::SliderResolut);
    r.Field("TextTime", &Menu::TextTime);
    r.Field("_AudioSource", &Menu::_AudioSource);
    r.Field("UnderLineClip", &Menu::UnderLineClip);
    r.Field("ClickClip", &Menu::ClickClip);
    r.Field("ButtonsSaved", &Menu::ButtonsSaved);
    r.Method("OnOptions", &Menu::OnOptions);
    r.Method("OnCredits", &Menu::OnCredits);
    r.Method("OnSaveLoad", &Menu::OnSaveLoad);
    r.Method("ExitSaveLoad", &Menu::ExitSaveLoad);
    r.Method("OnExitCredits", &Menu::OnExitCredits);
    r.Method("SaveOptions", &Menu::SaveOptions);
    r.Method("OnExit", &Menu::OnExit);
    r.Method("OnObvodka", &Menu::OnObvodka);
    r.Method("OnObvodka2", &Menu::OnObvodka2);
    r.Method("OnLoadLevel", &Menu::OnLoadLevel);
    r.Method("OnLoadGame", &Menu::OnLoadGame);
}

// A slider at 0 gives level 1 and one at 2 gives level 3. Halves show the rounding: 0.5 becomes
// 1.5 and goes up to 2, while 1.5 becomes 2.5 and goes down to 2.
int QualityLevelFor(float sliderGraph) {
    // Far past any level there is, and no longer at risk of overflowing the conversion to int
    // (the caller refuses what is out of range); not a number counts as the first choice.
    if (std::isnan(sliderGraph)) sliderGraph = 0;
    const float bounded = std::clamp(sliderGraph, -1e6f, 1e6f);
    // nearbyint follows the default rounding mode, which sends halves to the even neighbour.
    return int(std::nearbyint(bounded + 1));
}

// The comparison is exact, so a value between two choices, such as 1.5, gives no size and
// ApplyOptions then leaves the resolution as it is.
std::optional<ScreenSize> ResolutionFor(float v) {
    if (v == 0) return ScreenSize{800, 600};
    if (v == 1) return ScreenSize{1280, 720};
    if (v == 2) return ScreenSize{1600, 900};
    if (v == 3) return ScreenSize{1920, 1080};
    return std::nullopt;
}

std::string ClockText(int hour, int minute) {
    return std::to_string(hour) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
}

// The shortest list decides: with five labels in the menu and four in the saver, slot 4 is refused
// although the menu has a label for it. A kind of list whose owner is not found sets no limit.
bool Menu::ValidSlot(sh::Engine& engine, int num, const std::string& who) {
    // A slot indexes the menu's labels, the saver's labels and the trigger flags alike; a
    // button bound to a slot that one of them lacks would reach past its end.
    size_t slots = SIZE_MAX;
    bool any = false;
    if (const Menu* m = engine.FindObjectOfType<Menu>(true)) {
        slots = std::min(slots, m->ButtonsSaved.size());
        any = true;
    }
    if (const LoadSave* s = engine.FindObjectOfType<LoadSave>(true)) {
        slots = std::min(slots, s->ButtonsSaved.size());
        any = true;
    }
    if (const SavedTriggers* t = engine.FindObjectOfType<SavedTriggers>(true)) {
        slots = std::min(slots, t->_NumsSaveds.size());
        any = true;
    }
    // With no list found `slots` is still SIZE_MAX and would let every number through, so `any`
    // has to be tested as well.
    if (num >= 0 && any && size_t(num) < slots) return true;
    sh::log::EngineError(who + ": slot " + std::to_string(num) + " is not one of the slots (0.." +
                         (any ? std::to_string(int64_t(slots) - 1) : std::string("-1")) +
                         "); nothing done");
    return false;
}

// A missing source or clip only means silence, so callers need not check either. One-shot playback
// leaves the source's own clip alone and lets quick clicks overlap.
void Menu::Play(const sh::AssetRef<sh::AudioClip>& clip) {
    sh::AudioSource* source = _AudioSource.Get();
    if (!source || !clip) return;
    if (source->isActiveAndEnabled()) source->PlayOneShot(clip);
}

void Menu::Click() {
    Play(ClickClip);
}

void Menu::Show(const sh::Ref<sh::GameObject>& panel, bool shown, std::string_view field) {
    gameplay::SetShown(panel, shown, *this, field);
}

// Without a target, or with one that has no RectTransform, the frame goes to (0, 0);
// ResetHighlight relies on this. The anchored position is copied unconverted, so frame and item
// must share the same anchors and parent origin to coincide.
void Menu::MoveFrame(const sh::Ref<sh::Image>& frame, sh::GameObject* to) {
    sh::Image* image = frame.Get();
    if (!image) return;
    auto* rect = image->GetComponent<sh::RectTransform>();
    if (!rect) return;
    sh::Vec2 target(0, 0);
    if (to)
        if (auto* toRect = to->GetComponent<sh::RectTransform>()) target = toRect->anchoredPosition;
    rect->anchoredPosition = target;
}

void Menu::ResetHighlight() {
    MoveFrame(Obvod, nullptr);
}

void Menu::Start() {
    sh::PrefsStore* store = gameplay::Store(engine(), Path());
    if (!store) return;
    for (size_t i = 0; i < ButtonsSaved.size(); ++i) {
        const std::string n = std::to_string(i);
        // A slot never saved keeps the label text it has in the scene.
        if (store->GetInt("Saved" + n) == 0) continue;
        if (sh::Text* label = ButtonsSaved[i].Get())
            label->text = SH_TEXT("Saved:") " " + std::string(store->GetString("TimeSave" + n));
    }
    // Read once, so a damaged value is reported once.
    const Options options = ReadOptions(*store);
    // The sliders only display the options here; ApplyOptions takes its values from `options`, so
    // a missing slider does not keep a setting from being applied.
    if (sh::Slider* s = SliderSound.Get()) s->SetValue(options.volume);
    if (sh::Slider* s = SliderGraph.Get()) s->SetValue(options.graph);
    if (sh::Slider* s = SliderResolut.Get()) s->SetValue(options.resolut);
    ApplyOptions(*store, options);
}

// The value falls back to 0 when nothing is stored. The slider's limits are read at the time of
// the call, so a changed range also changes which stored values are accepted.
float Menu::Stored(const sh::PrefsStore& store, const std::string& key,
                   const sh::Ref<sh::Slider>& slider) const {
    // The slider's own range when there is one; without, only what no choice could mean.
    float lo = -1e6f, hi = 1e6f;
    if (const sh::Slider* s = slider.Get()) lo = s->minValue, hi = s->maxValue;
    return StoredSliderValue(store, key, 0, lo, hi, Path());
}

Menu::Options Menu::ReadOptions(const sh::PrefsStore& store) const {
    // Full volume when the options were never saved.
    return Options{StoredVolume(store, Path()), Stored(store, "SliderGraph", SliderGraph),
                   Stored(store, "SliderResolut", SliderResolut)};
}

// Music volume and the sound switch are read from the store here because Options carries only the
// values this menu has sliders for.
void Menu::ApplyOptions(const sh::PrefsStore& store, const Options& options) {
    sh::Audio::SetMasterVolume(engine(), options.volume);
    sh::Audio::SetMusicVolume(engine(), StoredMusicVolume(store, Path()));
    // Silent whatever the volume while the sound switch is off.
    sh::Audio::SetMuted(engine(), !StoredSoundOn(&store));
    sh::App& app = sh::App::Of(engine());
    app.SetQualityLevel(QualityLevelFor(options.graph));
    if (auto size = ResolutionFor(options.resolut))
        app.SetResolution(size->width, size->height, true);
}

void Menu::Update() {
    // An unanswered "quit?" lapses, and goes with the panel that asked it.
    if (exitAskedAt_ >= 0) {
        // Real time is used so that the question also lapses while game time stands still. Opening
        // another panel hides the main one, which withdraws the question on the next Update
        // without those handlers having to know of it.
        const sh::GameObject* main = MenuParentObject.Get();
        if (sh::Time::realtimeSinceStartup(engine()) - exitAskedAt_ > kExitConfirmSeconds ||
            !main || !main->activeInHierarchy())
            ForgetExitQuestion();
    }
    sh::Text* clock = TextTime.Get();
    if (!clock) return;
    const std::tm now = sh::App::Of(engine()).LocalNow();
    clock->text = ClockText(now.tm_hour, now.tm_min);
}

// Like the other panel handlers, this hides the panel it leaves and shows the one it opens;
// nothing else keeps two panels from being visible together.
void Menu::OnOptions() {
    Click();
    Show(MenuParentObject, false, "MenuParentObject");
    Show(OptionsParentObject, true, "OptionsParentObject");
}

void Menu::OnCredits() {
    Click();
    Show(MenuParentObject, false, "MenuParentObject");
    Show(CreditsParentObject, true, "CreditsParentObject");
}

void Menu::OnSaveLoad() {
    Click();
    Show(MenuParentObject, false, "MenuParentObject");
    Show(SaveLoadParentObject, true, "SaveLoadParentObject");
}

void Menu::ExitSaveLoad() {
    Click();
    Show(SaveLoadParentObject, false, "SaveLoadParentObject");
    Show(MenuParentObject, true, "MenuParentObject");
}

void Menu::OnExitCredits() {
    ResetHighlight();
    Click();
    Show(CreditsParentObject, false, "CreditsParentObject");
    Show(MenuParentObject, true, "MenuParentObject");
}

// The panel closes even when there is no store, so the player is not stuck in it; the choices are
// then neither kept nor applied.
void Menu::SaveOptions() {
    ResetHighlight();
    if (sh::PrefsStore* store = gameplay::Store(engine(), Path())) {
        // A slider that is not set leaves its stored value as it was, and that older value is
        // applied again below.
        if (sh::Slider* s = SliderSound.Get()) store->SetFloat("SliderSound", s->value);
        if (sh::Slider* s = SliderGraph.Get()) store->SetFloat("SliderGraph", s->value);
        if (sh::Slider* s = SliderResolut.Get()) store->SetFloat("SliderResolut", s->value);
        // Reading back what was just written sends the new choices through the same checks as at
        // start, so this session and the next use the same values.
        ApplyOptions(*store, ReadOptions(*store));
        store->SaveNow();
    }
    Click();
    Show(OptionsParentObject, false, "OptionsParentObject");
    Show(MenuParentObject, true, "MenuParentObject");
}

void Menu::OnExit() {
    // A press at 10.0 s sets exitAskedAt_ to 10. A press at 13 s finds it set and quits; without
    // one, the first Update after 14 s resets it to -1, and the next press asks again.
    Click();
    // Quitting loses the game in progress: the first press asks, a second one soon after quits.
    if (exitAskedAt_ < 0) {
        exitAskedAt_ = sh::Time::realtimeSinceStartup(engine());
        if (sh::Text* label = ExitLabel()) {
            // The old text must be saved before it is overwritten, since ForgetExitQuestion puts
            // it back from here.
            exitLabelWas_ = label->text;
            label->text = kExitQuestion;
        }
        sh::log::Info("quit asked; a second press quits");
        return;
    }
    // The state is cleared and the label restored before quitting, so the button reads as usual if
    // the menu is still there afterwards.
    ForgetExitQuestion();
    sh::App::Of(engine()).Quit();
}

// The label is found by its path below the main panel, so renaming "Quit" or "Label" in the scene
// makes this return null. The question is then only logged, and quitting still takes two presses.
sh::Text* Menu::ExitLabel() const {
    const sh::GameObject* main = MenuParentObject.Get();
    sh::GameObject* label = main ? engine().FindObject(main->Path() + "/Quit/Label") : nullptr;
    return label ? label->GetComponent<sh::Text>() : nullptr;
}

// Does nothing when no question is open, so it can be called freely. The old text returns only if
// the label still shows the question; a text set by other code in the meantime is kept.
void Menu::ForgetExitQuestion() {
    if (exitAskedAt_ < 0) return;
    exitAskedAt_ = -1;
    if (sh::Text* label = ExitLabel(); label && label->text == kExitQuestion)
        label->text = exitLabelWas_;
}

void Menu::OnObvodka(sh::GameObject* _text) {
    MoveFrame(Obvod, _text);
    Play(UnderLineClip);
}

void Menu::OnObvodka2(sh::GameObject* _text) {
    MoveFrame(Obvod2, _text);
    Play(UnderLineClip);
}

void Menu::StartLoading() {
    Show(LoadParentObject, true, "LoadParentObject");
    Show(FoneLoad, true, "FoneLoad");
}

// Closes each panel because the entry can be reached from more than one of them, then hands over
// to the loader.
void Menu::OnLoadLevel() {
    Click();
    Show(MenuParentObject, false, "MenuParentObject");
    Show(SaveLoadParentObject, false, "SaveLoadParentObject");
    Show(CreditsParentObject, false, "CreditsParentObject");
    Show(OptionsParentObject, false, "OptionsParentObject");
    StartLoading();
    LoadScene* loader = _LoadScene.Get();
    if (loader) loader->isLoading = true;
    // "Load" may still be 1 from an earlier slot restore; left so, LoadSave::Start would move its
    // object to that slot's position. It is cleared before the coroutine starts so that the new
    // level cannot read the old value.
    if (sh::PrefsStore* store = gameplay::Store(engine(), Path())) store->SetInt("Load", 0);
    if (loader) {
        // The scene serves the story and the levels alike; a restart from inside a level is
        // that level again.
        if (LevelsController* level = LevelsController::instence.Get(); level && level->playing())
            LevelsController::levelRequested = true;
        loader->StartCoroutine("_Start");
    } else {
        sh::log::EngineError(Path() + ": '_LoadScene' is not set; the level is not loaded");
    }
}

// Both refusals come before any panel changes: a bad number or a slot never saved leaves the menu
// exactly as it was, without even a click.
void Menu::OnLoadGame(int num) {
    if (!ValidSlot(engine(), num, Path())) return;
    sh::PrefsStore* store = gameplay::Store(engine(), Path());
    if (!store || store->GetInt("Saved" + std::to_string(num)) == 0) return;
    Show(MenuParentObject, false, "MenuParentObject");
    Show(SaveLoadParentObject, false, "SaveLoadParentObject");
    Show(CreditsParentObject, false, "CreditsParentObject");
    Show(OptionsParentObject, false, "OptionsParentObject");
    // LoadSave::Start needs both keys, the first to choose restoring over a plain start and the
    // second to know the slot, so they are written before loading begins.
    store->SetInt("Load", 1);
    store->SetInt("NmSav", num);
    Click();
    StartLoading();
    LoadScene* loader = _LoadScene.Get();
    if (!loader) {
        sh::log::EngineError(Path() + ": '_LoadScene' is not set; the slot is not loaded");
        return;
    }
    loader->isLoading = true;
    loader->StartCoroutine("_Start");
}
