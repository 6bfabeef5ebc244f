/*
 * Builds a scrolled list of sliders in code from the settings table and keeps it in step with the
 * store. Build runs once and makes the rows; Refresh copies the stored values into bars and
 * labels; a moved bar calls OnChanged, which hands the value to ChangeSetting and rewrites that
 * row's label. The refreshing_ flag keeps Refresh from being taken for the player's own change.
 * Values reach the store while the screen is up, and Close saves them.
 */
#include "menus/SettingsScreen.h"

#include "platform/locale/Language.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/ScrollView.h"

#include <cmath>
#include <cstdio>

SH_REFLECT(SettingsScreen, "SettingsScreen") {
    r.Field("returnTo", &SettingsScreen::returnTo);
    r.Method("Open", &SettingsScreen::Open);
    r.Method("Close", &SettingsScreen::Close);
    r.Method("OnClickLanguage", &SettingsScreen::OnClickLanguage);
}

namespace {

constexpr float kRowHeight = 64;
constexpr float kTop = 110;  // the title and the back button stand above the list
constexpr int kFontSize = 24;
const sh::Color kPanel{0.08f, 0.09f, 0.13f, 0.96f};
const sh::Color kTrack{0.25f, 0.28f, 0.36f, 1};
const sh::Color kFill{0.35f, 0.62f, 0.95f, 1};
const sh::Color kButton{0.25f, 0.3f, 0.45f, 1};

// Reuses a RectTransform the object already has and adds one otherwise. With anchors spread from 0
// to 1 the size is relative to the parent: a width of -70 means 70 units narrower than it. With
// both anchors on one point the size is absolute.
sh::RectTransform* Place(sh::GameObject* o, sh::Vec2 anchorMin, sh::Vec2 anchorMax,
                         sh::Vec2 position, sh::Vec2 size, sh::Vec2 pivot = {0.5f, 0.5f}) {
    auto* r = o->GetComponent<sh::RectTransform>();
    if (!r) r = o->AddComponent<sh::RectTransform>();
    r->anchorMin = anchorMin, r->anchorMax = anchorMax, r->pivot = pivot;
    r->anchoredPosition = position, r->sizeDelta = size;
    return r;
}

sh::GameObject* Child(sh::Engine& engine, sh::GameObject* parent, const std::string& name) {
    return engine.CreateObject(name, parent->transform());
}

sh::Text* AddText(sh::GameObject* o, const std::string& text, sh::TextAlignment alignment) {
    auto* t = o->AddComponent<sh::Text>();
    t->text = text;
    t->fontSize = kFontSize;
    t->alignment = alignment;
    // A press on a label goes through to the button or bar behind it.
    t->raycastTarget = false;
    return t;
}

// Fills and handles pass false for hit, so the bar behind them receives the press and the drag.
sh::Image* AddImage(sh::GameObject* o, sh::Color color, bool hit) {
    auto* i = o->AddComponent<sh::Image>();
    i->color = color;
    i->raycastTarget = hit;
    return i;
}

// The format must take exactly one double. Output longer than the buffer is cut, and snprintf
// still ends it with a null.
std::string Fixed(const char* format, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, double(v));
    return buf;
}

}  // namespace

void SettingsScreen::Awake() {
    Build();
}

// Activating the object may run Awake, and with it Build, before the next line; built_ makes the
// second call do nothing. Refresh comes last because it walks the rows Build makes.
void SettingsScreen::Open() {
    gameObject()->SetActive(true);
    Build();
    Refresh();
}

void SettingsScreen::Close() {
    if (sh::PrefsStore* store = sh::PrefsStore::Of(engine())) store->SaveIfDirty();
    gameObject()->SetActive(false);
    if (sh::GameObject* back = returnTo.Get()) back->SetActive(true);
}

sh::Slider* SettingsScreen::SliderOf(SettingId id) const {
    for (const Row& r : rows_)
        if (r.id == id) return r.slider.Get();
    return nullptr;
}

std::string SettingsScreen::ValueText(SettingId id, float value) {
    const SettingInfo& info = InfoOf(id);
    if (!info.choices.empty()) {
        // Kept signed so that a negative index is caught before the cast to size_t. Full screen is
        // choice 1 of WindowMode; an index off the list shows a question mark.
        const long i = std::lround(value);
        return i >= 0 && size_t(i) < info.choices.size() ? info.choices[size_t(i)] : "?";
    }
    switch (id) {
        case SettingId::MouseSensitivity:
        case SettingId::TouchSensitivity:
        case SettingId::PadSensitivity:
            return Fixed("%.2fx", value);
        case SettingId::FieldOfView:
            return Fixed("%.0f\u00b0", value);
        // Treats the value as a share of one: 0.7 shows as 70% and a text size of 1.4 as 140%. A
        // new setting in other units needs its own case above.
        default:
            return Fixed("%.0f%%", value * 100);
    }
}

