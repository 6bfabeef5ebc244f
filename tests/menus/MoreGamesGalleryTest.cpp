// The more-games popup's gallery on the real menu scene, fed by the real sheet fetch and image
// downloads from the loopback server: tiles appear when the lists are published, pictures
// replace their placeholders as they arrive (a broken one keeps it), and a tile opens its link.
#include "menus/MoreGamesGallery.h"

#include "MenusFixture.h"
#include "menus/MoreGame.h"
#include "menus/SheetDataConnector.h"
#include "platform/net/WebRequest.h"
#include "platform/ui/EventSystem.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace menus_test {
namespace {

constexpr const char* kGallery = "Canvas/PopupMoreGame/Window/Gallery";

class GalleryTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        MoreGame::ResetPublished();
        ASSERT_TRUE(server.running()) << "the loopback test server did not start";
        StartEngineAt(RealAssetsDir().string(), false);
        const auto gameplay = scratch / "Gameplay.json";
        WriteFile(gameplay, MarkerScene("Gameplay"));
        engine->scenes().SetBuildList(
            {{"Splash", "Splash.json"}, {"Main", "Main.json"}, {"Gameplay", gameplay.string()}});
        for (const auto& p : engine->scenes().LoadNow("Main")) ADD_FAILURE() << p.Format();
        // The first screen is a one-time welcome; the gallery is behind it.
        engine->FindObject("Canvas/FirstScreen")->SetActive(false);
    }
    void TearDown() override {
        MoreGame::ResetPublished();
        MenusFixture::TearDown();
    }

    // The splash scene's loader, here beside the menu, reading the gallery sheet.
    void StartLoader(float loadingSeconds, const char* sheetPath = "/sheet/gallery") {
        sh::GameObject* o = engine->CreateObject("MoreGames");
        auto* sheet = o->AddComponent<SheetDataConnector>();
        sheet->webServiceUrl = server.Url(sheetPath);
        o->AddComponent<MoreGame>()->moreGameLoadingTime = int(loadingSeconds);
    }

    MoreGamesGallery* Gallery() {
        return engine->FindObject(kGallery)->GetComponent<MoreGamesGallery>();
    }
    std::vector<MoreGameTile*> Tiles() {
        std::vector<MoreGameTile*> out;
        for (const auto& t : Gallery()->tiles())
            if (t.Get()) out.push_back(t.Get());
        return out;
    }
    bool Waiting(MoreGameTile* t) { return t->waiting.Get()->activeSelf(); }

    sh::test::TestHttpServer server;
};

TEST_F(GalleryTest, TilesFollowThePublishedListsAndPicturesReplaceTheirPlaceholders) {
    StartLoader(1);
    ASSERT_TRUE(RunUntil([&] { return !store->GetString("MoreGamesLinks", "").empty(); }));

    // Opened before the loader published anything: a note instead of tiles.
    engine->FindObject("Canvas/TopBar/MoreGamesButton")->GetComponent<sh::Button>()->Press();
    engine->RunFrames(1);
    ASSERT_TRUE(engine->FindObject(kGallery)->activeInHierarchy());
    EXPECT_TRUE(Tiles().empty());
    EXPECT_TRUE(engine->FindObject(std::string(kGallery) + "/EmptyNote")->activeSelf());

    ASSERT_TRUE(RunUntil([&] { return !MoreGame::MoreGameLinks.empty(); }));
    engine->RunFrames(1);
    // Four links with an empty piece between the first two: three games.
    const auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_FALSE(engine->FindObject(std::string(kGallery) + "/EmptyNote")->activeSelf());
    EXPECT_EQ(tiles[0]->title->text, "Garden Escape");
    EXPECT_EQ(tiles[1]->title->text, "Roof Runner");
    EXPECT_EQ(tiles[2]->title->text, "Cat Nap");
    EXPECT_EQ(tiles[2]->index, 3);
    const sh::AssetRef<sh::Sprite> placeholder = tiles[2]->picture->sprite;
    EXPECT_TRUE(Waiting(tiles[2])) << "the slow picture is still on its way";

    ASSERT_TRUE(RunUntil([&] {
        return MoreGame::moreGameImage.size() == 4 && MoreGame::moreGameImage[3] &&
               sh::Net::Of(*engine).inFlight() == 0;
    }));
    engine->RunFrames(1);
    EXPECT_EQ(tiles[0]->picture->sprite, MoreGame::moreGameImage[0]);
    EXPECT_FALSE(Waiting(tiles[0]));
    EXPECT_EQ(tiles[2]->picture->sprite, MoreGame::moreGameImage[3]);
    EXPECT_EQ(tiles[2]->picture->sprite->width, 2);
    EXPECT_FALSE(Waiting(tiles[2]));
    // The broken picture keeps the placeholder, and the log says which one failed.
    EXPECT_EQ(tiles[1]->picture->sprite, placeholder);
    EXPECT_TRUE(Waiting(tiles[1]));
    EXPECT_TRUE(LogMentions("image 2 from '" + server.Url("/broken.png") + "' failed"));

    // A tile is what the finger reaches at its centre, and it opens its own link.
    auto* rect = tiles[1]->GetComponent<sh::RectTransform>();
    EXPECT_EQ(sh::RaycastUi(*engine, rect->Center()), tiles[1]->gameObject());
    EXPECT_TRUE(sh::EventSystem::Install(*engine).ClickObject(tiles[1]->gameObject()));
    ASSERT_FALSE(app->openedAddresses().empty());
    EXPECT_EQ(app->openedAddresses().back(), "https://games.example.com/roof-runner/");

    // Tiles sit side by side inside the gallery, and reopening does not pile up copies.
    const sh::Vec4 area =
        engine->FindObject(kGallery)->GetComponent<sh::RectTransform>()->ScreenRect();
    float previousRight = area.x;
    for (MoreGameTile* t : tiles) {
        const sh::Vec4 r = t->GetComponent<sh::RectTransform>()->ScreenRect();
        EXPECT_GE(r.x, previousRight);
        EXPECT_LE(r.x + r.z, area.x + area.z + 0.5f);
        previousRight = r.x + r.z;
    }
    engine->FindObject("Canvas/PopupMoreGame")->SetActive(false);
    engine->FindObject("Canvas/PopupMoreGame")->SetActive(true);
    engine->RunFrames(2);
    EXPECT_EQ(Tiles().size(), 3u);
    EXPECT_EQ(engine->FindObject(kGallery)->children().size(), 2u + 3u);  // template, note, tiles
    EXPECT_EQ(Tiles()[0]->picture->sprite, MoreGame::moreGameImage[0]);
}

