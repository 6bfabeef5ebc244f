// The scenario driver: plays a script against a running game, line by line, as a player and a
// tester would (wait, press keys, click buttons by path, call methods, send host messages, load
// scenes, print and check state). Used by `sneakhouse --headless --scenario FILE`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace sh {

class Game;

struct ScenarioResult {
    bool ok = true;
    std::vector<std::string> errors;  // "file:line: what went wrong"
};

class Scenario {
public:
    Scenario(Game& game, std::ostream& out) : game_(game), out_(out) {}
    ScenarioResult RunFile(const std::string& path);
    ScenarioResult RunText(const std::string& text, const std::string& name = "scenario");

    // The command reference, for --help and the README.
    static const char* Help();

private:
    bool RunLine(const std::vector<std::string>& words, const std::string& rawArgs,
                 std::string& error);

    Game& game_;
    std::ostream& out_;
    size_t logMark_ = 0;
};

}  // namespace sh
