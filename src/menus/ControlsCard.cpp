/*
 * Builds a controls screen in code and shows or hides it. ControlsCardRows turns a binding list
 * into one text row per action, taking the wording from Label and Touch. Build asks it for the
 * engine's bindings and lays out the title, back button, heads and rows through Place, AddText,
 * AddImage and Cells. That happens once, guarded by built_, so the rows keep the bindings as they
 * stood then; later Open and Close calls only switch objects on and off.
 */
#include "menus/ControlsCard.h"

#include "platform/locale/Language.h"

SH_REFLECT(ControlsCard, "ControlsCard") {
    r.Field("returnTo", &ControlsCard::returnTo);
    r.Method("Open", &ControlsCard::Open);
    r.Method("Close", &ControlsCard::Close);
}

namespace {

// Sets the height of the heads line only; the action rows divide whatever room is left under it.
constexpr float kRowHeight = 44;
constexpr float kTop = 150;  // the title, the back button and the column heads stand above
constexpr int kFontSize = 20;
const sh::Color kPanel{0.08f, 0.09f, 0.13f, 0.96f};
const sh::Color kStripe{1, 1, 1, 0.05f};
const sh::Color kButton{0.25f, 0.3f, 0.45f, 1};
const sh::Color kHead{0.7f, 0.8f, 1, 1};

// Where each column starts and ends, as a share of the card's width.
constexpr float kColumns[] = {0, 0.34f, 0.52f, 0.72f, 1};

// There is no default case, so a compiler's switch warning can point at an action added without a
// label; such an action would show as "?".
const char* Label(sh::InputAction a) {
    switch (a) {
        case sh::InputAction::MoveForward:
            return SH_TEXT("Walk forward");
        case sh::InputAction::MoveBack:
            return SH_TEXT("Walk back");
        case sh::InputAction::MoveLeft:
            return SH_TEXT("Step left");
        case sh::InputAction::MoveRight:
            return SH_TEXT("Step right");
        case sh::InputAction::Jump:
            return SH_TEXT("Jump");
        case sh::InputAction::Run:
            return SH_TEXT("Run");
        case sh::InputAction::Interact:
            return SH_TEXT("Open or close a door");
        case sh::InputAction::PickUp:
            return SH_TEXT("Pick up");
        case sh::InputAction::Drop:
            return SH_TEXT("Drop");
        case sh::InputAction::Throw:
            return SH_TEXT("Hold to throw");
        case sh::InputAction::Tasks:
            return SH_TEXT("Task list");
        case sh::InputAction::Hint:
            return SH_TEXT("Hint");
        case sh::InputAction::Pause:
            return SH_TEXT("Pause");
        case sh::InputAction::Count:
            break;
    }
    return "?";
}

// What a finger does for each action: the left half of the screen is a stick that walks (and
// runs when leant far), the two round buttons act and jump, and the HUD's own buttons do the rest.
const char* Touch(sh::InputAction a) {
    switch (a) {
        case sh::InputAction::MoveForward:
        case sh::InputAction::MoveBack:
        case sh::InputAction::MoveLeft:
        case sh::InputAction::MoveRight:
            return SH_TEXT("Drag on the left");
        case sh::InputAction::Run:
            return SH_TEXT("Drag far on the left");
        case sh::InputAction::Jump:
            return SH_TEXT("Jump button");
        case sh::InputAction::Interact:
        case sh::InputAction::PickUp:
            return SH_TEXT("Action button");
        case sh::InputAction::Drop:
            return SH_TEXT("Drop button");
        case sh::InputAction::Throw:
            return SH_TEXT("Throw button");
        case sh::InputAction::Tasks:
            return SH_TEXT("Task button");
        case sh::InputAction::Hint:
            return SH_TEXT("Hint button");
        case sh::InputAction::Pause:
            return SH_TEXT("Pause button");
        case sh::InputAction::Count:
            break;
    }
    return "?";
}

// Reuses a RectTransform the object already has, as the card's own root may. Where the two anchors
// differ on an axis, the size is added to the span between them, so a negative size is a margin:
// -40 with a centred pivot leaves 20 free on each side.
sh::RectTransform* Place(sh::GameObject* o, sh::Vec2 anchorMin, sh::Vec2 anchorMax,
                         sh::Vec2 position, sh::Vec2 size, sh::Vec2 pivot = {0.5f, 0.5f}) {
    auto* r = o->GetComponent<sh::RectTransform>();
    if (!r) r = o->AddComponent<sh::RectTransform>();
    r->anchorMin = anchorMin, r->anchorMax = anchorMax, r->pivot = pivot;
    r->anchoredPosition = position, r->sizeDelta = size;
    return r;
}

// Text is not a raycast target, so a label lying over a button does not take the press from it.
// The component is returned so that a caller can change the size or colour set here.
sh::Text* AddText(sh::GameObject* o, const std::string& text, sh::TextAlignment alignment) {
    auto* t = o->AddComponent<sh::Text>();
    t->text = text;
    t->fontSize = kFontSize;
    t->alignment = alignment;
    t->raycastTarget = false;
    return t;
}

sh::Image* AddImage(sh::GameObject* o, sh::Color color, bool hit) {
    auto* i = o->AddComponent<sh::Image>();
    i->color = color;
    i->raycastTarget = hit;
    return i;
}

// A line of four cells under `parent`, each cell named as given.
void Cells(sh::Engine& e, sh::GameObject* parent, const char* const (&names)[4],
           const std::string (&texts)[4], sh::Color color) {
    for (int c = 0; c < 4; ++c) {
        sh::GameObject* cell = e.CreateObject(names[c], parent->transform());
        Place(cell, {kColumns[c], 0}, {kColumns[c + 1], 1}, {0, 0}, {-12, 0});
        AddText(cell, texts[c], sh::TextAlignment::MiddleLeft)->color = color;
    }
}

}  // namespace

