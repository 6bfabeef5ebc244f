// The expect forms. Each checks one thing now and says what it found; `expect` stops the run
// on a miss, `wait-until` runs frames until the form holds.
#include "gameplay/HudControls.h"
#include "gameplay/Tutorial.h"
#include "main/Game.h"
#include "main/scenario/ScenarioCommands.h"
#include "main/scenario/ScenarioHost.h"
#include "main/scenario/ScenarioJson.h"
#include "platform/core/Numbers.h"
#include "platform/kit/Kit.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"

#include <cmath>

namespace sh::scenario {

namespace {

Check Result(bool met) {
    return met ? Check::Met : Check::NotMet;
}

// Short enough for one error line, whatever the value holds.
std::string Show(const Json& v) {
    return PrintJson(v);
}

// Two decimals or more depends on FixedText alone, and the comparisons below use the unrounded
// values, so the text can show less than what decided the result.
std::string Show(const Vec3& v) {
    return "(" + FixedText(v.x) + ", " + FixedText(v.y) + ", " + FixedText(v.z) + ")";
}

// The tolerance is optional. VectorForm passes 4 for `at`: "Box 1 2 3" has four arguments and
// keeps the fallback, while "Box 1 2 3 0.5" gives 0.5. Zero is allowed, a negative value or NaN is
// refused.
bool Tolerance(const ScenarioArgs& a, size_t at, double fallback, double& tol, std::string& error) {
    tol = fallback;
    if (a.size() <= at) return true;
    if (ParseNumber(a[at], tol) && tol >= 0) return true;
    error = "expected a tolerance, got '" + a[at] + "'";
    return false;
}

// A vector form: PATH X Y Z [TOL], the object looked up. NotMet when there is no such object
// (it may yet appear), Bad when the numbers are malformed.
Check VectorForm(ScenarioRun& run, const ScenarioArgs& a, double fallback, GameObject*& o,
                 Vec3& want, double& tol, std::string& message) {
    // The numbers are checked before the lookup, so a malformed line is Bad even while its object
    // does not exist yet.
    if (!ParseVec3(a, 1, want)) {
        message = "expected PATH X Y Z [TOL]";
        return Check::Bad;
    }
    if (!Tolerance(a, 4, fallback, tol, message)) return Check::Bad;
    o = FindPath(run.engine, a[0], &message);
    // Met here means only that `o`, `want` and `tol` are ready to compare. On any other result the
    // caller must return at once, since its `o` may still be uninitialised.
    return o ? Check::Met : Check::NotMet;
}

// With a mark of 40 and 12 entries the search starts at 0; with a mark of 12 it starts at 12 and
// finds nothing new.
size_t Since(size_t mark, size_t size) {
    return mark <= size ? mark : 0;  // a cleared capture starts over
}

// Counts lines, not occurrences: a line that holds the text twice adds one. An empty text is found
// in every line.
int LogCount(ScenarioRun& run, const std::string& text) {
    const auto& lines = run.engine.logger().Captured();
    int n = 0;
    for (size_t i = Since(run.mark.logLine, lines.size()); i < lines.size(); ++i)
        n += lines[i].text.find(text) != std::string::npos;
    return n;
}

// Callers turn false into Bad, so a wait does not run out its time on a host that is not there.
bool NeedHost(ScenarioRun& run, std::string& message) {
    if (run.host) return true;
    message = "the game runs without a host (--host none)";
    return false;
}

}  // namespace

// NotMet and Bad both fail the line here. The forms write their message before they know the
// result, so it goes to a local first and `error` stays untouched on success.
bool Expect(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    std::string message;
    if (CheckCondition(run, a, message) == Check::Met) return true;
    error = message;
    return false;
}

Check ExpectActive(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    GameObject* o = FindPath(run.engine, a[0], &message);
    // FindPath has left its reason in `message`. NotMet rather than Bad lets a wait go on until
    // the object appears.
    if (!o) return Check::NotMet;
    message = "expected '" + a[0] + "' to be active";
    return Result(o->activeInHierarchy());
}

Check ExpectInactive(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    GameObject* o = FindPath(run.engine, a[0], &message);
    // An object that does not exist does not count as inactive; ExpectMissing is the form for
    // that.
    if (!o) return Check::NotMet;
    message = "expected '" + a[0] + "' to be inactive";
    return Result(!o->activeInHierarchy());
}

Check ExpectMissing(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    message = "expected no object at '" + a[0] + "'";
    // The lookup gets no message to fill, so the one set above survives.
    return Result(!FindPath(run.engine, a[0]));
}

Check ExpectEnabled(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    bool want;
    // Parsed before the component is looked up, so a bad word is reported even when the component
    // is absent.
    if (!ParseBool(a[1], want)) {
        message = "expected true or false, got '" + a[1] + "'";
        return Check::Bad;
    }
    Component* c = FindComponentRef(run.engine, a[0], message);
    if (!c) return Check::NotMet;
    message = a[0] + " is " + (c->enabled() ? "enabled" : "disabled") + ", expected " +
              (want ? "enabled" : "disabled");
    return Result(c->enabled() == want);
}

Check ExpectField(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    const auto want = ParseJsonArg(a.Rest(2), message);
    if (!want) return Check::Bad;
    Component* c = FindComponentRef(run.engine, a[0], message);
    if (!c) return Check::NotMet;
    const FieldInfo* f = c->Type().FindField(a[1]);
    // Bad, unlike a missing component: a type does not gain fields while the game runs, so waiting
    // cannot help.
    if (!f) {
        message = c->Type().name + " has no field '" + a[1] + "'";
        return Check::Bad;
    }
    // The field is reached through the type's own field table and dumped to JSON, so one
    // comparison serves every field type that table describes.
    const Json got = f->ops->Dump(f->access(c));
    message = a[0] + "." + a[1] + " is " + Show(got) + ", expected " + Show(*want);
    return Result(JsonNearlyEqual(got, *want));
}

Check ExpectText(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    GameObject* o = FindPath(run.engine, a[0], &message);
    if (!o) return Check::NotMet;
    Text* t = o->GetComponent<Text>();
    // A missing Text is NotMet, since a component may still be added to the object.
    if (!t) {
        message = "'" + a[0] + "' has no Text";
        return Check::NotMet;
    }
    const std::string want = a.Rest(1);
    message = "'" + a[0] + "' shows \"" + EscapeText(t->text) + "\", expected \"" +
              EscapeText(want) + "\"";
    // The whole text must match exactly, line breaks included; escaping is only for the message.
    return Result(t->text == want);
}

Check ExpectPrompt(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    // No arguments means that no prompt should show, because an empty result from LookPrompt is
    // read as none.
    const std::string want = a.empty() ? "" : a.Rest(0);
    const std::string got = gameplay::LookPrompt(run.engine);
    message = got.empty() ? "no prompt shows" : "the prompt reads \"" + EscapeText(got) + "\"";
    message += want.empty() ? ", expected none" : ", expected \"" + EscapeText(want) + "\"";
    return Result(got == want);
}

Check ExpectTutorial(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    // As with the look prompt, a line without arguments expects that no lesson shows.
    const std::string want = a.empty() ? "" : a.Rest(0);
    const std::string got = gameplay::TutorialPrompt(run.engine);
    message = got.empty() ? "no lesson shows" : "the lesson reads \"" + EscapeText(got) + "\"";
    message += want.empty() ? ", expected none" : ", expected \"" + EscapeText(want) + "\"";
    return Result(got == want);
}

Check ExpectPosition(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    GameObject* o;
    Vec3 want;
    double tol;
    if (Check c = VectorForm(run, a, 0.05, o, want, tol, message); c != Check::Met) return c;
    const Vec3 got = o->transform()->position();
    message = "'" + a[0] + "' is at " + Show(got) + ", expected " + Show(want) + " within " +
              FixedText(tol);
    // The tolerance is a straight-line distance, not a limit per axis. Being off by 0.04 on both X
    // and Z is about 0.057 away, which misses the default 0.05.
    return Result(glm::length(got - want) <= tol);
}

Check ExpectRotation(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    GameObject* o;
    Vec3 want;
    double tol;
    if (Check c = VectorForm(run, a, 1.0, o, want, tol, message); c != Check::Met) return c;
    const Quat got = o->transform()->rotation();
    // Euler angles have several spellings of one rotation; the angle between the two does not.
    const float dot = std::min(1.f, std::fabs(glm::dot(got, FromEuler(want))));
    // The dot product is the cosine of half the angle between the rotations, so it is doubled:
    // 0.9239 gives 22.5, then 45 degrees.
    const double degrees = glm::degrees(2.0 * std::acos(double(dot)));
    message = "'" + a[0] + "' is turned " + Show(ToEuler(got)) + ", " + FixedText(degrees) +
              " degrees from " + Show(want);
    return Result(degrees <= tol);
}

Check ExpectVelocity(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    GameObject* o;
    Vec3 want;
    double tol;
    if (Check c = VectorForm(run, a, 0.1, o, want, tol, message); c != Check::Met) return c;
    Vec3 got;
    // The order matters for an object with both components: a body that is not kinematic speaks
    // for itself, a kinematic one gives way to the PlayerController. A kinematic body's own
    // velocity is used only when there is no controller.
    if (const Rigidbody* body = o->GetComponent<Rigidbody>(); body && !body->isKinematic)
        got = body->velocity();
    else if (const PlayerController* player = o->GetComponent<PlayerController>())
        got = player->velocity();
    else if (body)
        got = body->velocity();
    else {
        message = "'" + a[0] + "' has no Rigidbody or PlayerController";
        return Check::Bad;
    }
    message = "'" + a[0] + "' moves at " + Show(got) + ", expected " + Show(want) + " within " +
              FixedText(tol);
    return Result(glm::length(got - want) <= tol);
}

Check ExpectTimescale(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    double v;
    if (!ParseNumber(a[0], v)) {
        message = "expected a number, got '" + a[0] + "'";
        return Check::Bad;
    }
    const float now = run.engine.clock().timeScale;
    message = "time scale is " + FixedText(now) + ", expected " + a[0];
    // The clock holds a float and the line a double, so 0.1 differs between them by about 1.5e-9;
    // an exact comparison would fail.
    return Result(std::fabs(now - v) <= 1e-6);
}

Check ExpectScene(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    const std::string& now = run.engine.scenes().activeSceneName();
    message = "active scene is '" + now + "', expected '" + a[0] + "'";
    return Result(now == a[0]);
}

Check ExpectStore(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    const auto want = ParseJsonArg(a.Rest(1), message);
    if (!want) return Check::Bad;
    const Json all = StoreJson(run.game);
    const auto it = all.find(a[0]);
    const bool has = it != all.end();
    message = "store " + EscapeText(a[0]) + " is " + (has ? Show(*it) : std::string("absent")) +
              ", expected " + Show(*want);
    // `has` is tested first because the iterator must not be read at the end. An absent key
    // therefore fails even when the expected value is null.
    return Result(has && JsonNearlyEqual(*it, *want));
}

Check ExpectNoStore(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    const Json all = StoreJson(run.game);
    const auto it = all.find(a[0]);
    // Only the key's presence counts, so a key that holds null is still held.
    if (it == all.end()) return Check::Met;
    message = "the store holds " + EscapeText(a[0]) + " = " + Show(*it);
    return Check::NotMet;
}

Check ExpectStoreEmpty(ScenarioRun& run, ScenarioArgs&, std::string& message) {
    const Json all = StoreJson(run.game);
    // Written before the check, so it is true only when the form fails; Expect drops it otherwise.
    message = "the store is not empty: " + Show(all);
    return Result(all.empty());
}

Check ExpectLog(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    const std::string want = a.Rest(0);
    message = "no log line since the mark contains \"" + want + "\"";
    return Result(LogCount(run, want) > 0);
}

Check ExpectNoLog(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    const std::string want = a.Rest(0);
    message = "a log line since the mark contains \"" + want + "\"";
    // Once a matching line is captured, further frames alone do not make this hold again; the mark
    // must move or the capture be cleared.
    return Result(LogCount(run, want) == 0);
}

Check ExpectLogCount(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    int32_t want;
    if (!ParseCount(a[0], want) || want < 0) {
        message = "expected a count, got '" + a[0] + "'";
        return Check::Bad;
    }
    const std::string text = a.Rest(1);
    const int got = LogCount(run, text);
    message = std::to_string(got) + " log line(s) since the mark contain \"" + text +
              "\", expected " + std::to_string(want);
    // The count must be exact: with 2 expected, a third matching line is a miss again.
    return Result(got == want);
}

Check ExpectHostCall(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    // -1 stands for no count given, and then one call or more is enough. A given 0 demands that
    // there was none.
    int32_t want = -1;
    if (a.size() >= 2 && (!ParseCount(a[1], want) || want < 0)) {
        message = "expected a count, got '" + a[1] + "'";
        return Check::Bad;
    }
    if (!NeedHost(run, message)) return Check::Bad;
    // Entries are compared whole, and a call with text is recorded as "method:text".
    // "ADShowReward" alone does not match "ADShowReward:宝箱激励".
    const auto& calls = run.host->calls();
    int32_t count = 0;
    for (size_t i = Since(run.mark.hostCall, calls.size()); i < calls.size(); ++i)
        count += calls[i] == a[0];
    message = "the host received " + a[0] + " " + std::to_string(count) +
              " time(s) since the mark" + (want < 0 ? "" : ", expected " + std::to_string(want));
    return Result(want < 0 ? count > 0 : count == want);
}

Check ExpectHostMessage(ScenarioRun& run, ScenarioArgs& a, std::string& message) {
    if (!NeedHost(run, message)) return Check::Bad;
    // Rebuilds the form in which ScenarioHost records messages. "AdEmpty ReceiveRewardFromAndroid
    // Reward" looks for exactly "AdEmpty.ReceiveRewardFromAndroid(Reward)"; without the third
    // argument, whatever starts with "AdEmpty.ReceiveRewardFromAndroid(" will do.
    const std::string prefix = a[0] + "." + a[1] + "(";
    const std::string exact = prefix + a.Rest(2) + ")";
    const auto& messages = run.host->messages();
    for (size_t i = Since(run.mark.hostMessage, messages.size()); i < messages.size(); ++i)
        if (a.size() > 2 ? messages[i] == exact : messages[i].starts_with(prefix))
            return Check::Met;
    message = "the host sent no " + (a.size() > 2 ? exact : prefix + "...)") + " since the mark";
    return Check::NotMet;
}

}  // namespace sh::scenario
