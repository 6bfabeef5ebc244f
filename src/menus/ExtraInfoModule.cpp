/*
 * Keeps one module alive across scenes and leads from a list of buttons to a reading panel. Awake
 * claims the shared instance, finds both panels and wires the buttons. A list button then goes
 * through OpenShowInfoPanel, which maps its name to a resource, loads the text, hands it to
 * SetContentString and swaps the panels. Closing the reader empties it and brings the list back.
 */
#include "menus/ExtraInfoModule.h"

#include "platform/locale/Language.h"

SH_REFLECT(ExtraInfoModule, "ExtraInfoModule") {
    r.Field("btnCloseExtraInfoPanel", &ExtraInfoModule::btnCloseExtraInfoPanel);
    r.Field("btnCloseShowInfoPanel", &ExtraInfoModule::btnCloseShowInfoPanel);
    r.Field("txtContent", &ExtraInfoModule::txtContent);
    r.Field("sbContentScrollbar", &ExtraInfoModule::sbContentScrollbar);
    r.Method("ShowExtraInfoPanel", &ExtraInfoModule::ShowExtraInfoPanel);
    r.Method("CloseExtraInfoPanel", &ExtraInfoModule::CloseExtraInfoPanel);
    r.Method("OpenShowInfoPanel", &ExtraInfoModule::OpenShowInfoPanel);
    r.Method("CloseShowInfoPanel", &ExtraInfoModule::CloseShowInfoPanel);
    r.Method("SetContentString", &ExtraInfoModule::SetContentString);
}

sh::Ref<ExtraInfoModule> ExtraInfoModule::instance;
const char* const ExtraInfoModule::kNotLoadedText =
    SH_TEXT("抱歉，该内容暂时无法加载，请稍后再试。");

namespace {

// Resources are plain UTF-8 files under assets/resources/, named by their path plus ".txt".
std::string ResourceFile(const std::string& path) {
    return "resources/" + path + ".txt";
}

void SetPanelActive(const sh::Ref<sh::Transform>& panel, bool on) {
    if (sh::Transform* t = panel.Get()) t->gameObject()->SetActive(on);
}

}  // namespace

// The names must match those Awake looks up and those the header's three Open methods pass in. An
// empty result means the name is unknown.
std::string ExtraInfoModule::ResourcePathFor(const std::string& buttonName) {
    if (buttonName == "btnPermissionList") return "隐私政策清单文本/权限清单";
    if (buttonName == "btnPersonalInfo") return "隐私政策清单文本/个人信息收集";
    if (buttonName == "btnInfoList") return "隐私政策清单文本/第三方共享个人信息清单";
    return "";
}

void ExtraInfoModule::Awake() {
    // A second copy, such as one in a scene loaded again, removes its own object. The return
    // matters because Destroy does not end this method, and going on would replace the published
    // instance.
    if (instance && instance.Get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    instance = this;
    engine().DontDestroyOnLoad(gameObject());

    sh::GameObject* self = gameObject();
    // Looks at direct children only. A panel reference that is already set is kept, so the first
    // child of a given name wins.
    for (auto& child : self->children()) {
        if (child->name() == "ExtraInfoPanel" && !extraInfoPanel)
            extraInfoPanel = child->transform();
        if (child->name() == "ShowInfoPanel" && !showInfoPanel) showInfoPanel = child->transform();
    }
    if (!extraInfoPanel) sh::log::EngineError(Path() + ": no direct child named ExtraInfoPanel");
    if (!showInfoPanel) sh::log::EngineError(Path() + ": no direct child named ShowInfoPanel");

    if (sh::Transform* list = extraInfoPanel.Get()) {
        const struct {
            const char* name;
            void (ExtraInfoModule::*open)();
        } buttons[] = {{"btnPermissionList", &ExtraInfoModule::OpenPermissionList},
                       {"btnPersonalInfo", &ExtraInfoModule::OpenPersonalInfo},
                       {"btnInfoList", &ExtraInfoModule::OpenInfoList}};
        for (const auto& b : buttons) {
            sh::GameObject* o = list->gameObject()->Find(b.name);
            sh::Button* button = o ? o->GetComponent<sh::Button>() : nullptr;
            if (!button) {
                sh::log::EngineError(Path() + ": no button " + b.name + " under ExtraInfoPanel");
                // A missing button is logged and passed over, so the other list buttons still get
                // wired.
                continue;
            }
            WireButton(button, b.open);
        }
    }
    WireButton(btnCloseExtraInfoPanel.Get(), &ExtraInfoModule::CloseExtraInfoPanel);
    WireButton(btnCloseShowInfoPanel.Get(), &ExtraInfoModule::CloseShowInfoPanel);
}

void ExtraInfoModule::WireButton(sh::Button* button, void (ExtraInfoModule::*action)()) {
    // A null button is skipped without a log entry, which leaves the two close buttons optional.
    if (button) button->onClick.AddListener(this, action);
}

// Opens the panel of the published module, which need not be the object this was called on.
void ExtraInfoModule::ShowExtraInfoPanel() {
    ExtraInfoModule* published = Instance();
    if (!published) {
        sh::log::EngineError(Path() + ": no privacy information panels are published");
        return;
    }
    SetPanelActive(published->extraInfoPanel, true);
}

void ExtraInfoModule::CloseExtraInfoPanel() {
    SetPanelActive(extraInfoPanel, false);
}

// A failed load still opens the reader, with kNotLoadedText in it and the cause in the log. An
// unknown name only logs, and the label keeps the text it had.
void ExtraInfoModule::OpenShowInfoPanel(std::string buttonName) {
    const std::string path = ResourcePathFor(buttonName);
    if (!path.empty()) {
        std::string error;
        auto text = engine().assets().Load<sh::TextAsset>(ResourceFile(path), error);
        if (text) {
            SetContentString(text->text);
        } else {
            sh::log::EngineError(Path() + ": the text resource " + path + " (" +
                                 ResourceFile(path) + ") could not be loaded: " + error);
            SetContentString(kNotLoadedText);
        }
    } else {
        sh::log::Error("未找到文本");
    }
    SetPanelActive(extraInfoPanel, false);
    SetPanelActive(showInfoPanel, true);
}

void ExtraInfoModule::CloseShowInfoPanel() {
    // Resets the bar so that the place reached in one text is not carried over to the next.
    if (sh::Scrollbar* bar = sbContentScrollbar.Get()) {
        bar->SetValue(1);
        bar->size = 1;
    }
    SetContentString("");
    SetPanelActive(extraInfoPanel, true);
    SetPanelActive(showInfoPanel, false);
}

// Without a label the content is dropped and the error logged; callers carry on switching panels.
void ExtraInfoModule::SetContentString(std::string content) {
    if (sh::Text* label = txtContent.Get())
        label->text = std::move(content);
    else
        sh::log::EngineError(Path() + ": txtContent is not set");
}
