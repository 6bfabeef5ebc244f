// SIGINT, SIGTERM and SIGHUP end every run mode (plain frames, a scenario, the window) through
// the game's quit path, so the progress in memory is saved before the process exits.
#pragma once

namespace sh {

class Engine;

// Blocks the three signals in this thread and every thread started after it; call first in
// main, before any thread exists. A watcher thread takes them with sigwait instead, so no code
// runs inside a signal handler.
void BlockStopSignals();

// While an engine is watched, a stop signal asks it to quit at its next frame.
void WatchStopSignals(Engine* engine);

// The signal that stopped the run, or 0.
int StopSignal();

}  // namespace sh
