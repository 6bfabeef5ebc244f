// The scenario command that needs the window: a screenshot of what it shows. A headless run
// says it skipped the picture and goes on, so one script serves both modes.
#include "main/scenario/ScenarioCommands.h"
#include "platform/render/Window.h"

namespace sh::scenario {

bool Screenshot(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Window* window = run.engine.Get<Window>();
    if (!window) {
        run.out << "screenshot " << a[0] << " skipped: no window (headless run)\n";
        return true;
    }
    return window->Screenshot(a[0], error);
}

}  // namespace sh::scenario
