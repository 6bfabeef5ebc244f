#include "gameplay/Tutorial.h"

#include "gameplay/GameplaySupport.h"
#include "gameplay/HudControls.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "gameplay/pickupItem.h"
#include "platform/locale/Language.h"
#include "platform/render/Window.h"
#include "progress/LevelsController.h"

#include <array>

namespace gameplay {

namespace {

constexpr const char* kNames[] = {"Move", "Look", "Run", "Door", "PickUp", "Throw", "Hide"};
// Seconds of walking (or running, or looking) that count as having got the hang of it, and how
// long the last line stays, since hiding is nothing a press shows.
constexpr double kPracticeSeconds = 0.6;
constexpr double kHideSeconds = 6;
// How far the view must be turned, in the mouse's units (a quarter turn or so).
constexpr double kLookDistance = 300;

struct Progress {
    Lesson shown = Lesson::Count;
    double practised = 0;
    size_t carried = 0;
    sh::Ref<sh::GameObject> offer;  // the item on offer last frame
};
Progress progress;

sh::PrefsStore* LessonStore(sh::Engine& engine) {
    return sh::PrefsStore::Of(engine);
}

bool Learnt(sh::Engine& engine, Lesson lesson) {
    const sh::PrefsStore* store = LessonStore(engine);
    return !store || store->GetInt(LessonKey(lesson)) == 1;
}

// Story play with nothing over it: a popup's own words come first.
bool InStory() {
    const UIController* hud = UIController::instence.Get();
    if (!hud || hud->PopupOpen()) return false;
    const TaskManager* tasks = TaskManager::instance.Get();
    const LevelsController* levels = LevelsController::instence.Get();
    return tasks && tasks->gameObject()->activeInHierarchy() && !(levels && levels->playing());
}

bool Touch(sh::Engine& engine) {
    const sh::Window* window = engine.Get<sh::Window>();
    return window && window->touchMode();
}

bool Moving(const sh::Input& in) {
    using A = sh::InputAction;
    return in.GetAction(A::MoveForward) || in.GetAction(A::MoveBack) || in.GetAction(A::MoveLeft) ||
           in.GetAction(A::MoveRight);
}

bool Offered() {
    const UIController* hud = UIController::instence.Get();
    return hud && hud->pickupButtun.Get() && hud->pickupButtun->activeInHierarchy() &&
           pickupItem::_itemToPic.Get();
}

// The lesson the situation asks for: the first three in turn, then each of the others when it
// can be done right here.
Lesson Wanted(sh::Engine& engine) {
    for (Lesson l : {Lesson::Move, Lesson::Look, Lesson::Run})
        if (!Learnt(engine, l)) return l;
    const std::string prompt = LookPrompt(engine);
    const bool offered = Offered();
    if (!Learnt(engine, Lesson::PickUp) && offered) return Lesson::PickUp;
    if (!Learnt(engine, Lesson::Door) && !prompt.empty() && !offered) return Lesson::Door;
    if (!Learnt(engine, Lesson::Throw) && !pickupItem::inHandItems.empty()) return Lesson::Throw;
    if (!Learnt(engine, Lesson::Hide) && Learnt(engine, Lesson::Throw)) return Lesson::Hide;
    return Lesson::Count;
}

void MarkLearnt(sh::Engine& engine, Lesson lesson) {
    if (sh::PrefsStore* store = LessonStore(engine)) store->SetInt(LessonKey(lesson), 1);
    progress = Progress{};
}

}  // namespace

std::string LessonKey(Lesson lesson) {
    return std::string("Lesson") + kNames[size_t(lesson) < std::size(kNames) ? size_t(lesson) : 0];
}

void UpdateTutorial(sh::Engine& engine) {
    if (!InStory() || engine.clock().timeScale <= 0) return;
    // The lesson shown last frame is judged first: what the press did (a door swung, an item
    // taken) may have ended the situation that asked for it; one that came up this very frame
    // (the player stepped up to a door and pressed at once) counts too.
    const Lesson now = progress.shown != Lesson::Count ? progress.shown : Wanted(engine);
    const sh::Input& in = engine.input();
    const double dt = engine.clock().unscaledDeltaTime;
    bool done = false;
    switch (now) {
        case Lesson::Move:
            if (Moving(in)) progress.practised += dt;
            done = progress.practised >= kPracticeSeconds;
            break;
        case Lesson::Look:
            progress.practised += glm::length(in.mouseDelta());
            done = progress.practised >= kLookDistance;
            break;
        case Lesson::Run:
            if (Moving(in) && in.GetAction(sh::InputAction::Run)) progress.practised += dt;
            done = progress.practised >= kPracticeSeconds;
            break;
        case Lesson::Door:
            done = in.GetActionDown(sh::InputAction::Interact);
            break;
        case Lesson::PickUp: {
            // Taken: in the hand, or gone at once into a task.
            const sh::GameObject* o = progress.offer.Get();
            done = o && (!o->activeInHierarchy() || pickupItem::InHand(o));
            break;
        }
        case Lesson::Throw:
            done = pickupItem::inHandItems.size() < progress.carried;
            break;
        case Lesson::Hide:
            progress.practised += dt;
            done = progress.practised >= kHideSeconds;
            break;
        case Lesson::Count:
            break;
    }
    progress.carried = pickupItem::inHandItems.size();
    progress.offer = Offered() ? pickupItem::_itemToPic : sh::Ref<sh::GameObject>();
    if (done) MarkLearnt(engine, now);
    const Lesson next = Wanted(engine);
    if (next != progress.shown)
        progress = Progress{next, 0, pickupItem::inHandItems.size(), progress.offer};
}

std::string TutorialPrompt(sh::Engine& engine) {
    if (!InStory() || engine.clock().timeScale <= 0) return "";
    const bool touch = Touch(engine);
    const sh::Input& in = engine.input();
    auto key = [&](sh::InputAction a) { return std::string(sh::KeyLabel(in.KeyFor(a))); };
    // A key's name goes in front, two spaces off, so the screen translates the words alone.
    switch (Wanted(engine)) {
        case Lesson::Move:
            if (touch) return SH_TEXT("Drag on the left half of the screen to walk");
            return key(sh::InputAction::MoveForward) + " " + key(sh::InputAction::MoveLeft) + " " +
                   key(sh::InputAction::MoveBack) + " " + key(sh::InputAction::MoveRight) + "  " +
                   SH_TEXT("Walk");
        case Lesson::Look:
            return touch ? SH_TEXT("Drag on the right half of the screen to look around")
                         : SH_TEXT("Move the mouse to look around");
        case Lesson::Run:
            if (touch) return SH_TEXT("Push the stick far out to run");
            return key(sh::InputAction::Run) + "  " + SH_TEXT("Hold while walking to run");
        case Lesson::Door:
            if (touch) return SH_TEXT("Tap Use to open or close the door in front of you");
            return key(sh::InputAction::Interact) + "  " +
                   SH_TEXT("Open or close the door in front of you");
        case Lesson::PickUp:
            if (touch) return SH_TEXT("Tap Use or Pick up to take what you look at");
            return key(sh::InputAction::PickUp) + "  " + SH_TEXT("Take what you look at");
        case Lesson::Throw:
            if (touch) return SH_TEXT("Hold Hold to throw, let go to throw what you carry");
            return SH_TEXT("Hold the left mouse button, let go to throw what you carry");
        case Lesson::Hide:
            return SH_TEXT("Keep out of the neighbour's sight: hide behind walls and furniture");
        case Lesson::Count:
            break;
    }
    return "";
}

}  // namespace gameplay
