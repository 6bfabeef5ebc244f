#include "platform/render/DisplayLoss.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace sh {

namespace {

// Xlib's types without its headers: SDL loads the library itself, and the game does not link it.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

Engine* g_watched = nullptr;

int OnDisplayLost(void*) {
    // Nothing may touch the display from here on: every X call would fail again.
    std::fprintf(stderr, "sneakhouse: the display was lost; saving and quitting\n");
    if (Engine* engine = g_watched) {
        g_watched = nullptr;
        engine->Shutdown();
    }
    // Not exit(): the renderer's and SDL's teardown at exit would talk to the dead server.
    std::_Exit(kDisplayLostStatus);
}

SetIoErrorHandler FindSetter() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
    // The library SDL loaded already: RTLD_NOLOAD finds it without loading another.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return nullptr;
    auto setter = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    ::dlclose(xlib);  // SDL's reference keeps it loaded
    return setter;
}

}  // namespace

void WatchForLostDisplay(Engine& engine) {
    SetIoErrorHandler setter = FindSetter();
    if (!setter) {
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !std::strcmp(driver, "x11"))
            log::EngineWarning(
                "window: Xlib not found; a lost display ends the game without its quit save");
        return;
    }
    g_watched = &engine;
    setter(OnDisplayLost);
}

void StopWatchingForLostDisplay(Engine& engine) {
    if (g_watched == &engine) g_watched = nullptr;
}

}  // namespace sh
