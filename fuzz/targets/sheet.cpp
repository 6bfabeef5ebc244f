// The remote sheet's reply: any bytes end with one of the connector's statuses, and whatever
// they store reads back as the gallery's lists and tile names without a crash.
#include "FuzzSupport.h"
#include "menus/MoreGame.h"
#include "menus/MoreGamesGallery.h"
#include "menus/SheetDataConnector.h"
#include "platform/app/App.h"
#include "platform/core/Core.h"
#include "platform/store/PrefsStore.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    static sh::Engine engine;
    // Kept in memory only: nothing here ever saves.
    static sh::PrefsStore store("/nonexistent/sneakhouse-fuzz");
    static SheetDataConnector* connector = [] {
        engine.logger().SetEcho(false);
        sh::App::Install(engine, std::make_shared<sh::App>());
        sh::PrefsStore::Install(engine, &store);
        return engine.CreateObject("Sheet")->AddComponent<SheetDataConnector>();
    }();
    store.DeleteAll();
    connector->ReadReply(std::string(reinterpret_cast<const char*>(data), size), 0.5f);
    for (const char* key : {"MoreGamesLinks", "MoreGameImageLink"})
        for (const std::string& piece : MoreGame::Split(std::string(store.GetString(key, ""))))
            (void)MoreGamesGallery::TitleFromLink(piece);
    return 0;
}
