/*
 * Turns the stop signals into a quit posted to the engine. A detached thread collects each signal,
 * records its number and posts to the registered engine, and one mutex guards that registration.
 */
#include "main/StopSignals.h"

#include "platform/core/Core.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <thread>

namespace sh {

namespace {

std::mutex gMutex;
Engine* gEngine = nullptr;
std::atomic<int> gSignal{0};

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void QuitOnStop(Engine* engine, int signal) {
    engine->Post([engine, signal] {
        const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
        log::EngineInfo(std::string("stopped by ") + name + "; saving and quitting");
        engine->Quit();
    });
}

void Watch() {
    const sigset_t set = StopSet();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        // Held through the post, so WatchStopSignals(nullptr) cannot return while this thread is
        // still using the old engine pointer.
        std::lock_guard lock(gMutex);
        gSignal.store(signal);
        if (gEngine != nullptr) QuitOnStop(gEngine, signal);
    }
}

}  // namespace

void BlockStopSignals() {
    const sigset_t set = StopSet();
    // Must come before the thread starts: the watcher inherits this mask, and sigwait needs the
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The watcher lives as long as the process; it only ever waits.
    std::thread(Watch).detach();
}

void WatchStopSignals(Engine* engine) {
    std::lock_guard lock(gMutex);
    gEngine = engine;
    // A signal that came before the engine was up still stops it.
    if (engine != nullptr && gSignal.load() != 0) QuitOnStop(engine, gSignal.load());
}

// Stays set after the engine is unregistered; a later signal replaces the number.
int StopSignal() {
    return gSignal.load();
}

}  // namespace sh