// An action without a binding still gets a row, so the number of rows depends on the enum and not
// on the bindings.
std::vector<ControlsRow> ControlsCardRows(const std::vector<sh::Binding>& bindings) {
    std::vector<ControlsRow> rows;
    // Relies on the actions being numbered from 0 without gaps and on Count coming last.
    for (int i = 0; i < int(sh::InputAction::Count); ++i) {
        const auto a = static_cast<sh::InputAction>(i);
        ControlsRow row{a, Label(a), "", "", Touch(a)};
        for (const sh::Binding& b : bindings) {
            if (b.action != a) continue;
            // Labels join in binding order, pad and other keys apart: two keys labelled "W" and
            // "Up" give "W / Up". The separator goes in only when the string already holds
            // something.
            std::string& into = sh::IsPadKey(b.key) ? row.pad : row.keys;
            into += (into.empty() ? "" : " / ") + std::string(sh::KeyLabel(b.key));
        }
        if (row.keys.empty()) row.keys = "-";
        if (row.pad.empty()) row.pad = "-";
        rows.push_back(std::move(row));
    }
    return rows;
}

void ControlsCard::Awake() {
    Build();
}

// Calls Build as well as Awake does, so the card is filled whichever of them runs first; built_
// turns the later call into a no-op.
void ControlsCard::Open() {
    gameObject()->SetActive(true);
    Build();
}

// With returnTo unset the card just disappears and nothing is shown in its place.
void ControlsCard::Close() {
    gameObject()->SetActive(false);
    if (sh::GameObject* back = returnTo.Get()) back->SetActive(true);
}

void ControlsCard::Build() {
    if (built_) return;
    // Set before any object is made, so a nested call could not add a second set of controls.
    built_ = true;
    sh::Engine& e = engine();
    sh::GameObject* root = gameObject();
    Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Takes the presses that miss a control, so nothing under the card is hit through it.
    AddImage(root, kPanel, true);

    sh::GameObject* title = e.CreateObject("Title", root->transform());
    // Covers 20 to 90 below the top edge. The width of -440 leaves 220 at each side, which clears
    // the back button, whose right edge is at 200.
    Place(title, {0, 1}, {1, 1}, {0, -55}, {-440, 70});
    AddText(title, SH_TEXT("Controls"), sh::TextAlignment::MiddleCenter)->fontSize = 40;

    sh::GameObject* back = e.CreateObject("BackButton", root->transform());
    Place(back, {0, 1}, {0, 1}, {110, -55}, {180, 70});
    AddImage(back, kButton, true);
    back->AddComponent<sh::Button>()->onClick.AddListener(sh::Callback(this, [this] { Close(); }));
    sh::GameObject* backLabel = e.CreateObject("Label", back->transform());
    Place(backLabel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    AddText(backLabel, SH_TEXT("Back"), sh::TextAlignment::MiddleCenter)->fontSize = 24;

    // These are object names, not shown text: the heads and every row use the same four, while the
    // heads display their own wording.
    static const char* const kNames[4] = {"Action", "Keys", "Pad", "Touch"};
    sh::GameObject* head = e.CreateObject("Head", root->transform());
    // The centre lies at -150 + 22 = -128, so the line covers 106 to 150 below the top and its
    // lower edge meets kTop.
    Place(head, {0, 1}, {1, 1}, {0, -kTop + kRowHeight / 2}, {-40, kRowHeight});
    Cells(e, head, kNames,
          {SH_TEXT("Action"), SH_TEXT("Keyboard"), SH_TEXT("Gamepad"), SH_TEXT("Touch")}, kHead);

    // The rows share the room under the heads, so the whole card fits a short landscape screen
    // and a narrow portrait one alike without scrolling.
    const std::vector<ControlsRow> rows = ControlsCardRows(e.input().bindings());
    sh::GameObject* list = e.CreateObject("Rows", root->transform());
    // Stretched over the card, then cut by 160 and moved down by 70: the top edge lands 150 below
    // the card's top, right under the heads, and the bottom edge 10 above the card's bottom.
    Place(list, {0, 0}, {1, 1}, {0, -kTop / 2 + 5}, {-40, -kTop - 10});
    // The division needs at least one row, which ControlsCardRows gives as long as there is an
    // action.
    const float share = 1.f / float(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ControlsRow& r = rows[i];
        sh::GameObject* row =
            e.CreateObject(std::string(sh::InputActionName(r.action)), list->transform());
        // Anchors count upwards from the bottom, so the first row starts at 1. With ten rows the
        // share is 0.1 and row 2 runs from 0.7 to 0.8.
        const float top = 1 - share * float(i);
        Place(row, {0, top - share}, {1, top}, {0, 0}, {0, 0});
        if (i % 2 == 0) AddImage(row, kStripe, false);
        Cells(e, row, kNames, {r.label, r.keys, r.pad, r.touch}, {1, 1, 1, 1});
    }
}
