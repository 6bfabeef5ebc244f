/*
 * Holds the scenario language as two constant tables, one of commands and one of expectations,
 * whose rows pair a name and help text with a least argument count and the function that does the
 * work. Lookup, help and argument checks read the same rows, so a new row makes a form known to
 * them at once. A script line finds its handler through FindScenarioCommand, while a condition
 * goes through CheckCondition, which picks the expectation, tests its argument count and calls it.
 * The tables keep no state of a run; that travels in the ScenarioRun passed along.
 */
#include "main/scenario/ScenarioCommands.h"

#include <sstream>

namespace sh {

namespace {

using namespace scenario;

// In the order --help lists them: time, input, state, output, then the expectations.
const ScenarioCommand kCommands[] = {
    {"wait", "wait S", "run frames until S seconds of scaled time have passed", 1, Wait},
    {"wait-real", "wait-real S", "run frames at the wall clock's pace for S real seconds", 1,
     WaitReal},
    {"wait-frames", "wait-frames N", "run N frames", 1, WaitFrames},
    {"wait-until", "wait-until CONDITION [Ts]",
     "run frames until an expect form holds (timeout: a last word like 5s)", 1, WaitUntil},
    {"seed", "seed N", "reseed the game's random source", 1, Seed},
    {"mark", "mark", "log and host expectations count from here on", 0, Mark},
    {"key-down", "key-down KEY", "hold a key (W, A, LeftShift, Escape, Space, Mouse0 ...)", 1,
     KeyDown},
    {"key-up", "key-up KEY", "let a held key go", 1, KeyUp},
    {"press", "press KEY", "hold a key for one frame", 1, Press},
    {"pad-button", "pad-button NAME [down|up]",
     "a gamepad's button (A B X Y Back Start LB RB LT RT Up Down Left Right) held, let go, or "
     "pressed for one frame",
     1, PadButtonCommand},
    {"pad-stick", "pad-stick L|R X Y",
     "tilt a gamepad's left or right stick to X Y (-1..1, y up); it stays until moved", 3,
     PadStickCommand},
    {"look", "look DX DY", "move the mouse by DX DY (the view's units) for one frame", 2, Look},
    {"wheel", "wheel N", "turn the mouse wheel N notches (positive: away from you) for one frame",
     1, Wheel},
    {"turn-to", "turn-to X Y Z", "look at a world point, over several frames of mouse moves", 3,
     TurnTo},
    {"walk-to", "walk-to X Z [Ts]",
     "turn towards a ground point and walk there, with W and mouse moves", 2, WalkTo},
    {"pointer", "pointer X Y | pointer PATH",
     "move the pointer (canvas pixels, y up) onto a point or PATH", 1, Pointer},
    {"tap", "tap X Y | tap PATH", "a finger's tap; it hits only the topmost target there", 1, Tap},
    {"touch-button", "touch-button action|jump [Ts]",
     "a finger on the touch controls' button, held T seconds (default one frame); window only", 1,
     TouchButton},
    {"tap2", "tap2 X Y | tap2 PATH", "a tap of a second finger, while the first holds", 1, Tap2},
    {"pointer2-down", "pointer2-down X Y | pointer2-down PATH", "the second finger goes down", 1,
     Pointer2Down},
    {"pointer2-up", "pointer2-up", "the second finger lifts", 0, Pointer2Up},
    {"click", "click PATH [--force]", "tap the button at PATH; refused if hidden or covered", 1,
     Click},
    {"pointer-enter", "pointer-enter PATH [--force]", "send pointer enter to PATH's handlers", 1,
     PointerEnter},
    {"pointer-exit", "pointer-exit PATH [--force]", "send pointer exit to PATH's handlers", 1,
     PointerExit},
    {"pointer-down", "pointer-down PATH [--force]", "send pointer down to PATH's handlers", 1,
     PointerDown},
    {"pointer-up", "pointer-up PATH [--force]", "send pointer up to PATH's handlers", 1, PointerUp},
    {"bot", "bot story|careless|levels [--trace]",
     "a bot plays through the controls alone: the whole game, carelessly until caught, or levels "
     "from the menu",
     1, Bot},
    {"set-position", "set-position PATH X Y Z", "place an object (world position)", 4, SetPosition},
    {"set-active", "set-active PATH true|false", "show or hide an object", 2, SetActive},
    {"store-set", "store-set KEY JSON", "write a stored value (an integer, a number or a text)", 2,
     StoreSet},
    {"save", "save", "save the store now and print its generation", 0, Save},
    {"field-set", "field-set PATH:Type FIELD JSON",
     "set a field as a scene file would (null: no reference)", 3, FieldSet},
    {"call", "call PATH:Type METHOD [ARG]",
     "call a registered method (ARG: int, float, bool, text, path)", 2, Call},
    {"send", "send OBJECT METHOD [TEXT]",
     "deliver a host message to the active object named OBJECT", 2, Send},
    {"load", "load NAME|INDEX", "load a scene (switches at the end of the frame)", 1, Load},
    {"host-answer", "host-answer TEXT", "what the host's next reward advert answers", 0,
     HostAnswer},
    {"host-delay", "host-delay S", "how long the host's next reward advert plays", 1, HostDelay},
    {"print", "print object PATH | log | timescale | scene | store | host",
     "print state (log: the lines since the last print log)", 1, Print},
    {"screenshot", "screenshot FILE", "write what the window shows as a PNG (skipped headless)", 1,
     Screenshot},
    {"expect", "expect FORM ...", "stop the run unless FORM holds (the forms follow)", 1,
     scenario::Expect},
};

// The number is the fewest arguments after the form's name, so optional ones are left out:
// position takes PATH X Y Z and perhaps TOL, and asks for 4. The text form asks for PATH alone, so
// its check is also called when TEXT is missing. Only host-message passes a sixth value; the other
// rows leave that member at its default. CheckCondition can hand the row to its caller, which is
// how a caller gets at it.
const ScenarioExpectation kExpectations[] = {
    {"active", "active PATH", "the object is shown (active in the hierarchy)", 1, ExpectActive},
    {"inactive", "inactive PATH", "the object exists and is hidden", 1, ExpectInactive},
    {"missing", "missing PATH", "no object at PATH", 1, ExpectMissing},
    {"enabled", "enabled PATH:Type true|false", "the component's own enabled flag", 2,
     ExpectEnabled},
    {"field", "field PATH:Type FIELD JSON", "a field of any kind equals JSON (numbers within 1e-5)",
     3, ExpectField},
    {"text", "text PATH TEXT", "the Text on PATH shows exactly TEXT", 1, ExpectText},
    {"prompt", "prompt [TEXT]",
     "the prompt under the crosshair reads exactly TEXT (none when TEXT is left out)", 0,
     ExpectPrompt},
    {"tutorial", "tutorial [TEXT]",
     "the lesson line teaching the controls reads exactly TEXT, as written (none when left out)", 0,
     ExpectTutorial},
    {"position", "position PATH X Y Z [TOL]", "world position within TOL (default 0.05)", 4,
     ExpectPosition},
    {"rotation", "rotation PATH X Y Z [TOL]", "world rotation within TOL degrees (default 1)", 4,
     ExpectRotation},
    {"velocity", "velocity PATH X Y Z [TOL]", "a body's or the player's velocity (default TOL 0.1)",
     4, ExpectVelocity},
    {"timescale", "timescale V", "the time scale", 1, ExpectTimescale},
    {"scene", "scene NAME", "the active scene", 1, ExpectScene},
    {"store", "store KEY JSON", "the stored value", 2, ExpectStore},
    {"no-store", "no-store KEY", "nothing stored under KEY", 1, ExpectNoStore},
    {"store-empty", "store-empty", "nothing stored at all", 0, ExpectStoreEmpty},
    {"log", "log TEXT", "a game or engine line since the mark contains TEXT", 1, ExpectLog},
    {"no-log", "no-log TEXT", "no log line since the mark contains TEXT", 1, ExpectNoLog},
    {"log-count", "log-count N TEXT", "exactly N log lines since the mark contain TEXT", 2,
     ExpectLogCount},
    {"host-call", "host-call NAME [COUNT]",
     "the host took NAME since the mark (exactly COUNT times)", 1, ExpectHostCall},
    {"host-message", "host-message OBJECT METHOD [TEXT]",
     "the host sent it since the mark (waits keep to the wall clock)", 2, ExpectHostMessage, true},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole program and
// keeps the order of the help.
std::span<const ScenarioCommand> ScenarioCommands() {
    return kCommands;
}

std::span<const ScenarioExpectation> ScenarioExpectations() {
    return kExpectations;
}

// Compares whole names, case included, so tap never matches tap2. With two rows of one name the
// first would win and the second could not be reached. The pointer leads into the static table, so
// nobody frees it; an unknown name gives null, which RunLine reports as an error.
const ScenarioCommand* FindScenarioCommand(std::string_view name) {
    for (const ScenarioCommand& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// Searches the expectations apart from the commands, so a name could stand in both tables without
// a clash. Null means no such form.
const ScenarioExpectation* FindScenarioExpectation(std::string_view name) {
    for (const ScenarioExpectation& e : kExpectations)
        if (name == e.name) return &e;
    return nullptr;
}

std::string ScenarioCommandList() {
    std::ostringstream out;
    auto row = [&](const std::string& usage, const char* summary) {
        out << "  " << usage;
        // Summaries start in column 36: two spaces of indent plus a usage padded to 34. "wait S"
        // has 6 characters and gets 28 spaces. A usage of 34 or more would leave no gap, so its
        // summary moves to the next line behind 36 spaces, as with the 38 characters of
        // pointer2-down's usage. Changing the width means changing all three numbers together.
        if (usage.size() < 34)
            out << std::string(34 - usage.size(), ' ');
        else
            out << "\n" << std::string(36, ' ');
        out << summary << "\n";
    };
    out << "Scenario commands (one per line; '#' starts a comment):\n";
    // The expect row is left out, recognised by its handler, because its forms get their own list
    // below.
    for (const ScenarioCommand& c : kCommands)
        if (c.handler != scenario::Expect) row(c.usage, c.summary);
    out << "Expectations (expect FORM; wait-until FORM):\n";
    // The table's usages lack the leading word, so it is put in front here and counts towards the
    // column width.
    for (const ScenarioExpectation& e : kExpectations)
        row(std::string("expect ") + e.usage, e.summary);
    return out.str();
}

// Bad is returned for a condition that cannot be evaluated: an empty one, an unknown form or too
// few arguments. In these cases message is filled in here and the game's state is not looked at.
// Otherwise the result and the message are whatever the form's own check gives. The condition
// comes without the word expect, so its first word is the form's name.
Check CheckCondition(ScenarioRun& run, ScenarioArgs& condition, std::string& message,
                     const ScenarioExpectation** form) {
    if (condition.empty()) {
        message = "expected an expect form";
        return Check::Bad;
    }
    const ScenarioExpectation* e = FindScenarioExpectation(condition[0]);
    // Set before the null test, so an unknown form hands the caller null. An empty condition
    // returns earlier and leaves the caller's pointer untouched, so it should be initialised
    // before the call.
    if (form) *form = e;
    if (!e) {
        message = "unknown expectation '" + condition[0] + "'";
        return Check::Bad;
    }
    // Splits the condition again from its first word and skips the form's name, so the check sees
    // only its own arguments. For "position PATH 1 2 3", args[0] is PATH and the size is 4, just
    // what the row asks for.
    ScenarioArgs args(condition.Rest(0), 1);
    if (args.size() < e->minArgs) {
        // The hint spells the form with expect even when the condition came from another command.
        // "log-count 2" has one argument of two and yields "'expect log-count' needs 2
        // argument(s): expect log-count N TEXT".
        message = std::string("'expect ") + e->name + "' needs " + std::to_string(e->minArgs) +
                  " argument(s): expect " + e->usage;
        return Check::Bad;
    }
    return e->check(run, args, message);
}

}  // namespace sh
