/*
 * Plays a text script against a running game and stops at the first line that fails. Text from a
 * file or a caller goes line by line to one dispatcher, which matches the first word, acts on the
 * engine, host or store, and reports failure by returning false with a message. Frames run only
 * inside certain commands, such as the waits, press and load, so the order of lines decides what
 * the game has had time to do. Arguments are single words, except for a last free-text one cut
 * from the raw line.
 */
#include "main/Scenario.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "main/Game.h"
#include "platform/host/DesktopHost.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

namespace sh {

namespace {

// Runs of blanks collapse and no word is empty. A blank line gives an empty vector, which RunText
// skips before RunLine reads w[0].
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The text after the first n words of a line.
std::string Rest(const std::string& line, size_t n) {
    size_t pos = 0;
    // Each round skips blanks and then one word, leaving pos just past that word. For "expect text
    // Hud/Title Good night" and n = 3, pos ends after Hud/Title and the result is "Good night". A
    // line with nothing after its first n words gives an empty string.
    for (size_t i = 0; i < n; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return "";
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return "";
    }
    pos = line.find_first_not_of(" \t", pos);
    return pos == std::string::npos ? "" : line.substr(pos);
}

// Takes the whole word or nothing: strtod must stop at the terminator, so 1.5x fails. An empty
// string also stops at its terminator, hence the separate test for it. isfinite turns away inf,
// nan and values too large for a double, such as 1e999.
bool ParseDouble(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == 0 && !s.empty() && std::isfinite(v);
}

// The end pointer check makes 3.5 and 12abc fail although their first digits parse, and a number
// beyond 32 bits fails through ec. v may already have changed when this returns false, so use it
// only on success.
bool ParseInt(const std::string& s, int32_t& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Resolves PATH:Type in three steps, object, type and component, each with its own message. The
// split is at the last colon, so the path may hold colons itself: A:B/C:Lever gives path A:B/C and
// type Lever. Null means error is set; the object keeps ownership of the component.
Component* FindComponent(Engine& e, const std::string& refText, std::string& error) {
    const size_t colon = refText.rfind(':');
    if (colon == std::string::npos) {
        error = "expected PATH:Type, got '" + refText + "'";
        return nullptr;
    }
    GameObject* o = e.FindObject(refText.substr(0, colon));
    if (!o) {
        error = "no object at '" + refText.substr(0, colon) + "'";
        return nullptr;
    }
    const TypeInfo* t = TypeRegistry::Find(refText.substr(colon + 1));
    if (!t) {
        error = "unknown component type '" + refText.substr(colon + 1) + "'";
        return nullptr;
    }
    Component* c = o->GetComponent(*t);
    if (!c) error = "'" + o->Path() + "' has no " + t->name;
    return c;
}

// Calls fn on each component of o that implements Handler and returns how many did, so the caller
// can report an object with none. The cast asks at run time whether a component also has that
// interface. The calls are direct: they neither check that o is active nor pass on to its parents.
template <class Handler, class Fn>
int ForHandlers(GameObject* o, Fn fn) {
    int n = 0;
    for (auto& c : o->components())
        if (auto* h = dynamic_cast<Handler*>(c.get())) {
            fn(*h);
            ++n;
        }
    return n;
}

Json StoreJson(const PrefsStore& store) {
    // Starts as an object and not as null, so an empty store prints as {}. visit hands over each
    // value in its own type, which keeps numbers and strings apart in the checks.
    Json out = Json::object();
    for (const auto& [key, value] : store.Entries())
        std::visit([&](const auto& v) { out[key] = v; }, value);
    return out;
}

}  // namespace

// Nothing ties this text to RunLine, so a command added or changed there needs its line here too.
const char* Scenario::Help() {
    return R"(Scenario commands (one per line; '#' starts a comment):
  wait S                 run frames until S seconds of scaled time have passed
  wait-real S            run frames for S real seconds
  wait-frames N          run N frames
  key-down KEY | key-up KEY | press KEY     (keys: W, A, LeftShift, Escape, Space, Mouse0 ...)
  pointer X Y            move the pointer (canvas pixels, y up)
  click PATH             tap the button on the object at PATH
  pointer-enter PATH | pointer-exit PATH | pointer-down PATH | pointer-up PATH
  set-position PATH X Y Z
  set-active PATH true|false
  call PATH:Type METHOD [ARG]     call a registered method (ARG: int, float, true/false, text, object path)
  send OBJECT METHOD [TEXT]       deliver a host message to the active object named OBJECT
  load NAME|INDEX                 load a scene (switches at the end of the frame)
  host-answer TEXT | host-delay S set the desktop host's reward answer and delay
  print object PATH | print log | print timescale | print scene | print store | print host
  expect active PATH | expect inactive PATH | expect missing PATH
  expect field PATH:Type FIELD JSON
  expect text PATH TEXT           the Text on PATH shows exactly TEXT
  expect timescale V | expect scene NAME
  expect store KEY JSON | expect no-store KEY | expect store-empty
  expect log TEXT                 a game log line since the start contains TEXT (dropped lines count)
  expect no-log TEXT
  expect host-call NAME [COUNT]   the desktop host received NAME (exactly COUNT times)
)";
}

// Reads the whole file before anything runs and passes the path on as the name, so errors read
// path:line: message. An unreadable file gives a failed result, not an exception.
ScenarioResult Scenario::RunFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        ScenarioResult r;
        r.ok = false;
        r.errors.push_back(path + ": cannot read the scenario");
        return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return RunText(ss.str(), path);
}