void SettingsScreen::Build() {
    if (built_) return;
    // Set before the work starts, so a call that comes back here while objects are being made
    // cannot build a second set.
    built_ = true;
    sh::Engine& e = engine();
    sh::GameObject* root = gameObject();
    Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Takes the presses that miss a control, so nothing under the screen is hit through it.
    AddImage(root, kPanel, true);

    sh::GameObject* title = Child(e, root, "Title");
    Place(title, {0, 1}, {1, 1}, {0, -55}, {-440, 70});
    AddText(title, SH_TEXT("Settings"), sh::TextAlignment::MiddleCenter)->fontSize = 40;

    sh::GameObject* back = Child(e, root, "BackButton");
    Place(back, {0, 1}, {0, 1}, {110, -55}, {180, 70});
    AddImage(back, kButton, true);
    auto* backButton = back->AddComponent<sh::Button>();
    backButton->onClick.AddListener(sh::Callback(this, [this] { Close(); }));
    sh::GameObject* backLabel = Child(e, back, "Label");
    Place(backLabel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    AddText(backLabel, SH_TEXT("Back"), sh::TextAlignment::MiddleCenter);
    // focusOrder_ is filled as the controls are made, so moving a block within Build also changes
    // how a pad walks the screen.
    focusOrder_.push_back(sh::Ref<sh::Selectable>(backButton));

    sh::GameObject* viewport = Child(e, root, "List");
    // Held off until its content is made: a scroll view takes its measure when enabled.
    viewport->SetActive(false);
    // The height is the screen's less 130 and the centre sits 55 lower, which leaves 120 units
    // free above the list and 10 below. Across, 20 stay free on the left and 50 on the right,
    // where the scrollbar stands.
    Place(viewport, {0, 0}, {1, 1}, {-15, -kTop / 2}, {-70, -kTop - 20});
    // Fully transparent but open to presses, so a drag that starts between two rows still lands on
    // the list.
    AddImage(viewport, {0, 0, 0, 0}, true);
    viewport->AddComponent<sh::RectMask>();
    auto* scroll = viewport->AddComponent<sh::ScrollRect>();

    // A bar at the side shows there is more below (it hides when everything fits).
    sh::GameObject* track = Child(e, root, "Scrollbar");
    Place(track, {1, 0}, {1, 1}, {-25, -kTop / 2}, {14, -kTop - 20});
    AddImage(track, kTrack, true);
    scroll->verticalScrollbar = sh::Ref<sh::Scrollbar>(track->AddComponent<sh::Scrollbar>());
    sh::GameObject* thumb = Child(e, track, "Handle");
    scroll->handle = sh::Ref<sh::RectTransform>(Place(thumb, {0, 0}, {1, 1}, {0, 0}, {0, 0}));
    AddImage(thumb, kFill, false);

    const auto& table = SettingsTable();
    const size_t count = table.size() + 1;  // and the language
    sh::GameObject* content = Child(e, viewport, "Content");
    // The pivot at the top edge pins the content there and lets it grow downwards: 16 settings and
    // the language make 17 rows of 64, or 1088 units.
    auto* contentRect =
        Place(content, {0, 1}, {1, 1}, {0, 0}, {0, kRowHeight * float(count)}, {0.5f, 1});
    scroll->content = sh::Ref<sh::RectTransform>(contentRect);

    // Centres row i half a row below the top of its slot: row 0 at -32, row 1 at -96. A row is 56
    // high, which leaves a gap of 8 to the next.
    auto rowAt = [&](size_t i, const std::string& name, const std::string& label) {
        sh::GameObject* row = Child(e, content, name);
        Place(row, {0, 1}, {1, 1}, {0, -kRowHeight * (float(i) + 0.5f)}, {0, kRowHeight - 8});
        sh::GameObject* text = Child(e, row, "Label");
        Place(text, {0, 0}, {0.42f, 1}, {10, 0}, {-20, 0});
        AddText(text, label, sh::TextAlignment::MiddleLeft);
        return row;
    };

    for (size_t i = 0; i < table.size(); ++i) {
        const SettingInfo& info = table[i];
        sh::GameObject* row = rowAt(i, info.key, info.label);
        sh::GameObject* bar = Child(e, row, "Slider");
        // The bar ends 150 units short of the row's right edge. The value text spans from 124 to 4
        // units off that edge, so the two do not overlap.
        Place(bar, {0.44f, 0.5f}, {1, 0.5f}, {-70, 0}, {-160, 22});
        AddImage(bar, kTrack, true);
        sh::GameObject* fill = Child(e, bar, "Fill");
        auto* fillRect = Place(fill, {0, 0}, {0, 1}, {0, 0}, {0, 0});
        AddImage(fill, kFill, false);
        sh::GameObject* handle = Child(e, bar, "Handle");
        auto* handleRect = Place(handle, {0, 0.5f}, {0, 0.5f}, {0, 0}, {22, 40});
        AddImage(handle, {0.95f, 0.95f, 1, 1}, false);
        auto* slider = bar->AddComponent<sh::Slider>();
        slider->minValue = info.lo;
        slider->maxValue = info.hi;
        slider->wholeNumbers = info.whole;
        slider->fillRect = sh::Ref<sh::RectTransform>(fillRect);
        slider->handleRect = sh::Ref<sh::RectTransform>(handleRect);
        // The listener outlives this pass of the loop, so it captures a copy of the id.
        const SettingId id = info.id;
        slider->onValueChanged.AddListener(sh::Callback(this, [this, id] { OnChanged(id); }));
        sh::GameObject* value = Child(e, row, "Value");
        // Held a little off the list's edge, where its mask would cut the overhang of a last
        // letter ("Off").
        Place(value, {1, 0}, {1, 1}, {-64, 0}, {120, 0});
        // The value text stays empty until Refresh fills it.
        rows_.push_back({id, sh::Ref<sh::Slider>(slider),
                         sh::Ref<sh::Text>(AddText(value, "", sh::TextAlignment::MiddleRight))});
        focusOrder_.push_back(sh::Ref<sh::Selectable>(slider));
    }

    // The language has no row in the table, as sh::Language keeps it, so it takes the slot after
    // the last setting.
    sh::GameObject* row = rowAt(table.size(), "Settings.Language", SH_TEXT("Language"));
    sh::GameObject* language = Child(e, row, "LanguageButton");
    Place(language, {0.44f, 0}, {1, 1}, {0, 0}, {0, -6});
    AddImage(language, kButton, true);
    auto* languageButton = language->AddComponent<sh::Button>();
    languageButton->onClick.AddListener(sh::Callback(this, [this] { OnClickLanguage(); }));
    sh::GameObject* languageText = Child(e, language, "Label");
    Place(languageText, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    languageLabel_ = sh::Ref<sh::Text>(AddText(languageText, "", sh::TextAlignment::MiddleCenter));
    focusOrder_.push_back(sh::Ref<sh::Selectable>(languageButton));
    viewport->SetActive(true);
}

void SettingsScreen::Refresh() {
    const sh::PrefsStore* store = sh::PrefsStore::Of(engine());
    refreshing_ = true;
    for (const Row& r : rows_) {
        const float v = StoredSetting(store, r.id);
        if (sh::Slider* s = r.slider.Get()) s->SetValue(v);
        // Written here because OnChanged returns early while refreshing_ is set and would leave
        // the old text standing.
        if (sh::Text* t = r.value.Get()) t->text = ValueText(r.id, v);
    }
    refreshing_ = false;
    // The label's text is the Chinese name, which the English catalogue turns into "English":
    // the button always names the language being spoken.
    if (sh::Text* t = languageLabel_.Get()) t->text = "\u4e2d\u6587";
}

void SettingsScreen::OnChanged(SettingId id) {
    // Without this, a bar set by Refresh could write its value back to the store, so a mere
    // default would look like the player's choice to HasKey.
    if (refreshing_) return;
    sh::Slider* s = SliderOf(id);
    if (!s) return;
    ChangeSetting(engine(), sh::PrefsStore::Of(engine()), id, s->value);
    for (const Row& r : rows_)
        if (r.id == id)
            if (sh::Text* t = r.value.Get()) t->text = ValueText(id, s->value);
}

void SettingsScreen::OnClickLanguage() {
    // The game's one language setting, as the menu's switch has it: kept in the store and
    // reaching every live text at once.
    sh::Language& language = sh::Language::Of(engine());
    // Any language other than Chinese switches to Chinese, so the button moves between two states.
    language.Set(language.current() == sh::LanguageCode::Chinese ? sh::LanguageCode::English
                                                                 : sh::LanguageCode::Chinese);
    Refresh();
}
