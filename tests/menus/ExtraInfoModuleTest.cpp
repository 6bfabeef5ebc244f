// The privacy information panels: list and reading states, texts loaded by path, a missing
// text, an unknown button name, and one module for the whole run.
#include "menus/ExtraInfoModule.h"

#include "MenusFixture.h"
#include "menus/MainMenuButton.h"

using menus_test::MenusFixture;
using menus_test::WriteFile;

namespace {

// The module's tree as the menu scene lays it out, plus a menu button that opens it.
const char* kMenu = R"({"name": "Main", "objects": [
    {"name": "MenuMarker", "components": [{"type": "MainMenuButton"}]},
    {"name": "Info", "components": [{"type": "ExtraInfoModule",
        "btnCloseExtraInfoPanel": "Info/ExtraInfoPanel/btnClose",
        "btnCloseShowInfoPanel": "Info/ShowInfoPanel/btnClose",
        "txtContent": "Info/ShowInfoPanel/Text", "sbContentScrollbar": "Info/ShowInfoPanel/Bar"}],
     "children": [
        {"name": "ExtraInfoPanel", "active": false, "children": [
            {"name": "btnPermissionList", "components": [{"type": "Button"}]},
            {"name": "btnPersonalInfo", "components": [{"type": "Button"}]},
            {"name": "btnInfoList", "components": [{"type": "Button"}]},
            {"name": "btnClose", "components": [{"type": "Button"}]}]},
        {"name": "ShowInfoPanel", "active": false, "children": [
            {"name": "Text", "components": [{"type": "Text"}]},
            {"name": "Bar", "components": [{"type": "Scrollbar", "value": 1, "size": 1}]},
            {"name": "btnClose", "components": [{"type": "Button"}]}]}]}]})";

// Starts each test in Main with both panels hidden. Main and Other share one tree, so a switch to
// either brings a second copy of the module along.
class ExtraInfoModuleTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        // The instance is static and would carry over from an earlier test. It is emptied before
        // the engine starts so that this scene's module becomes the instance.
        ExtraInfoModule::instance.Reset();
        const auto dir = scratch / "assets" / "resources" / "隐私政策清单文本";
        WriteFile(dir / "权限清单.txt", "相机：不使用。\n网络：广告。\n");
        WriteFile(dir / "个人信息收集.txt", "设备型号与系统版本。");
        // The third text is missing on purpose.
        StartEngine({{"Main", kMenu}, {"Other", kMenu}});
        engine->scenes().LoadNow(0);
        engine->Frame();
        // Kept as a plain pointer so that a test can later check that the surviving module is this
        // very one.
        module = ExtraInfoModule::Instance();
    }
    void TearDown() override {
        ExtraInfoModule::instance.Reset();
        MenusFixture::TearDown();
    }

    // Asks for activeInHierarchy, so a button inside a hidden panel can't be pressed. The ASSERT
    // leaves only this helper: the test marks a failure but carries on with its next line.
    void Click(const std::string& path) {
        sh::GameObject* o = engine->FindObject(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
        o->GetComponent<sh::Button>()->Press();
    }
    // "list" / "reading" / "hidden", from the panels' flags.
    std::string State() {
        const bool list = engine->FindObject("Info/ExtraInfoPanel")->activeSelf();
        const bool reading = engine->FindObject("Info/ShowInfoPanel")->activeSelf();
        // No test expects this value, so two panels shown at once fail any check of the state.
        if (list && reading) return "both";
        return list ? "list" : reading ? "reading" : "hidden";
    }
    std::string Content() {
        return engine->FindObject("Info/ShowInfoPanel/Text")->GetComponent<sh::Text>()->text;
    }
    sh::Scrollbar* Bar() {
        return engine->FindObject("Info/ShowInfoPanel/Bar")->GetComponent<sh::Scrollbar>();
    }
    // Goes through the menu button and not straight to the module. The button is looked up on
    // every call, so after a scene switch it is the reloaded scene's button that has to find the
    // kept module.
    void OpenList() {
        engine->FindObject("MenuMarker")->GetComponent<MainMenuButton>()->OnClickPrivacyInfo();
    }

    ExtraInfoModule* module = nullptr;
};

