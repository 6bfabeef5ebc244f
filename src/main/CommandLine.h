// The command line: every option the executable takes, its range and its help line, in one
// table (AddOptions in CommandLine.cpp). A new option is one line there plus a field here.
#pragma once

#include "main/Game.h"
#include "main/WindowFrontEnd.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sh {

struct CommandLine {
    GameOptions game;
    WindowSettings window;
    std::string scenario;
    std::string bot;  // a bot plays the game (story, careless) instead of a person
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    bool checkScenes = false;
};

// What parsing decided: run the game, or stop at once with this exit code after printing
// `out` (help, version) to standard output and `err` (a bad option, named) to standard error.
struct CommandLineOutcome {
    bool run = false;
    int exitCode = 0;
    std::string out;
    std::string err;
};

// The longest run a frame count or a time may ask for, on the command line or in a scenario's
// waits; beyond it a typo would play for days.
inline constexpr int64_t kMaxFrames = 100'000'000;
inline constexpr double kMaxSeconds = 1e6;

// `helpTail` is printed after the options by --help (the scenario commands).
CommandLineOutcome ParseCommandLine(const std::vector<std::string>& args, CommandLine& line,
                                    const std::string& helpTail = {});

}  // namespace sh