// Runs lines until one fails or the game asks to quit, so errors holds at most one entry. A quit
// counts as a normal end: the remaining lines, expectations included, are not run and the result
// stays as it is.
ScenarioResult Scenario::RunText(const std::string& text, const std::string& name) {
    ScenarioResult result;
    // Capture must start before the first line, because print log and expect log read the captured
    // lines.
    game_.engine().logger().StartCapture();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the skips below, so blank and comment lines keep the reported number
        // equal to the line in the file.
        ++number;
        // Only a line whose first non-blank character is # is a comment. A later # stays part of
        // the text, so "expect text Hud/Count #3" compares with #3.
        if (const size_t hash = line.find('#');
            hash != std::string::npos && line.find_first_not_of(" \t") == hash)
            continue;
        auto words = Split(line);
        if (words.empty()) continue;
        std::string error;
        if (!RunLine(words, line, error)) {
            result.ok = false;
            result.errors.push_back(name + ":" + std::to_string(number) + ": " + error);
            break;  // later lines depend on this one
        }
        if (game_.engine().quitRequested()) break;
    }
    return result;
}

// Runs one command; w holds the words of line and must not be empty. error must come in empty,
// since many branches write their own message only if need() has not already set one. line is the
// complete raw line with the command word, so Rest(line, 3) skips the command and two arguments.
bool Scenario::RunLine(const std::vector<std::string>& w, const std::string& line,
                       std::string& error) {
    Engine& e = game_.engine();
    const std::string& cmd = w[0];
    // n counts the command word: need(3) asks for two arguments. Callers test it first, so that w
    // is not read past its end.
    auto need = [&](size_t n) {
        if (w.size() >= n) return true;
        error = "'" + cmd + "' needs " + std::to_string(n - 1) + " argument(s)";
        return false;
    };
    auto object = [&](const std::string& path) -> GameObject* {
        GameObject* o = e.FindObject(path);
        if (!o) error = "no object at '" + path + "'";
        return o;
    };

    if (cmd == "wait" || cmd == "wait-real") {
        double s;
        if (!need(2) || !ParseDouble(w[1], s) || s < 0) {
            if (error.empty()) error = "expected seconds, got '" + w[1] + "'";
            return false;
        }
        // Goes by real seconds, so it suits a game whose time scale is 0, where a plain wait would
        // fail.
        if (cmd == "wait-real") {
            e.RunFor(s);
            return true;
        }
        // The nanosecond taken off absorbs rounding in the summed clock: at 1/60 s a frame and
        // time scale 1, wait 0.1 ends after six frames even if their sum falls a hair short. wait
        // 0 runs no frame.
        const double target = e.clock().time + s - 1e-9;
        // Scaled time stands still at time scale 0, so unscaled time bounds the loop. wait 2 may
        // use 260 unscaled seconds, enough for a scale of 0.01, which needs 200.
        const double realLimit = e.clock().unscaledTime + s * 100 + 60;
        while (e.clock().time < target && !e.quitRequested()) {
            if (e.clock().unscaledTime > realLimit) {
                error = "scaled time does not advance (time scale " +
                        std::to_string(e.clock().timeScale) + ")";
                return false;
            }
            e.Frame();
        }
        return true;
    }
    if (cmd == "wait-frames") {
        int32_t n;
        if (!need(2) || !ParseInt(w[1], n) || n < 0) {
            if (error.empty()) error = "expected a frame count";
            return false;
        }
        e.RunFrames(n);
        return true;
    }
    if (cmd == "key-down" || cmd == "key-up" || cmd == "press") {
        if (!need(2)) return false;
        auto key = KeyFromName(w[1]);
        if (!key) {
            error = "unknown key '" + w[1] + "'";
            return false;
        }
        // key-down and key-up run no frame, so a key stays held across later commands until it is
        // released.
        if (cmd == "key-down")
            e.input().PressKey(*key);
        else if (cmd == "key-up")
            e.input().ReleaseKey(*key);
        else {
            // The frame between the two calls lets the game see the key held; without it the press
            // would be over before any frame ran.
            e.input().PressKey(*key);
            e.Frame();
            e.input().ReleaseKey(*key);
        }
        return true;
    }
    if (cmd == "pointer") {
        double x, y;
        if (!need(3) || !ParseDouble(w[1], x) || !ParseDouble(w[2], y)) {
            if (error.empty()) error = "expected X Y";
            return false;
        }
        // Sets the position alone. The pointer-enter, pointer-exit, pointer-down and pointer-up
        // commands copy it into their event, so a script that cares about it sets it first.
        e.input().SetPointer(Vec2(float(x), float(y)));
        return true;
    }
    if (cmd == "click") {
        if (!need(2)) return false;
        GameObject* o = object(w[1]);
        if (!o) return false;
        // Tested ahead of the tap so that a hidden or disabled button gets its own message. An
        // object without a Button goes on to ClickByPath, which decides whether it takes a tap.
        if (!o->activeInHierarchy()) {
            error = "the button '" + w[1] + "' is not shown";
            return false;
        }
        if (Button* b = o->GetComponent<Button>(); b && !b->IsInteractable()) {
            error = "the button '" + w[1] + "' is not interactable";
            return false;
        }
        // A real tap: enter, down, up, click, leave, through the event system.
        if (!ClickByPath(e, w[1])) {
            error = "'" + w[1] + "' takes no tap (no button or pointer handler)";
            return false;
        }
        return true;
    }
    if (cmd == "pointer-enter" || cmd == "pointer-exit" || cmd == "pointer-down" ||
        cmd == "pointer-up") {
        if (!need(2)) return false;
        GameObject* o = object(w[1]);
        if (!o) return false;
        // Unlike click, this sends one phase alone, straight to the object's own components, so a
        // script can hold a press: pointer-down, wait 1, pointer-up.
        PointerEventData data;
        data.position = e.input().pointer();
        int n = 0;
        if (cmd == "pointer-enter")
            n = ForHandlers<IPointerEnterHandler>(o, [&](auto& h) { h.OnPointerEnter(data); });
        if (cmd == "pointer-exit")
            n = ForHandlers<IPointerExitHandler>(o, [&](auto& h) { h.OnPointerExit(data); });
        if (cmd == "pointer-down")
            n = ForHandlers<IPointerDownHandler>(o, [&](auto& h) { h.OnPointerDown(data); });
        if (cmd == "pointer-up")
            n = ForHandlers<IPointerUpHandler>(o, [&](auto& h) { h.OnPointerUp(data); });
        // No handler is a failure, so a line aimed at the wrong object cannot pass unnoticed.
        if (n == 0) {
            error = "'" + w[1] + "' has no handler for " + cmd;
            return false;
        }
        return true;
    }
    if (cmd == "set-position") {
        double x, y, z;
        if (!need(5) || !ParseDouble(w[2], x) || !ParseDouble(w[3], y) || !ParseDouble(w[4], z)) {
            if (error.empty()) error = "expected PATH X Y Z";
            return false;
        }
        GameObject* o = object(w[1]);
        if (!o) return false;
        o->transform()->SetPosition(Vec3(float(x), float(y), float(z)));
        return true;
    }
    if (cmd == "set-active") {
        if (!need(3)) return false;
        GameObject* o = object(w[1]);
        if (!o) return false;
        // Only the exact word true activates; any other word deactivates.
        o->SetActive(w[2] == "true");
        return true;
    }
    if (cmd == "call") {
        if (!need(3)) return false;
        Component* c = FindComponent(e, w[1], error);
        if (!c) return false;
        // The argument is the rest of the raw line, so text and object paths may hold spaces here,
        // while PATH:Type and the method name are single words.
        const std::string arg = Rest(line, 3);
        const TypeInfo& t = c->Type();
        MethodArg value;
        const MethodInfo* m = nullptr;
        int32_t i;
        double d;
        // The first kind that fits the text and has a registered method wins, in the order Int,
        // Float, Bool, String, Object. For the argument 3, an Int method gets 3; if only a Float
        // one exists, the failed lookup falls through and it gets 3.0; if only a String one
        // exists, it gets the text. An object path comes last, so a String method of the same name
        // takes it first.
        if (arg.empty()) {
            m = t.FindMethod(w[2], ArgKind::None);
        } else if (ParseInt(arg, i) && (m = t.FindMethod(w[2], ArgKind::Int))) {
            value = i;
        } else if (ParseDouble(arg, d) && (m = t.FindMethod(w[2], ArgKind::Float))) {
            value = float(d);
        } else if ((arg == "true" || arg == "false") && (m = t.FindMethod(w[2], ArgKind::Bool))) {
            value = arg == "true";
        } else if ((m = t.FindMethod(w[2], ArgKind::String))) {
            value = arg;
        } else if ((m = t.FindMethod(w[2], ArgKind::Object))) {
            GameObject* o = object(arg);
            if (!o) return false;
            value = Ref<GameObject>(o);
        }
        if (!m) {
            error = t.name + " has no registered method '" + w[2] + "' taking " +
                    (arg.empty() ? "no argument" : "'" + arg + "'");
            return false;
        }
        CallMethod(*c, *m, value);
        return true;
    }
    if (cmd == "send") {
        if (!need(3)) return false;
        // Zero takers is a failure. TEXT may be left out, and the message then carries an empty
        // string.
        if (e.SendMessage(w[1], w[2], Rest(line, 3)) == 0) {
            error = "no component of '" + w[1] + "' took " + w[2];
            return false;
        }
        return true;
    }
    if (cmd == "load") {
        if (!need(2)) return false;
        int32_t index;
        // A word that parses fully as an integer is a build index; anything else is a scene name.
        const bool ok =
            ParseInt(w[1], index) ? e.scenes().LoadScene(index) : e.scenes().LoadScene(w[1]);
        if (!ok) {
            error = "no scene '" + w[1] + "' in the build list";
            return false;
        }
        // The switch happens at the end of a frame, so one runs here to let the next line work on
        // the new scene.
        e.Frame();
        return true;
    }
    if (cmd == "host-answer" || cmd == "host-delay") {
        // The cast gives null both for no host and for a host of another kind, so one test covers
        // the two.
        auto* host = dynamic_cast<DesktopHost*>(game_.host());
        if (!host) {
            error = "the desktop host is not in use";
            return false;
        }
        if (cmd == "host-answer") {
            // Takes everything after the command, inner spaces included; with no text the answer
            // becomes empty.
            host->Settings().rewardAnswer = Rest(line, 1);
        } else {
            double s;
            if (!need(2) || !ParseDouble(w[1], s)) {
                if (error.empty()) error = "expected seconds";
                return false;
            }
            host->Settings().rewardDelaySeconds = s;
        }
        return true;
    }
    if (cmd == "print") {
        if (!need(2)) return false;
        const std::string& what = w[1];
        if (what == "object") {
            if (!need(3)) return false;
            GameObject* o = object(w[2]);
            if (!o) return false;
            out_ << o->Dump().dump(2) << "\n";
        } else if (what == "log") {
            const auto& lines = e.logger().Captured();
            // Starts at the mark left by the last print, so lines already shown are not repeated:
            // after ten lines logMark_ is 10 and the next print begins at index 10.
            for (size_t i = logMark_; i < lines.size(); ++i)
                out_ << "[" << (lines[i].channel == LogChannel::Engine ? "engine " : "")
                     << ToString(lines[i].level) << (lines[i].dropped ? ", dropped" : "") << "] "
                     << lines[i].text << "\n";
            logMark_ = lines.size();
        } else if (what == "timescale") {
            out_ << "timescale " << e.clock().timeScale << "\n";
        } else if (what == "scene") {
            out_ << "scene " << e.scenes().activeSceneName() << " ("
                 << e.scenes().activeSceneBuildIndex() << ")\n";
        } else if (what == "store") {
            out_ << StoreJson(game_.store()).dump(2) << "\n";
        } else if (what == "host") {
            auto* host = dynamic_cast<DesktopHost*>(game_.host());
            if (!host) {
                error = "the desktop host is not in use";
                return false;
            }
            for (const auto& c : host->Calls()) out_ << "host " << c << "\n";
        } else {
            error = "unknown print '" + what + "'";
            return false;
        }
        return true;
    }
    if (cmd == "expect") {
        if (!need(2)) return false;
        const std::string& what = w[1];
        if (what == "active" || what == "inactive" || what == "missing") {
            if (!need(3)) return false;
            // The lookup has to find inactive objects as well, so missing means that no such
            // object exists, not that it is hidden.
            GameObject* o = e.FindObject(w[2]);
            if (what == "missing") {
                if (o) error = "expected no object at '" + w[2] + "'";
                return !o;
            }
            if (!o) {
                error = "no object at '" + w[2] + "'";
                return false;
            }
            const bool want = what == "active";
            // Parents count too: an object switched on under an inactive parent is inactive here.
            if (o->activeInHierarchy() != want) {
                error = "expected '" + w[2] + "' to be " + what;
                return false;
            }
            return true;
        }
        if (what == "field") {
            if (!need(5)) return false;
            Component* c = FindComponent(e, w[2], error);
            if (!c) return false;
            const FieldInfo* f = c->Type().FindField(w[3]);
            if (!f) {
                error = c->Type().name + " has no field '" + w[3] + "'";
                return false;
            }
            // The value is the rest of the line, so it may hold spaces, and a string needs its
            // JSON quotes. Parsing is told not to throw; malformed text comes back as a discarded
            // value, caught below.
            const Json want = Json::parse(Rest(line, 4), nullptr, false);
            if (want.is_discarded()) {
                error = "expected a JSON value, got '" + Rest(line, 4) + "'";
                return false;
            }
            // access locates the field in this component and ops turns it into JSON, so one
            // comparison serves fields of different types.
            const Json got = f->ops->Dump(f->access(c));
            if (got != want) {
                error = w[2] + "." + w[3] + " is " + got.dump() + ", expected " + want.dump();
                return false;
            }
            return true;
        }
        if (what == "text") {
            if (!need(3)) return false;
            GameObject* o = object(w[2]);
            if (!o) return false;
            Text* t = o->GetComponent<Text>();
            if (!t) {
                error = "'" + w[2] + "' has no Text";
                return false;
            }
            // Blanks before the text are dropped, but inner and trailing ones count. With TEXT
            // left out, want is empty and the line checks for an empty label.
            const std::string want = Rest(line, 3);
            if (t->text != want) {
                error = "'" + w[2] + "' shows \"" + t->text + "\", expected \"" + want + "\"";
                return false;
            }
            return true;
        }
        if (what == "timescale") {
            double v;
            if (!need(3) || !ParseDouble(w[2], v)) {
                if (error.empty()) error = "expected a number";
                return false;
            }
            // The tolerance is there because a scale such as 0.1 has no exact binary form.
            if (std::fabs(e.clock().timeScale - v) > 1e-6) {
                error =
                    "time scale is " + std::to_string(e.clock().timeScale) + ", expected " + w[2];
                return false;
            }
            return true;
        }
        if (what == "scene") {
            if (!need(3)) return false;
            if (e.scenes().activeSceneName() != w[2]) {
                error = "active scene is '" + e.scenes().activeSceneName() + "', expected '" +
                        w[2] + "'";
                return false;
            }
            return true;
        }
        if (what == "store-empty") {
            const Json all = StoreJson(game_.store());
            if (!all.empty()) {
                error = "the store is not empty: " + all.dump();
                return false;
            }
            return true;
        }
        if (what == "store" || what == "no-store") {
            if (!need(3)) return false;
            const Json all = StoreJson(game_.store());
            const bool has = all.contains(w[2]);
            if (what == "no-store") {
                if (has) error = "the store holds " + w[2] + " = " + all[w[2]].dump();
                return !has;
            }
            // no-store has returned by now, so only store needs a value to compare with.
            if (!need(4)) return false;
            const Json want = Json::parse(Rest(line, 3), nullptr, false);
            // has must be tested first: all is const, and indexing a const JSON object with an
            // absent key is undefined. The message below guards its lookup the same way.
            if (!has || all[w[2]] != want) {
                error = "store " + w[2] + " is " +
                        (has ? all[w[2]].dump() : std::string("absent")) + ", expected " +
                        Rest(line, 3);
                return false;
            }
            return true;
        }
        if (what == "log" || what == "no-log") {
            const std::string want = Rest(line, 2);
            bool found = false;
            // Searches all captured lines, including those print log has already shown. The text
            // may match anywhere in a line, so an empty TEXT matches any line.
            for (const auto& l : e.logger().Captured())
                if (l.text.find(want) != std::string::npos) found = true;
            // One test serves both words: log fails when found is false, no-log when it is true.
            if (found != (what == "log")) {
                error = what == "log" ? "no log line contains \"" + want + "\""
                                      : "a log line contains \"" + want + "\"";
                return false;
            }
            return true;
        }
        if (what == "host-call") {
            if (!need(3)) return false;
            auto* host = dynamic_cast<DesktopHost*>(game_.host());
            if (!host) {
                error = "the desktop host is not in use";
                return false;
            }
            int32_t count = 0;
            // Each comparison adds 0 or 1, and the recorded call must equal NAME in full.
            for (const auto& c : host->Calls()) count += c == w[2];
            // -1 means that no COUNT was given, and then one call or more passes. With COUNT 2,
            // three calls fail; COUNT 0 demands that there were none.
            int32_t want = -1;
            if (w.size() >= 4 && !ParseInt(w[3], want)) {
                error = "expected a count";
                return false;
            }
            if (want < 0 ? count == 0 : count != want) {
                error = "the host received " + w[2] + " " + std::to_string(count) + " time(s)" +
                        (want < 0 ? "" : ", expected " + std::to_string(want));
                return false;
            }
            return true;
        }
        // A misspelt expectation ends here and fails, so it cannot pass as a check that held.
        error = "unknown expectation '" + what + "'";
        return false;
    }
    error = "unknown command '" + cmd + "'";
    return false;
}

}  // namespace sh
