// Commands that set up a case or reach past the controls: placing and showing objects, stored
// values and fields, calls by name, host messages and answers, scene loads, and printing.
#include "main/Game.h"
#include "main/scenario/ScenarioCommands.h"
#include "main/scenario/ScenarioHost.h"
#include "main/scenario/ScenarioJson.h"
#include "platform/core/LoadContext.h"
#include "platform/store/PrefsStore.h"

#include <ostream>

namespace sh::scenario {

namespace {

// Used for printing objects and the store, where the output should not be cut short: no length
// limit, and twice the default depth.
JsonPrintOptions Full() {
    JsonPrintOptions o;
    o.indent = 2;
    o.maxDepth = 64;
    o.maxLength = 0;
    return o;
}

// Goes before any use of `run.host`, which may be null. Callers chain it with && so that the host
// is not touched when it fails.
bool NeedHost(ScenarioRun& run, std::string& error) {
    if (run.host) return true;
    error = "the game runs without a host (--host none)";
    return false;
}

}  // namespace

// A successful ParseVec3 from word 1 proves there are at least four words, so reading a[0]
// afterwards is within range.
bool SetPosition(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Vec3 p;
    if (!ParseVec3(a, 1, p)) {
        error = "expected PATH X Y Z";
        return false;
    }
    GameObject* o = FindPath(run.engine, a[0], &error);
    if (!o) return false;
    o->transform()->SetPosition(p);
    return true;
}

// Reads a[0] and a[1] without checking the count, so it relies on being given two words. The flag
// is parsed before the lookup, and a bad one leaves the object unchanged.
bool SetActive(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    bool on;
    if (!ParseBool(a[1], on)) {
        error = "expected true or false, got '" + a[1] + "'";
        return false;
    }
    GameObject* o = FindPath(run.engine, a[0], &error);
    if (!o) return false;
    o->SetActive(on);
    return true;
}

// The JSON form of the value picks the stored type: 5 is stored as an integer, 5.0 as a float and
// "5" in quotes as a text. Booleans, null, arrays and objects are refused.
bool StoreSet(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    const auto value = ParseJsonArg(a.Rest(1), error);
    if (!value) return false;
    PrefsStore& store = run.game.store();
    // An integer outside the 32-bit range, such as 3000000000, falls through to the float branch.
    if (value->is_number_integer() && value->get<int64_t>() >= INT32_MIN &&
        value->get<int64_t>() <= INT32_MAX) {
        store.SetInt(a[0], value->get<int32_t>());
    } else if (value->is_number()) {
        store.SetFloat(a[0], value->get<float>());
    } else if (value->is_string()) {
        store.SetString(a[0], value->get_ref<const std::string&>());
    } else {
        error = "the store holds integers, numbers and texts, not " + PrintJson(*value);
        return false;
    }
    return true;
}

bool Save(ScenarioRun& run, ScenarioArgs&, std::string& error) {
    PrefsStore& store = run.game.store();
    if (!store.Save()) {
        error = "the save failed: " + store.lastError();
        return false;
    }
    // Flushed at once: a harness that kills the game reads what was acknowledged from here.
    run.out << "saved generation " << store.generation() << std::endl;
    return true;
}

// Sets a field through the field's own loader, from a JSON value that takes up the rest of the
// line. The context carries the object path, component and field being loaded and collects the
// problems; the first of them becomes the error.
bool FieldSet(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Component* c = FindComponentRef(run.engine, a[0], error);
    if (!c) return false;
    const FieldInfo* f = c->Type().FindField(a[1]);
    if (!f) {
        error = c->Type().name + " has no field '" + a[1] + "'";
        return false;
    }
    const auto value = ParseJsonArg(a.Rest(2), error);
    if (!value) return false;
    Engine& e = run.engine;
    LoadContext ctx("scenario", &e.assets());
    ctx.objectPath = c->gameObject()->Path();
    ctx.component = c->Type().name;
    ctx.field = f->name;
    // Lets a value name an object by the same path syntax the commands use. An unknown path gives
    // null here, without an error text.
    ctx.resolve = [&e](std::string_view path) { return FindPath(e, path); };
    f->ops->Load(f->access(c), *value, ctx);
    // Has to come before the check below, so that problems recorded by deferred work are counted
    // too.
    ctx.RunDeferred();
    if (!ctx.problems.empty()) {
        error = a[0] + "." + a[1] + ": " + ctx.problems.front().message;
        return false;
    }
    return true;
}

// Picks the overload by trying argument kinds in a fixed order: integer, float, bool, text,
// object. Each step needs both a parse and a registered method, so "3" goes to an Int method if
// there is one, else to a Float one as 3.0, else to a String one as text.
bool Call(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Component* c = FindComponentRef(run.engine, a[0], error);
    if (!c) return false;
    const std::string arg = a.Rest(2);
    const std::string& name = a[1];
    const TypeInfo& t = c->Type();
    MethodArg value;
    const MethodInfo* m = nullptr;
    int32_t i;
    double d;
    bool b;
    // With no argument only a method without parameters will do; the other kinds are not tried.
    if (arg.empty()) {
        m = t.FindMethod(name, ArgKind::None);
    } else if (ParseCount(arg, i) && (m = t.FindMethod(name, ArgKind::Int))) {
        value = i;
    } else if (ParseNumber(arg, d) && (m = t.FindMethod(name, ArgKind::Float))) {
        value = float(d);
    } else if (ParseBool(arg, b) && (m = t.FindMethod(name, ArgKind::Bool))) {
        value = b;
    } else if ((m = t.FindMethod(name, ArgKind::String))) {
        // Text accepts whatever is left, so an Object method is reached only when no String method
        // has this name.
        value = arg;
    } else if ((m = t.FindMethod(name, ArgKind::Object))) {
        GameObject* o = FindPath(run.engine, arg, &error);
        // The method exists but its object does not, so the error from FindPath is kept instead of
        // the one about a missing method.
        if (!o) return false;
        value = Ref<GameObject>(o);
    }
    if (!m) {
        error = t.name + " has no registered method '" + name + "' taking " +
                (arg.empty() ? "no argument" : "'" + arg + "'");
        return false;
    }
    CallMethod(*c, *m, value);
    return true;
}

// A message that no component took counts as a failure, so a mistyped object or method name does
// not pass silently.
bool Send(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    if (run.engine.SendMessage(a[0], a[1], a.Rest(2)) == 0) {
        error = "no component of '" + a[0] + "' took " + a[1];
        return false;
    }
    return true;
}

// A word that parses as a whole number is a build index, anything else a scene name. A scene named
// "3" therefore cannot be loaded by name here.
bool Load(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Engine& e = run.engine;
    int32_t index;
    const bool ok =
        ParseCount(a[0], index) ? e.scenes().LoadScene(index) : e.scenes().LoadScene(a[0]);
    if (!ok) {
        error = "no scene '" + a[0] + "' in the build list";
        return false;
    }
    // Runs one frame before returning, so the next command sees the state after it.
    e.Frame();
    return true;
}

bool HostAnswer(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    return NeedHost(run, error) && run.host->SetRewardAnswer(a.Rest(0), error);
}

// Zero is allowed. The number is checked before the host, so a bad one is reported even when there
// is no host.
bool HostDelay(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double s;
    if (!ParseNumber(a[0], s) || s < 0) {
        error = "expected seconds, got '" + a[0] + "'";
        return false;
    }
    return NeedHost(run, error) && run.host->SetRewardDelay(s, error);
}

// The first word chooses what to print, and an unknown one is an error. Everything goes to the
// run's stream, not to the game's log.
bool Print(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Engine& e = run.engine;
    std::ostream& out = run.out;
    const std::string& what = a[0];
    if (what == "object") {
        if (a.size() < 2) {
            error = "expected print object PATH";
            return false;
        }
        GameObject* o = FindPath(e, a[1], &error);
        if (!o) return false;
        out << PrintJson(o->Dump(), Full()) << "\n";
    } else if (what == "log") {
        const auto& lines = e.logger().Captured();
        // Starts after the lines shown earlier: if five were printed and two have come since, only
        // indexes 5 and 6 are written.
        for (size_t i = run.printedLogLines; i < lines.size(); ++i)
            out << "[" << (lines[i].channel == LogChannel::Engine ? "engine " : "")
                << ToString(lines[i].level) << (lines[i].dropped ? ", dropped" : "") << "] "
                << lines[i].text << "\n";
        run.printedLogLines = lines.size();
    } else if (what == "timescale") {
        out << "timescale " << e.clock().timeScale << "\n";
    } else if (what == "scene") {
        out << "scene " << e.scenes().activeSceneName() << " ("
            << e.scenes().activeSceneBuildIndex() << ")\n";
    } else if (what == "store") {
        out << PrintJson(StoreJson(run.game), Full()) << "\n";
    } else if (what == "host") {
        if (!NeedHost(run, error)) return false;
        // Unlike the log, this prints both lists in full each time, calls first, so the output
        // does not show how calls and messages interleaved.
        for (const auto& c : run.host->calls()) out << "host " << c << "\n";
        for (const auto& m : run.host->messages()) out << "host message " << m << "\n";
    } else {
        error = "unknown print '" + what + "'";
        return false;
    }
    return true;
}

}  // namespace sh::scenario
