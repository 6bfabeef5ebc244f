/*
 * Records load problems together with their location, and holds back work until RunDeferred. Defer
 * stores the current objectPath, component and field beside the callback; RunDeferred restores
 * them before each call, so a Problem raised inside names the field that asked for the work.
 */
#include "platform/core/LoadContext.h"

namespace sh {

std::string SceneProblem::Format() const {
    std::string s = file;
    if (!objectPath.empty()) s += ": object '" + objectPath + "'";
    if (!component.empty()) s += " component '" + component + "'";
    if (!field.empty()) s += " field '" + field + "'";
    return s + ": " + message;
}

void LoadContext::Problem(std::string message) {
    problems.push_back(SceneProblem{file, objectPath, component, field, std::move(message)});
}

void LoadContext::Defer(std::function<void(LoadContext&)> fn) {
    deferred_.push_back(Deferred{objectPath, component, field, std::move(fn)});
}

void LoadContext::RunDeferred() {
    // Fix-ups may add more (a piece inside a piece), so walk by index.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        objectPath = deferred_[i].objectPath;
        component = deferred_[i].component;
        field = deferred_[i].field;
        // Moved out first, because a callback that calls Defer may reallocate deferred_ and so
        // move the function while it runs.
        auto fn = std::move(deferred_[i].fn);
        fn(*this);
    }
    deferred_.clear();
    objectPath.clear();
    component.clear();
    field.clear();
}

}  // namespace sh