// Walks the full round: list, text, back to the list, another text, back, closed. Closing the
// reader returns to the list, and only the list's own close button hides everything.
TEST_F(ExtraInfoModuleTest, ListTextCloseAnotherText) {
    ASSERT_TRUE(module);
    EXPECT_EQ(State(), "hidden");
    OpenList();
    EXPECT_EQ(State(), "list");
    Click("Info/ExtraInfoPanel/btnPermissionList");
    EXPECT_EQ(State(), "reading");
    EXPECT_EQ(Content(), "相机：不使用。\n网络：广告。\n");

    // The player scrolled down before closing.
    Bar()->SetValue(0.25f);
    // Both bar values are moved away from 1, so the checks after closing prove that each is put
    // back and not merely left alone.
    Bar()->size = 0.3f;
    Click("Info/ShowInfoPanel/btnClose");
    EXPECT_EQ(State(), "list");
    EXPECT_EQ(Content(), "");
    EXPECT_FLOAT_EQ(Bar()->value, 1);
    EXPECT_FLOAT_EQ(Bar()->size, 1);

    Click("Info/ExtraInfoPanel/btnPersonalInfo");
    EXPECT_EQ(Content(), "设备型号与系统版本。") << "only the second text";
    Click("Info/ShowInfoPanel/btnClose");
    Click("Info/ExtraInfoPanel/btnClose");
    EXPECT_EQ(State(), "hidden");
    // Only the two texts that exist were opened, so no load failure may be logged.
    EXPECT_FALSE(LogMentions("could not be loaded"));
}

// The reader opens even when the text can't be loaded, and shows a fixed message in its place.
TEST_F(ExtraInfoModuleTest, AMissingTextSaysSoAndNamesItsPath) {
    ExpectEngineError("could not be loaded");
    OpenList();
    Click("Info/ExtraInfoPanel/btnInfoList");
    EXPECT_EQ(State(), "reading");
    EXPECT_EQ(Content(), ExtraInfoModule::kNotLoadedText);
    // The log gives the path below the resources folder, which is what someone needs to find the
    // missing text.
    EXPECT_TRUE(LogMentions("隐私政策清单文本/第三方共享个人信息清单"));
    EXPECT_TRUE(LogMentions("could not be loaded"));

    // Present again later (say an update put it back): it is read anew.
    WriteFile(scratch / "assets" / "resources" / "隐私政策清单文本" / "第三方共享个人信息清单.txt",
              "广告服务。");
    // The list's buttons are hidden while reading, so the reader must be closed before the same
    // button can be pressed again.
    Click("Info/ShowInfoPanel/btnClose");
    Click("Info/ExtraInfoPanel/btnInfoList");
    // The earlier failure must not be remembered, or the fixed message would still show here.
    EXPECT_EQ(Content(), "广告服务。");
}

TEST_F(ExtraInfoModuleTest, AnUnknownButtonNameLogsAndStillOpensTheReader) {
    OpenList();
    // A marker text: an unknown name must neither clear nor replace what the reader holds.
    module->SetContentString("left over");
    // Called directly because no button in the tree has this name.
    module->OpenShowInfoPanel("btnSomethingElse");
    EXPECT_EQ(State(), "reading");
    EXPECT_EQ(Content(), "left over");
    EXPECT_TRUE(LogMentions("未找到文本"));
}

TEST_F(ExtraInfoModuleTest, OneModuleForTheRunAndTheMenuButtonStillReachesIt) {
    ASSERT_TRUE(module);
    OpenList();
    // Leaves the module in its reading state, which a fresh copy would not have, so the state
    // check below tells the two apart.
    Click("Info/ExtraInfoPanel/btnPermissionList");
    for (const char* scene : {"Other", "Main"}) {
        SCOPED_TRACE(scene);
        engine->scenes().LoadScene(scene);
        // The load asked for by name is carried out during a frame, so frames must run before the
        // modules are counted.
        engine->RunFrames(2);
        const auto modules = AllOfType<ExtraInfoModule>();
        // Stops the test on a wrong count, since the next line reads the first element.
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_EQ(modules[0], module) << "the first module is the one kept";
        EXPECT_EQ(State(), "reading") << "the kept module keeps its state";
    }
    // The reloaded menu's button works although its own copy of the module is gone.
    Click("Info/ShowInfoPanel/btnClose");
    Click("Info/ExtraInfoPanel/btnClose");
    OpenList();
    EXPECT_EQ(State(), "list");
    // Shows that the presses reach the kept module's own panels after two scene switches.
    Click("Info/ExtraInfoPanel/btnPersonalInfo");
    EXPECT_EQ(Content(), "设备型号与系统版本。") << "the kept module's buttons still answer";
}

}  // namespace