TEST_F(GalleryTest, PicturesPastTheMemoryBudgetLeaveTheirTilesWithThePlaceholder) {
    // Forty games: twelve pictures of 1000 x 1000, four of 2048 x 2048, then small ones.
    StartLoader(1, "/sheet/many-pictures");
    const auto& images = MoreGame::moreGameImage;
    auto kept = [&](size_t from, size_t to) {
        size_t n = 0;
        for (size_t i = from; i < to && i < images.size(); ++i) n += images[i] != nullptr;
        return n;
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            return images.size() == 40 && kept(16, 32) == 16 &&
                   sh::Net::Of(*engine).inFlight() == 0;
        },
        20000))
        << images.size() << " pictures listed, " << kept(16, 32) << " small ones kept, "
        << sh::Net::Of(*engine).inFlight() << " downloads in flight";
    engine->RunFrames(2);
    size_t pixels = 0;
    for (const auto& image : images)
        if (image) pixels += size_t(image->width) * size_t(image->height);
    EXPECT_LE(pixels, MoreGamesGallery::kMaxTotalPixels);
    EXPECT_LE(kept(0, 40), MoreGamesGallery::kMaxPictures);
    // Eight squares fill the budget; the small ones still fit beside them.
    EXPECT_EQ(kept(0, 12), 8u);
    EXPECT_EQ(kept(12, 16), 0u) << "a picture over its own budget is refused by its header";
    EXPECT_EQ(kept(32, 40), 0u) << "pictures past the count are never downloaded";
    EXPECT_TRUE(LogMentions("past the gallery's memory budget"));
    EXPECT_TRUE(LogMentions("more than the 1048576 pixels allowed"));

    engine->FindObject("Canvas/TopBar/MoreGamesButton")->GetComponent<sh::Button>()->Press();
    engine->RunFrames(2);
    const auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 40u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        EXPECT_EQ(Waiting(tiles[i]), images[i] == nullptr);
    }
}

TEST(MoreGamesGalleryTitle, ReadsAGameNameFromItsLink) {
    const struct {
        const char* link;
        const char* title;
    } cases[] = {
        {"https://play.example.com/store/apps/details?id=com.studio.garden_escape",
         "Garden Escape"},
        {"https://play.example.com/store/apps/details?hl=en&id=com.studio.RoofRunner#top",
         "Roof Runner"},
        {"https://games.example.com/cat-nap/", "Cat Nap"},
        {"https://games.example.com/games/sneaky.html", "Sneaky"},
        {"https://www.example.com/", "example.com"},
        {"https://example.com/?id=", "example.com"},
        {"not a link", "not a link"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoreGamesGallery::TitleFromLink(c.link), c.title) << c.link;
}

}  // namespace
}  // namespace menus_test
