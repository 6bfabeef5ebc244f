// Parses the executable's options with CLI11. Numbers are read strictly (the whole text, in
// range, finite), since a value the game cannot use must stop it with the option named rather
// than play something else.
#include "main/CommandLine.h"

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/store/PrefsStore.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <sstream>
#include <string_view>

#ifndef SH_APP_VERSION
// Used only when the build defines no version of its own; --version then prints "sneakhouse 0".
#define SH_APP_VERSION "0"
#endif

namespace sh {

namespace {

// Makes the reader an option runs on its raw text. The target is held by reference and must
// outlive the parse, while the name and bounds are copied into the reader, which is called long
// after this function has returned.
template <class T>
std::function<void(const std::string&)> Integer(const std::string& name, T& target, T min, T max) {
    return [&target, name, min, max](const std::string& text) {
        T value{};
        const char* end = text.data() + text.size();
        const auto [stop, ec] = std::from_chars(text.data(), end, value);
        // from_chars reports empty text, a leading space or plus, and a number too big for T
        // through ec. Trailing characters show as stop short of end: "60x" reads 60 and stops at
        // the x. The bounds come last, so --fps-cap 0 parses well and still fails against its
        // minimum of 1.
        if (ec != std::errc() || stop != end || value < min || value > max) {
            throw CLI::ValidationError(name, "expected a whole number from " + std::to_string(min) +
                                                 " to " + std::to_string(max) + ", got \"" + text +
                                                 "\"");
        }
        // Reached only once every check has passed, so a refused text leaves the target's earlier
        // value alone.
        target = value;
    };
}

// The floating-point twin of Integer, with the same lifetime rule for target. Passing minIncluded
// as false shuts out the lower bound itself, which --frame-time needs: zero would otherwise reach
// the division at the end of ParseCommandLine.
std::function<void(const std::string&)> Real(const std::string& name, double& target, double min,
                                             double max, bool minIncluded = true) {
    return [&target, name, min, max, minIncluded](const std::string& text) {
        double value = 0;
        const bool read = ParseDecimal(text, value);
        // A NaN compares false either way, so it counts as below the minimum and is refused.
        const bool aboveMin = minIncluded ? value >= min : value > min;
        if (!read || !aboveMin || value > max) {
            // A stream prints bounds in short form, where std::to_string would add six decimals:
            // --frame-time reads "above 0 to 1" and --seconds "from 0 to 1e+06".
            std::ostringstream range;
            range << (minIncluded ? "from " : "above ") << min << " to " << max;
            throw CLI::ValidationError(
                name, "expected a number " + range.str() + ", got \"" + text + "\"");
        }
        target = value;
    };
}

// "WxH" (or "WXH"), each side a plain whole number the window can take: no sign, no spaces, and
// nothing that wraps round to a size nobody asked for.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    // The --window error message spells this limit out by hand, so change the two together.
    constexpr int kLargest = 16384;
    // Splits at the first x only. In "1280x720x2" the second side is then "720x2", which fails
    // because from_chars stops before its end.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto side = [](std::string_view digits, int& value) {
        // from_chars would take a minus sign for an int, so the first character has to be a digit
        // before it is called. This also settles an empty side, as in "x720".
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return false;
        const char* end = digits.data() + digits.size();
        const auto [stop, ec] = std::from_chars(digits.data(), end, value);
        // A side too large for an int sets ec instead of wrapping: 4294967297 is refused, not read
        // as 1.
        return ec == std::errc() && stop == end && value >= 1 && value <= kLargest;
    };
    // Both sides are read into locals first, so width and height change together or not at all.
    int w = 0, h = 0;
    const std::string_view all(text);
    // With nothing after the x, as in "1280x", x + 1 equals the length; substr then gives an empty
    // view rather than throwing, and side refuses it.
    if (!side(all.substr(0, x), w) || !side(all.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

// Lets a reader that writes a plain T fill a std::optional. The scratch passed here must be the
// same variable that read writes to, and both references must last until parsing ends.
template <class T>
std::function<void(const std::string&)> Optional(std::function<void(const std::string&)> read,
                                                 T& scratch, std::optional<T>& target) {
    return [read, &scratch, &target](const std::string& text) {
        // A bad text throws here, before the copy, so target stays empty and an option that was
        // never given can be told from one given as 0.
        read(text);
        target = scratch;
    };
}

// Landing place for the numbers that Optional copies on. ParseCommandLine owns it for the whole
// parse, because the readers keep references into it.
struct Scratch {
    int64_t frames = 0;
    double seconds = 0;
};

// The one table of options. A new option is one entry here and a field in CommandLine.
void AddOptions(CLI::App& app, CommandLine& line, Scratch& scratch) {
    GameOptions& g = line.game;
    app.add_flag("--headless", g.headless, "run without a window (the window is the default)");
    // Writes the value ParseCommandLine has already set, so on its own it changes nothing.
    app.add_flag_callback(
        "--windowed", [&g] { g.headless = false; }, "open the window (the default)");
    WindowSettings& w = line.window;
    app.add_option_function<std::string>(
           "--window",
           [&w](const std::string& text) {
               if (!ParseWindowSize(text, w.window.width, w.window.height)) {
                   throw CLI::ValidationError(
                       "--window",
                       "expected WxH such as 1280x720, each side from 1 to 16384, got \"" + text +
                           "\"");
               }
           },
           "the window's size (default 1280x720)")
        ->type_name("WxH");
    app.add_flag("--fullscreen", w.window.fullscreen, "start full screen (F11 toggles)");
    app.add_flag("--touch", w.window.touch,
                 "touch controls: a stick on the left half, look on the right");
    app.add_option("--screenshot", w.screenshot,
                   "write a PNG after the run's frames or the scenario's end")
        ->type_name("FILE");
    // Taken as a string so that CLI11 does no conversion of its own and Integer alone decides what
    // counts as a number. The other numeric options do the same.
    app.add_option_function<std::string>("--fps-cap", Integer<int>("--fps-cap", w.fpsCap, 1, 1000),
                                         "at most N frames a second")
        ->type_name("N");
    app.add_flag_callback(
        "--no-vsync", [&w] { w.window.vsync = false; }, "do not wait for the display's refresh");
    app.add_flag("--frame-stats", w.frameStats,
                 "print the window's frame times and draw calls at the end");
    app.add_flag("--dev-overlay", w.devOverlay, "open the developer overlay at start (F1 toggles)");
    // Kept in a variable because --seconds below names it as the option it cannot be combined
    // with.
    auto* frames = app.add_option_function<std::string>(
        "--frames",
        Optional(Integer<int64_t>("--frames", scratch.frames, 0, kMaxFrames), scratch.frames,
                 line.frames),
        "how many frames to run");
    frames->type_name("N");
    app.add_option_function<std::string>(
           "--seconds",
           Optional(Real("--seconds", scratch.seconds, 0, kMaxSeconds), scratch.seconds,
                    line.seconds),
           "how many seconds of frames to run (default 10)")
        ->type_name("S")
        ->excludes(frames);
    app.add_option_function<std::string>("--frame-time",
                                         Real("--frame-time", g.frameTime, 0, 1, false),
                                         "seconds per frame (default 1/60)")
        ->type_name("S");
    // Has to be registered before --bot, whose excludes() looks it up by name and would throw if
    // it were not there yet.
    app.add_option("--scenario", line.scenario, "drive the game with a scenario script")
        ->type_name("FILE");
    app.add_option_function<std::string>(
           "--bot",
           [&line](const std::string& text) {
               if (text != "story" && text != "careless" && text != "levels")
                   throw CLI::ValidationError(
                       "--bot", "expected story, careless or levels, got \"" + text + "\"");
               line.bot = text;
           },
           "a bot plays through the controls, from a fresh store in --data-dir: the story, or "
           "the levels from the menu's level grid")
        ->type_name("story|careless|levels")
        ->excludes(app.get_option("--scenario"));
    app.add_option("--assets-dir", g.assetsDir,
                   "where the scenes, pieces and sprites are (else SH_ASSETS_DIR, else the "
                   "installed or built-in folder)")
        ->type_name("DIR");
    app.add_option("--data-dir", g.dataDir, "where the saved progress lives")->type_name("DIR");
    app.add_flag("--fresh-data", g.freshData,
                 "start from an empty store (removes the game's own files from DIR)");
    // The bounds span the whole type, so only the parse itself can fail: for an unsigned type
    // from_chars takes no minus, and "-1" is refused rather than becoming the largest seed.
    app.add_option_function<std::string>("--seed",
                                         Integer<uint64_t>("--seed", g.seed, 0, UINT64_MAX),
                                         "seed of the random source")
        ->type_name("N");
    app.add_option_function<std::string>(
           "--host",
           [&g](const std::string& text) {
               // The accepted spellings come from ToString, but the list of kinds, the error text
               // and the type name are written out here; a new HostKind has to be added to all
               // three.
               for (HostKind kind : {HostKind::None, HostKind::Desktop, HostKind::Jvm}) {
                   if (text == ToString(kind)) {
                       g.host.kind = kind;
                       return;
                   }
               }
               throw CLI::ValidationError("--host",
                                          "expected none, desktop or jvm, got \"" + text + "\"");
           },
           "the advert host (default desktop)")
        ->type_name("none|desktop|jvm");
    app.add_option_function<std::string>(
           "--platform-name", [&g](const std::string& text) { g.host.desktop.platformName = text; },
           "the desktop host's store name (VIVO, MI, OPPO)")
        ->type_name("NAME");
    app.add_option("--reward-answer", g.host.desktop.rewardAnswer,
                   "what the desktop host answers a rewarded video with (default Reward)")
        ->type_name("TEXT");
    app.add_flag("--check-scenes", line.checkScenes,
                 "validate every scene of the build list and exit");
    app.add_flag_callback(
        "--quiet", [&g] { g.echoLog = false; }, "no log lines on standard error");
}

// Shows the default places, worked out when help is printed. An --assets-dir or --data-dir on the
// same command line does not change them.
std::string Where() {
    const Logger::FileLimits limits;
    return "Assets: " + Game::DefaultAssetsDir() +
           " (or --assets-dir)\nSaved progress: " + PrefsStore::DefaultDataDir() +
           " (or --data-dir)\nLog: " + Logger::DefaultFile() + " (rotated past " +
           std::to_string(limits.maxBytes / 1024) + " KiB; the last " +
           std::to_string(limits.keep) + " are kept)\n";
}

// The controls, from the binding table the game plays by, so the help cannot drift from it.
std::string Controls() {
    const Input input;
    // Joins the labels of every binding of one action with " or ", taking either gamepad keys or
    // the rest, never both. An action with no such binding gives an empty string.
    auto keys = [&](InputAction a, bool pad = false) {
        std::string text;
        for (const Binding& b : input.bindings())
            if (b.action == a && IsPadKey(b.key) == pad)
                text += (text.empty() ? "" : " or ") + std::string(KeyLabel(b.key));
        return text;
    };
    auto pad = [&](InputAction a) { return keys(a, true); };
    // The four walking keys are joined with nothing between them, so single letters read as one
    // word. The mouse, Left Alt, F1, F11 and menu texts are fixed words, not taken from the
    // bindings.
    return "Controls:\n  " + keys(InputAction::MoveForward) + keys(InputAction::MoveLeft) +
           keys(InputAction::MoveBack) + keys(InputAction::MoveRight) +
           "  walk; the mouse looks; " + keys(InputAction::Run) + " runs; " +
           keys(InputAction::Jump) + " jumps\n  " + keys(InputAction::PickUp) +
           "  pick up what the prompt under the crosshair offers\n  " +
           keys(InputAction::Interact) + "  open or close the door in front\n  " +
           keys(InputAction::Throw) + " (hold)  charge, let go to throw what you carry; " +
           keys(InputAction::Drop) + " drops it\n  " + keys(InputAction::Tasks) +
           "  the task list; " + keys(InputAction::Hint) + "  a hint; " + keys(InputAction::Pause) +
           "  the menu (pauses)\n" +
           "  Left Alt (hold)  frees the pointer to click the HUD; F1 the developer overlay; " +
           "F11 full screen\n  With --touch or a touch screen: the left half walks, the right " +
           "half looks.\n  A gamepad: the left stick walks, the right one looks;\n  " +
           pad(InputAction::Jump) + " jumps, " + pad(InputAction::Interact) +
           " opens doors and picks up, " + pad(InputAction::Throw) + " (hold) throws, " +
           pad(InputAction::Drop) + " drops, " + pad(InputAction::Tasks) + " the task list, " +
           pad(InputAction::Run) + " runs, " + pad(InputAction::Pause) +
           " pauses;\n  in menus the d-pad or the stick moves the highlight, A presses, B goes "
           "back.\n";
}

}  // namespace

// Fills line in place and reports through the outcome. Use line only when run is true: after an
// error it may hold the options read before the bad one. args does not include the program's name.
CommandLineOutcome ParseCommandLine(const std::vector<std::string>& args, CommandLine& line,
                                    const std::string& helpTail) {
    CLI::App app{"Sneak House: sneak into the neighbour's house and play your pranks.",
                 "sneakhouse"};
    app.set_version_flag("--version", std::string("sneakhouse ") + SH_APP_VERSION);
    Scratch scratch;
    // The window unless --headless says otherwise (or no display is there, found later).
    line.game.headless = false;
    AddOptions(app, line, scratch);

    // CLI11 expects the program name first, as in main. The other pointers borrow from the strings
    // in args, so args must stay unchanged until parse returns.
    std::vector<const char*> argv{"sneakhouse"};
    for (const auto& a : args) argv.push_back(a.c_str());
    CommandLineOutcome outcome;
    // CLI11 signals help and version by throwing, and both types derive from ParseError, so their
    // handlers must stand before the general one or they would end as errors with status 2.
    try {
        app.parse(int(argv.size()), argv.data());
        // Any throw skips this line, which leaves run false; help and version also keep exit code
        // 0.
        outcome.run = true;
    } catch (const CLI::CallForHelp&) {
        outcome.out = app.help() + "\n" + Where();
        if (!helpTail.empty()) outcome.out += "\n" + helpTail;
        outcome.out += "\n" + Controls();
    } catch (const CLI::CallForVersion& e) {
        outcome.out = std::string(e.what()) + "\n";
    } catch (const CLI::ParseError& e) {
        outcome.exitCode = 2;
        outcome.err =
            "sneakhouse: " + std::string(e.what()) + "\nRun with --help for more information.\n";
    }
    // A finished story wipes the store, so a bot never plays on the player's own saves.
    if (outcome.run && !line.bot.empty()) {
        // Checked after the parse, since --data-dir may follow --bot on the command line.
        // Resetting the outcome takes back the run already granted.
        if (line.game.dataDir.empty()) {
            outcome = {};
            outcome.exitCode = 2;
            outcome.err =
                "sneakhouse: --bot needs --data-dir: a bot's game would wipe your saved "
                "progress\n";
            return outcome;
        }
        // Forced even without --fresh-data, so a bot starts from an empty store; Game then wipes
        // the named folder before loading it.
        line.game.freshData = true;
    }
    // A time in seconds turns into frames; bound that count too, whatever the frame time.
    if (outcome.run && line.seconds && *line.seconds / line.game.frameTime > double(kMaxFrames)) {
        outcome = {};
        outcome.exitCode = 2;
        outcome.err = "sneakhouse: --seconds: " + FixedText(*line.seconds) +
                      " seconds at a frame time of " + FixedText(line.game.frameTime) +
                      " is more than " + std::to_string(kMaxFrames) + " frames\n";
    }
    return outcome;
}

}  // namespace sh
