// The story and careless bots' plays. The story bot plays a whole game from the start popup to
// the game-complete popup, keeping out of the neighbour's sight by waiting, backing off and
// hiding; the careless bot walks straight at each task until it is caught, then checks the
// game-over hint and that replay resumes at that task. Each plans from the task list and the
// walkable floor alone; the mind's jobs beyond starting a game and waiting are in BotMind.h.
#include "main/bots/Bot.h"

#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "main/bots/BotMind.h"
#include "platform/ui/Ui.h"

#include <chrono>
#include <ostream>

namespace sh::bot {

namespace {

// The button under `panel` that a scene binds to `method`; else the first one shown.
GameObject* ButtonFor(GameObject* panel, const std::string& method) {
    if (!panel) return nullptr;
    GameObject* first = nullptr;
    // The walk is depth first with a stack, so the last child is looked at before its earlier
    // siblings. For a panel with buttons A and B, neither bound to the method, the fallback is B.
    // A button that is not active in the hierarchy is passed over, even when its binding matches.
    std::vector<GameObject*> todo{panel};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (Button* b = o->GetComponent<Button>(); b && o->activeInHierarchy()) {
            for (const EventBinding& binding : b->onClick.bindings)
                if (binding.method == method) return o;
            if (!first) first = o;
        }
        for (auto& c : o->children()) todo.push_back(c.get());
    }
    return first;
}

}  // namespace

std::string Mind::Where() const {
    std::string out = "at " + V(const_cast<World&>(world_).Feet());
    if (!lastPath_.empty()) {
        out += "; last path";
        for (const Vec3& p : lastPath_) out += " " + V(p);
    }
    return out;
}

// The condition is tested before the clock, so one that already holds costs no frame, and one that
// comes true on the last frame still counts as success. With zero seconds it is tested once. A
// quit request ends the wait as a failure.
bool Mind::WaitFor(double seconds, const std::function<bool()>& done) {
    const double end = run_.engine.clock().unscaledTime + seconds;
    while (!done()) {
        if (run_.engine.clock().unscaledTime >= end || run_.engine.quitRequested()) return false;
        hands_.Frame();
    }
    return true;
}

// True means caught, so callers stop on it and pass the error on. The flag it sets stays set for
// the life of this Mind, and the keys are let go so that none stays held into the game-over popup.
bool Mind::CheckCaught(std::string& error) {
    if (!world_.Caught()) return false;
    caught_ = true;
    hands_.LetGo();
    error = "caught by the neighbour";
    return true;
}

bool Mind::StartGame(std::string& error) {
    if (!WaitFor(5, [&] { return world_.Hud() && Shown(world_.Hud()->popupGameStart); })) {
        error = "no start popup on the HUD within 5 s";
        return false;
    }
    // The wait above has proved that the HUD exists, so the pointer is used without a null test.
    UIController* hud = world_.Hud();
    if (!hands_.Tap(ButtonFor(hud->popupGameStart.Get(), "OnCLickLevelStart"), error)) return false;
    hands_.Frame();
    // The tap needs the frame above before its effect can be seen. The task panel is closed only
    // if it is up by then; when it does not appear, the game counts as started.
    if (Shown(hud->popupTasks) &&
        !hands_.Tap(ButtonFor(hud->popupTasks.Get(), "OnClickHideTaskPanel"), error))
        return false;
    hands_.Frame();
    // The floor and trail kept from an earlier attempt belong to a scene that a replay has
    // replaced, so planning starts afresh.
    world_.Forget();
    trail_.clear();
    return true;
}

