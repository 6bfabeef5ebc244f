// What every scenario command works on: the running game, the words of its line, the marks set
// by `mark`, the second finger, and the lookups and value parsing the commands share.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/EventSystem.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class Game;
class ScenarioHost;

// The words of one command line after the command's name, with the raw text kept so that a
// command can take "the rest of the line" (a text with spaces, a JSON value).
class ScenarioArgs {
public:
    ScenarioArgs(std::string line, size_t skipWords);

    size_t size() const { return words_.size(); }
    bool empty() const { return words_.empty(); }
    const std::string& operator[](size_t i) const { return words_[i]; }
    // The text from the i-th word to the end of the line ("" past the last word).
    std::string Rest(size_t i) const;
    // Removes every word equal to `flag`; whether there was one.
    bool TakeFlag(std::string_view flag);
    // Removes the last word when `accept` takes it; the removed word.
    template <class F>
    std::optional<std::string> TakeLastIf(F accept) {
        if (words_.empty() || !accept(words_.back())) return std::nullopt;
        std::string w = words_.back();
        words_.pop_back();
        starts_.pop_back();
        end_ = LastWordEnd();
        return w;
    }

private:
    size_t LastWordEnd() const;

    std::string line_;
    std::vector<std::string> words_;
    std::vector<size_t> starts_;
    size_t end_ = 0;  // where the text of the last kept word ends
};

// The counters `mark` resets: lines of the log, calls to and messages from the host.
struct ScenarioMark {
    size_t logLine = 0;
    size_t hostCall = 0;
    size_t hostMessage = 0;
};

struct ScenarioRun {
    ScenarioRun(Game& g, Engine& e, std::ostream& o) : game(g), engine(e), out(o) {}

    Game& game;
    Engine& engine;
    std::ostream& out;
    ScenarioHost* host = nullptr;  // the recording bridge the run installed
    ScenarioMark mark;
    size_t printedLogLines = 0;  // `print log` shows each line once
    // The second finger: its press, and where it went down while it is down.
    PointerPress finger2;
    Vec2 finger2At{0, 0};
};

// Numbers and flags as a scenario writes them.
bool ParseNumber(const std::string& s, double& v);
bool ParseCount(const std::string& s, int32_t& v);
bool ParseBool(const std::string& s, bool& v);
bool ParseVec3(const ScenarioArgs& a, size_t first, Vec3& v);

// An object by path from the scene root. A part may name a sibling by its index among the
// siblings of that name, from 0 ("HUD/TaskList/TaskRowTemplate[3]"); without one, the first
// object of that name on which the rest of the path resolves.
GameObject* FindPath(const Engine& engine, std::string_view path, std::string* error = nullptr);
// "PATH:Type": the component of that type (or a subtype) on the object.
Component* FindComponentRef(const Engine& engine, const std::string& refText, std::string& error);

// A JSON value from the rest of a line, or nullopt with the reason.
std::optional<Json> ParseJsonArg(const std::string& text, std::string& error);

// The store's entries as JSON (texts as stored, bytes and all).
Json StoreJson(Game& game);

}  // namespace sh
