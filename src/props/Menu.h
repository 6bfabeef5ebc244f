// The in-game menu on the main camera: its panels (main, options, credits, save/load, loading),
// the stored options (master volume, quality, full-screen resolution), the clock, the highlight
// frames and the two ways into the level: plain, or restoring a save slot.
#pragma once

#include "menus/LoadScene.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/Ui.h"

#include <optional>
#include <string>
#include <vector>

// Quality level for a stored quality slider value: one above it, halves to the even neighbour.
int QualityLevelFor(float sliderGraph);

struct ScreenSize {
    int width, height;
};
// The full-screen size for a resolution slider value; none for a value that names no choice.
std::optional<ScreenSize> ResolutionFor(float sliderResolut);

// "9:05": the hour as it is, the minutes with two digits.
std::string ClockText(int hour, int minute);

class Menu : public sh::Component {
    SH_COMPONENT(Menu, sh::Component)

    sh::Ref<sh::Image> Obvod;
    sh::Ref<sh::Image> Obvod2;
    sh::Ref<LoadScene> _LoadScene;
    sh::Ref<sh::GameObject> MenuParentObject;
    sh::Ref<sh::GameObject> FoneLoad;
    sh::Ref<sh::GameObject> LoadParentObject;
    sh::Ref<sh::GameObject> OptionsParentObject;
    sh::Ref<sh::GameObject> CreditsParentObject;
    sh::Ref<sh::GameObject> SaveLoadParentObject;
    sh::Ref<sh::Slider> SliderSound;
    sh::Ref<sh::Slider> SliderGraph;
    sh::Ref<sh::Slider> SliderResolut;
    sh::Ref<sh::Text> TextTime;
    sh::Ref<sh::AudioSource> _AudioSource;
    sh::AssetRef<sh::AudioClip> UnderLineClip;
    sh::AssetRef<sh::AudioClip> ClickClip;
    std::vector<sh::Ref<sh::Text>> ButtonsSaved;

    void Start() override;
    void Update() override;

    void OnOptions();
    void OnCredits();
    void OnSaveLoad();
    void ExitSaveLoad();
    void OnExitCredits();
    void SaveOptions();
    // The first press asks (the Quit button reads kExitQuestion); a second within
    // kExitConfirmSeconds quits.
    void OnExit();
    static constexpr const char* kExitQuestion = "再按一次退出 Press again to quit";
    static constexpr double kExitConfirmSeconds = 4;
    void OnObvodka(sh::GameObject* _text);
    void OnObvodka2(sh::GameObject* _text);
    void OnLoadLevel();
    void OnLoadGame(int num);

    // Plays the click sound on the menu's source (the slot saver shares it).
    void Click();
    void ResetHighlight();
    // Whether `num` names a slot of every slot array there is; logs the refusal when not.
    static bool ValidSlot(sh::Engine& engine, int num, const std::string& who);

private:
    struct Options {
        float volume, graph, resolut;
    };
    // The three stored values, each checked (see StoredSliderValue) against its slider's range.
    Options ReadOptions(const sh::PrefsStore& store) const;
    float Stored(const sh::PrefsStore& store, const std::string& key,
                 const sh::Ref<sh::Slider>& slider) const;
    void ApplyOptions(const sh::PrefsStore& store, const Options& options);
    void Play(const sh::AssetRef<sh::AudioClip>& clip);
    void Show(const sh::Ref<sh::GameObject>& panel, bool shown, std::string_view field);
    void MoveFrame(const sh::Ref<sh::Image>& frame, sh::GameObject* to);
    void StartLoading();
    sh::Text* ExitLabel() const;
    void ForgetExitQuestion();

    double exitAskedAt_ = -1;  // real seconds since start; below 0 when nothing is asked
    std::string exitLabelWas_;
};
