/*
 * Splits a command line into words, parses those words into values, and finds the objects and
 * components they name. ScenarioArgs keeps each word beside its offset in the raw line, so a
 * command can read single words or the untouched tail. FindComponentRef builds on FindPath, which
 * cuts a path into parts and searches the tree from the engine's roots. Failures come back as
 * false, null or nullopt, and the lookups and the JSON parsing can also give a reason.
 */
#include "main/scenario/ScenarioRun.h"

#include "main/Game.h"
#include "platform/core/Numbers.h"
#include "platform/store/PrefsStore.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sh {

// `words_` and `starts_` stay parallel. With one word skipped, "set A  1 2" keeps A, 1 and 2 at
// offsets 4, 7 and 9, and Rest(0) is "A  1 2" with both spaces.
ScenarioArgs::ScenarioArgs(std::string line, size_t skipWords) : line_(std::move(line)) {
    size_t pos = 0, seen = 0;
    while (true) {
        pos = line_.find_first_not_of(" \t\r", pos);
        if (pos == std::string::npos) break;
        const size_t end = std::min(line_.find_first_of(" \t\r", pos), line_.size());
        if (seen++ >= skipWords) {
            words_.push_back(line_.substr(pos, end - pos));
            starts_.push_back(pos);
        }
        pos = end;
    }
    end_ = LastWordEnd();
}

size_t ScenarioArgs::LastWordEnd() const {
    return starts_.empty() ? 0 : starts_.back() + words_.back().size();
}

std::string ScenarioArgs::Rest(size_t i) const {
    if (i >= words_.size()) return "";
    return line_.substr(starts_[i], end_ - starts_[i]);
}

bool ScenarioArgs::TakeFlag(std::string_view flag) {
    bool found = false;
    // Going backwards keeps the indexes still to be visited valid after an erase.
    for (size_t i = words_.size(); i-- > 0;) {
        if (words_[i] != flag) continue;
        words_.erase(words_.begin() + long(i));
        starts_.erase(starts_.begin() + long(i));
        found = true;
    }
    // Moving the end back drops a flag at the end of the line from what Rest returns.
    end_ = LastWordEnd();
    return found;
}

bool ParseNumber(const std::string& s, double& v) {
    // The same decimals everywhere, whatever locale a started JVM left the process in.
    return sh::ParseDecimal(s, v);
}

// The whole text must be one number that fits: "-5" passes, while "3.0", "+5", an empty text and
// an overflow fail. Use `v` only on true, since "3.0" has already written 3 into it.
bool ParseCount(const std::string& s, int32_t& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseBool(const std::string& s, bool& v) {
    if (s != "true" && s != "false") return false;
    v = s == "true";
    return true;
}

// Checks the word count before reading any word, and leaves `v` alone unless all three numbers
// parse.
bool ParseVec3(const ScenarioArgs& a, size_t first, Vec3& v) {
    double x, y, z;
    if (a.size() < first + 3 || !ParseNumber(a[first], x) || !ParseNumber(a[first + 1], y) ||
        !ParseNumber(a[first + 2], z))
        return false;
    v = Vec3(float(x), float(y), float(z));
    return true;
}

namespace {

struct Part {
    std::string_view name;
    std::optional<size_t> index;
};

// "Row[3]" gives the name Row and index 3; text without a closing bracket is a plain name. "[3]",
// "Row[]" and "Row[-1]" are refused. The name is a view into the path, so the path must outlive
// the part.
bool SplitPart(std::string_view text, Part& part) {
    part = {text, std::nullopt};
    if (text.empty() || text.back() != ']') return true;
    const size_t open = text.rfind('[');
    if (open == std::string_view::npos || open == 0) return false;
    size_t i = 0;
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return false;
    part = {text.substr(0, open), i};
    return true;
}

template <class List>
GameObject* Walk(const List& candidates, const std::vector<Part>& parts, size_t at) {
    const Part& part = parts[at];
    size_t seen = 0;
    for (auto& c : candidates) {
        if (c->name() != part.name) continue;
        // Counts only siblings of this name, so the index ignores others in between.
        if (part.index && seen++ != *part.index) continue;
        GameObject* found = at + 1 == parts.size() ? c.get() : Walk(c->children(), parts, at + 1);
        // An index commits to its one sibling, even if the rest of the path fails there. Without
        // one the search moves on: for "A/B" with two roots named A, the second is used if only it
        // leads to a B.
        if (found || part.index) return found;
    }
    return nullptr;
}

}  // namespace

GameObject* FindPath(const Engine& engine, std::string_view path, std::string* error) {
    std::vector<Part> parts;
    // `<=` gives an empty path or a trailing slash one last empty part, which is then refused. It
    // also means Walk gets at least one part.
    for (size_t pos = 0; pos <= path.size();) {
        const size_t slash = std::min(path.find('/', pos), path.size());
        Part part;
        if (!SplitPart(path.substr(pos, slash - pos), part) || part.name.empty()) {
            if (error) *error = "'" + std::string(path) + "' is not an object path";
            return nullptr;
        }
        parts.push_back(part);
        pos = slash + 1;
    }
    GameObject* o = Walk(engine.roots(), parts, 0);
    if (!o && error) *error = "no object at '" + std::string(path) + "'";
    return o;
}

Component* FindComponentRef(const Engine& engine, const std::string& refText, std::string& error) {
    // The last colon separates the type, so object names in the path may contain colons.
    const size_t colon = refText.rfind(':');
    if (colon == std::string::npos) {
        error = "expected PATH:Type, got '" + refText + "'";
        return nullptr;
    }
    GameObject* o = FindPath(engine, refText.substr(0, colon), &error);
    if (!o) return nullptr;
    const TypeInfo* t = TypeRegistry::Find(refText.substr(colon + 1));
    if (!t) {
        error = "unknown component type '" + refText.substr(colon + 1) + "'";
        return nullptr;
    }
    Component* c = o->GetComponent(*t);
    if (!c) error = "'" + o->Path() + "' has no " + t->name;
    return c;
}

std::optional<Json> ParseJsonArg(const std::string& text, std::string& error) {
    Json v;
    // Bad syntax yields a discarded value rather than an exception; the catch turns what is still
    // thrown into the same result. The text `null` is a valid value and is not discarded.
    try {
        v = Json::parse(text, nullptr, false);
    } catch (const std::exception&) {
        v = Json(Json::value_t::discarded);
    }
    if (v.is_discarded()) {
        error = "expected a JSON value, got '" + text.substr(0, 200) + "'";
        return std::nullopt;
    }
    return v;
}

Json StoreJson(Game& game) {
    Json out = Json::object();
    // Named, not a structured binding: clang before 16 cannot capture a binding in a lambda.
    for (const auto& entry : game.store().entries()) {
        const std::string& key = entry.first;
        std::visit([&](const auto& v) { out[key] = v; }, entry.second);
    }
    return out;
}

}  // namespace sh
