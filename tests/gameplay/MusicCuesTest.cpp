// Which music the game plays: the house's ambient loop in the play scene, the theme elsewhere,
// and a sting when the player is caught or the game is complete, with the house's music hushed
// under it and kept so while the end-of-game popup is up.
#include "gameplay/MusicCues.h"

#include "GameplayFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace sh::test {
namespace {

using gameplay_test::PlayFixture;

class MusicCuesTest : public PlayFixture {
protected:
    void Run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) engine->Frame(1.0 / 60);
    }
    std::string TrackOn(const std::string& channel) {
        auto t = Music::Of(*engine).TrackOf(channel);
        return t ? t->path : "";
    }
};

TEST_F(MusicCuesTest, TheHousePlaysItsAmbientLoopAndTheMenusTheTheme) {
    StartPlay();
    MusicCues::Of(*engine);
    Run(0.2);
    Music& music = Music::Of(*engine);
    EXPECT_EQ(TrackOn("ambient"), "music/ambient.ogg");
    EXPECT_FLOAT_EQ(music.Weight("ambient"), 1);
    EXPECT_FALSE(music.Playing("theme"));
    EXPECT_FALSE(music.Playing("chase"));

    // The house gone (as when the menu loads): the theme fades in, the ambient out.
    engine->DestroySceneObjects();
    Run(0.1);
    ASSERT_EQ(TaskManager::instance.Get(), nullptr);
    Run(1.2);
    EXPECT_EQ(TrackOn("theme"), "music/theme.ogg");
    EXPECT_FLOAT_EQ(music.Weight("theme"), 1);
    EXPECT_FALSE(music.Playing("ambient"));
}

TEST_F(MusicCuesTest, AStingHushesTheHouseUntilTheEndOfGamePopupGoes) {
    struct Case {
        const char* name;
        void (*end)(TaskManager&);
        const char* sting;
        Ref<GameObject> UIController::*popup;
    };
    const Case cases[] = {
        {"caught", [](TaskManager& t) { t.GameOver(); }, "music/sting_caught.ogg",
         &UIController::popupGameOver},
        {"game complete", [](TaskManager& t) { t.GameComplete(); }, "music/sting_complete.ogg",
         &UIController::popupGameComplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPlay();
        MusicCues::Of(*engine);
        Run(0.2);
        Music& music = Music::Of(*engine);
        c.end(Registry());
        EXPECT_EQ(TrackOn("sting"), c.sting);
        EXPECT_TRUE(music.Playing("sting"));
        Run(0.5);
        EXPECT_FLOAT_EQ(music.Weight("ambient"), 0);
        // Past the sting's end, with the popup still up: the house stays quiet.
        Run(5);
        EXPECT_FALSE(music.Playing("sting"));
        GameObject* popup = (Hud().*(c.popup)).Get();
        ASSERT_TRUE(popup && popup->activeInHierarchy());
        EXPECT_FLOAT_EQ(music.Weight("ambient"), 0);
        // Playing on (the popup closed): the house's music is back.
        popup->SetActive(false);
        Run(0.1);
        EXPECT_FLOAT_EQ(music.Weight("ambient"), 1);
    }
}

// A damaged track in the game's assets: its load is refused with a line naming the file and
// what is wrong with it, the house stays silent, and the game goes on.
TEST_F(MusicCuesTest, ADamagedTrackIsNamedInTheLogAndStaysSilent) {
    const std::filesystem::path assets = dir.File("assets");
    std::filesystem::create_directories(assets / "music");
    for (const auto& entry : std::filesystem::directory_iterator(sh::test::AssetsDir()))
        if (entry.path().filename() != "music")
            std::filesystem::create_directory_symlink(entry.path(),
                                                      assets / entry.path().filename());
    std::ifstream in(std::string(sh::test::AssetsDir()) + "/music/ambient.ogg", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes[bytes.size() / 3] ^= 0x21;
    std::ofstream(assets / "music/ambient.ogg", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));

    StartEngine(5489u, true, assets.string());
    Build(gameplay_test::ReadFixture("play.json"));
    engine->RunFrames(1);
    MusicCues::Of(*engine);
    Run(1);
    EXPECT_FALSE(Music::Of(*engine).Playing("ambient"));
    EXPECT_EQ(Audio::Of(*engine).streamCount(), 0u);
    int lines = 0;
    for (const std::string& line : engine->logger().CapturedTexts())
        if (line.find("music/ambient.ogg") != std::string::npos) {
            ++lines;
            EXPECT_NE(line.find("fails its checksum"), std::string::npos) << line;
        }
    EXPECT_EQ(lines, 1) << "the damaged track is reported once, not every frame";
}

}  // namespace
}  // namespace sh::test
