// The scenario driver: plays a script against a running game, line by line, as a player and a
// tester would (wait, press keys, look, tap the screen, call methods, send host messages, load
// scenes, print and check state). Used by `sneakhouse --headless --scenario FILE`. The
// language itself is the table in ScenarioCommands.h.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace sh {

class Game;
struct ScenarioRun;

struct ScenarioResult {
    bool ok = true;
    std::vector<std::string> errors;  // "file:line: what went wrong"
};

class Scenario {
public:
    Scenario(Game& game, std::ostream& out);
    ~Scenario();

    ScenarioResult RunFile(const std::string& path);
    ScenarioResult RunText(const std::string& text, const std::string& name = "scenario");

    // The command reference, for --help and the README.
    static std::string Help();

private:
    bool RunLine(const std::string& line, std::string& error);

    std::unique_ptr<ScenarioRun> run_;
};

}  // namespace sh
