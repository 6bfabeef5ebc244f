// The scenario language as one table: each command's name, how it is written, what it does
// and the function that carries it out. The driver looks a line's first word up here; `--help`
// and the README's list are printed from the same rows, so the three cannot drift apart.
#pragma once

#include "main/scenario/ScenarioRun.h"

#include <span>
#include <string>
#include <string_view>

namespace sh {

// False, with `error` set, when the line cannot be carried out or its expectation fails.
using ScenarioHandler = bool (*)(ScenarioRun& run, ScenarioArgs& args, std::string& error);

struct ScenarioCommand {
    const char* name;
    const char* usage;
    const char* summary;
    size_t minArgs;
    ScenarioHandler handler;
};

// Whether a condition holds now. `Bad` is a line that can never hold (a malformed value, an
// unknown type), so a wait for it ends at once instead of at its timeout.
enum class Check { Met, NotMet, Bad };
using ScenarioCondition = Check (*)(ScenarioRun& run, ScenarioArgs& args, std::string& message);

// The forms of `expect`, which `wait-until` takes as its condition.
struct ScenarioExpectation {
    const char* name;
    const char* usage;  // after "expect "
    const char* summary;
    size_t minArgs;
    ScenarioCondition check;
    // It waits on the world outside the game (the host's own thread), so a wait for it runs
    // at the wall clock's pace.
    bool outside = false;
};

std::span<const ScenarioCommand> ScenarioCommands();
std::span<const ScenarioExpectation> ScenarioExpectations();
const ScenarioCommand* FindScenarioCommand(std::string_view name);
const ScenarioExpectation* FindScenarioExpectation(std::string_view name);

// The command list as `--help` and the README show it.
std::string ScenarioCommandList();

// Checks a condition line ("active HUD/Popup", "log Saved") once.
Check CheckCondition(ScenarioRun& run, ScenarioArgs& condition, std::string& message,
                     const ScenarioExpectation** form = nullptr);

// The handlers, by the file that holds them.
namespace scenario {
// Time: ScenarioTimeCommands.cpp
bool Wait(ScenarioRun&, ScenarioArgs&, std::string&);
bool WaitReal(ScenarioRun&, ScenarioArgs&, std::string&);
bool WaitFrames(ScenarioRun&, ScenarioArgs&, std::string&);
bool WaitUntil(ScenarioRun&, ScenarioArgs&, std::string&);
bool Seed(ScenarioRun&, ScenarioArgs&, std::string&);
bool Mark(ScenarioRun&, ScenarioArgs&, std::string&);
// Keys, look and pointers: ScenarioInputCommands.cpp
bool KeyDown(ScenarioRun&, ScenarioArgs&, std::string&);
bool KeyUp(ScenarioRun&, ScenarioArgs&, std::string&);
bool Press(ScenarioRun&, ScenarioArgs&, std::string&);
bool PadButtonCommand(ScenarioRun&, ScenarioArgs&, std::string&);
bool PadStickCommand(ScenarioRun&, ScenarioArgs&, std::string&);
bool Look(ScenarioRun&, ScenarioArgs&, std::string&);
bool Wheel(ScenarioRun&, ScenarioArgs&, std::string&);
bool TurnTo(ScenarioRun&, ScenarioArgs&, std::string&);
bool WalkTo(ScenarioRun&, ScenarioArgs&, std::string&);
bool Pointer(ScenarioRun&, ScenarioArgs&, std::string&);
bool Tap(ScenarioRun&, ScenarioArgs&, std::string&);
bool Tap2(ScenarioRun&, ScenarioArgs&, std::string&);
bool TouchButton(ScenarioRun&, ScenarioArgs&, std::string&);
bool Pointer2Down(ScenarioRun&, ScenarioArgs&, std::string&);
bool Pointer2Up(ScenarioRun&, ScenarioArgs&, std::string&);
bool Click(ScenarioRun&, ScenarioArgs&, std::string&);
bool PointerEnter(ScenarioRun&, ScenarioArgs&, std::string&);
bool PointerExit(ScenarioRun&, ScenarioArgs&, std::string&);
bool PointerDown(ScenarioRun&, ScenarioArgs&, std::string&);
bool PointerUp(ScenarioRun&, ScenarioArgs&, std::string&);
// A bot plays the game through the controls: bots/Bot.cpp
bool Bot(ScenarioRun&, ScenarioArgs&, std::string&);
// Setting state, calls, scenes, the host, printing: ScenarioStateCommands.cpp
bool SetPosition(ScenarioRun&, ScenarioArgs&, std::string&);
bool SetActive(ScenarioRun&, ScenarioArgs&, std::string&);
bool StoreSet(ScenarioRun&, ScenarioArgs&, std::string&);
bool Save(ScenarioRun&, ScenarioArgs&, std::string&);
bool FieldSet(ScenarioRun&, ScenarioArgs&, std::string&);
bool Call(ScenarioRun&, ScenarioArgs&, std::string&);
bool Send(ScenarioRun&, ScenarioArgs&, std::string&);
bool Load(ScenarioRun&, ScenarioArgs&, std::string&);
bool HostAnswer(ScenarioRun&, ScenarioArgs&, std::string&);
bool HostDelay(ScenarioRun&, ScenarioArgs&, std::string&);
bool Print(ScenarioRun&, ScenarioArgs&, std::string&);
bool Screenshot(ScenarioRun&, ScenarioArgs&, std::string&);
// Expectations: ScenarioExpect.cpp
bool Expect(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectActive(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectInactive(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectMissing(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectEnabled(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectField(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectText(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectPrompt(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectTutorial(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectPosition(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectRotation(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectVelocity(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectTimescale(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectScene(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectStore(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectNoStore(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectStoreEmpty(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectLog(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectNoLog(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectLogCount(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectHostCall(ScenarioRun&, ScenarioArgs&, std::string&);
Check ExpectHostMessage(ScenarioRun&, ScenarioArgs&, std::string&);
}  // namespace scenario

}  // namespace sh
