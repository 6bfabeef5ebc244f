/*
 * Plays a scenario script against a running game by turning its lines into calls of command
 * handlers from the table. RunFile loads the text and hands it to RunText, which stops at the
 * first failing line or once the engine wants to quit. The handlers share one ScenarioRun, which
 * outlives a single RunText call.
 */
#include "main/scenario/Scenario.h"

#include "main/Game.h"
#include "main/scenario/ScenarioCommands.h"
#include "main/scenario/ScenarioHost.h"

#include <fstream>
#include <sstream>

namespace sh {

Scenario::Scenario(Game& game, std::ostream& out)
    : run_(std::make_unique<ScenarioRun>(game, game.engine(), out)) {
    // The run checks what the game asked of the host and what came back, whichever host it is.
    run_->host = ScenarioHost::Install(game.engine(), game.options().host);
    game.engine().logger().StartCapture();
}

// Defaulted here because unique_ptr's deleter needs ScenarioRun complete, and the header only
// declares it.
Scenario::~Scenario() = default;

std::string Scenario::Help() {
    return ScenarioCommandList();
}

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

ScenarioResult Scenario::RunText(const std::string& text, const std::string& name) {
    ScenarioResult result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        // Skipped lines still count: after two comment lines, an error on the next line reads
        // name:3.
        if (first == std::string::npos || line[first] == '#') continue;
        std::string error;
        if (!RunLine(line, error)) {
            result.ok = false;
            result.errors.push_back(name + ":" + std::to_string(number) + ": " + error);
            break;  // later lines depend on this one
        }
        // A quit is no failure: the remaining lines are dropped and ok stays true.
        if (run_->engine.quitRequested()) break;
    }
    return result;
}

bool Scenario::RunLine(const std::string& line, std::string& error) {
    ScenarioArgs words(line, 0);
    const ScenarioCommand* c = FindScenarioCommand(words[0]);
    if (!c) {
        error = "unknown command '" + words[0] + "'";
        return false;
    }
    ScenarioArgs args(line, 1);
    // Only too few arguments are refused here; extra ones reach the handler.
    if (args.size() < c->minArgs) {
        error =
            "'" + words[0] + "' needs " + std::to_string(c->minArgs) + " argument(s): " + c->usage;
        return false;
    }
    return c->handler(*run_, args, error);
}

}  // namespace sh
