// The settings file: any bytes leave a report or settings the game can use.
#include "FuzzSupport.h"
#include "platform/app/App.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    sh::fuzz::MemoryFile file(data, size);
    sh::App app;
    app.LoadSettings(file.Path());
    return 0;
}