namespace {

std::string Stuck(Mind& mind, int task, const std::string& why) {
    return "stuck at task " + std::to_string(task) + " \"" + mind.world().TaskName(task) +
           "\": " + why + "; " + mind.Where();
}

bool Story(ScenarioRun& run, bool trace, std::string& error) {
    // The clock starts before the start popup is answered, so the times reported include that.
    Clocks clocks(run.engine);
    Mind mind(run, true);
    mind.SetTrace(trace);
    if (!mind.StartGame(error)) return false;
    int task = mind.world().NextTask();
    while (task != -1) {
        std::string why;
        if (!mind.DoTask(task, why)) {
            mind.hands().LetGo();
            error = "bot story: " + Stuck(mind, task, why);
            return false;
        }
        run.out << "bot story: task " << task << " \"" << mind.world().TaskName(task)
                << "\" done at " << Fixed(clocks.Now().gameSeconds, 1) << " s\n";
        const int next = mind.world().NextTask();
        // Without this test, a DoTask that reports success while the list still gives the same
        // number would keep the loop going forever.
        if (next == task) {
            error = "bot story: task " + std::to_string(task) + " still open after it was done";
            return false;
        }
        task = next;
    }
    mind.hands().LetGo();
    UIController* hud = mind.world().Hud();
    auto complete = [&] { return hud && Shown(hud->popupGameComplete); };
    // The popup may come some frames after the last task, so it gets up to 300. The test below the
    // loop tells a popup that came from a loop that ran out.
    for (int i = 0; i < 300 && !complete(); ++i) mind.hands().Frame();
    if (!complete()) {
        error = "bot story: every task done, but no game-complete popup";
        return false;
    }
    run.out << "bot story: every task done, the game-complete popup is up: " << Report(clocks.Now())
            << "\n";
    return true;
}

bool Careless(ScenarioRun& run, bool trace, std::string& error) {
    Clocks clocks(run.engine);
    Mind mind(run, false);
    mind.SetTrace(trace);
    // This bot runs, and its Mind is made with false where the story bot passes true.
    mind.SetRunning(true);
    if (!mind.StartGame(error)) return false;
    int task = mind.world().NextTask();
    while (task != -1 && !mind.caught()) {
        std::string why;
        // DoTask can fail in two ways here: being caught is the result this play is after and ends
        // the loop, while anything else means the bot is stuck.
        if (!mind.DoTask(task, why) && !mind.caught()) {
            error = "bot careless: " + Stuck(mind, task, why);
            return false;
        }
        // Once caught, the number is left alone, so the report names the task being tried at that
        // moment.
        if (!mind.caught()) task = mind.world().NextTask();
    }
    if (!mind.caught()) {
        error = "bot careless: every task done and never caught; the neighbour never noticed";
        return false;
    }
    run.out << "bot careless: caught at task " << task << " after "
            << Fixed(clocks.Now().gameSeconds, 1) << " s of game time, " << mind.Where() << "\n";
    World& world = mind.world();
    // Read before the popup and the replay, this number is the reference for both checks: the hint
    // must be this task's, and the new scene must start at it. With no open task it is -1 and the
    // hint stays empty.
    const int open = world.NextTask();
    const std::string hint =
        world.Tasks() && open >= 0 ? world.Tasks()->taskInfo[size_t(open)].taskHint : std::string();
    UIController* hud = world.Hud();
    auto over = [&] { return hud && Shown(hud->popupGameOver); };
    for (int i = 0; i < 300 && !over(); ++i) mind.hands().Frame();
    if (!over()) {
        error = "bot careless: caught, but no game-over popup";
        return false;
    }
    const Text* message = hud->gameOverMessage.Get();
    // The text must match exactly; a popup without a message object fails as well.
    if (!message || message->text != hint) {
        error = "bot careless: the game-over popup says \"" + (message ? message->text : "") +
                "\", not the hint of task " + std::to_string(open) + " \"" + hint + "\"";
        return false;
    }
    run.out << "bot careless: the game-over popup shows the hint of task " << open << ": " << hint
            << "\n";
    // Replay: the scene comes again, read in the background, at the same open task.
    const TaskManager* before = world.Tasks();
    // The old manager's address was noted before this tap, because a different address is how the
    // new scene is told from the old one, which stays readable while the load runs.
    if (!mind.hands().Tap(ButtonFor(hud->popupGameOver.Get(), "OnCLickReplay"), error))
        return false;
    // Loading in the background takes real time, which the game clock need not follow, so the
    // limit is 20 s on the wall clock.
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < wallEnd) {
        UIController* now = world.Hud();
        if (world.Tasks() && world.Tasks() != before && now && Shown(now->popupGameStart)) break;
        mind.hands().Frame();
    }
    // Only the new manager is required here. If the start popup is not up yet, StartGame below
    // waits up to 5 s more for it.
    if (!world.Tasks() || world.Tasks() == before) {
        error = "bot careless: replay did not bring the play scene back";
        return false;
    }
    if (world.NextTask() != open) {
        error = "bot careless: replay starts at task " + std::to_string(world.NextTask()) +
                ", not at task " + std::to_string(open);
        return false;
    }
    if (!mind.StartGame(error)) return false;
    // A careful player now: the hinted task gets done, so replay did resume there.
    Mind careful(run, true);
    // A second Mind is used because the first keeps its caught flag, and this one is made with
    // true, like the story bot's.
    std::string why;
    if (!careful.DoTask(open, why)) {
        error = "bot careless: after replay, " + Stuck(careful, open, why);
        return false;
    }
    careful.hands().LetGo();
    run.out << "bot careless: replay resumed at task " << open
            << " and it is done now: " << Report(clocks.Now()) << "\n";
    return true;
}

}  // namespace

bool Play(ScenarioRun& run, const std::string& name, bool trace, std::string& error) {
    if (name == "story") return Story(run, trace, error);
    if (name == "careless") return Careless(run, trace, error);
    if (name == "levels") return Levels(run, trace, error);
    error = "unknown bot '" + name + "' (story, careless, levels)";
    return false;
}

}  // namespace sh::bot

namespace sh::scenario {

// The flag is taken first, so that "--trace" alone is reported as a missing name and a[0] is the
// bot's name.
bool Bot(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    const bool trace = a.TakeFlag("--trace");
    if (a.empty()) {
        error = "expected a bot's name (story, careless, levels)";
        return false;
    }
    return bot::Play(run, a[0], trace, error);
}

}  // namespace sh::scenario
