// The loading screen: shown while the next scene loads in the background, with a fill bar and a
// percent counter that follow the load.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <memory>
#include <string>
#include <string_view>

// The counter's text for a load progress of 0..1: "76.4 %", "100 %", "5 %", written with the
// given decimal separator ("76,4 %" for a German reader).
std::string LoadingCounterText(float progress, char decimalSeparator = '.');

// The culture numbers are shown in, by its POSIX or BCP 47 name ("de_DE.UTF-8", "pt-BR").
// The phone's host tells the engine the device's culture through SetDisplayCulture; without it
// the desktop's LC_ALL, LC_NUMERIC or LANG is used, the first one set. Empty when none is.
std::string DisplayCulture(const sh::Engine& engine);
void SetDisplayCulture(sh::Engine& engine, std::string culture);
// The name the desktop's environment gives, read through `getenv` so tests need not change
// the process environment.
std::string CultureFromEnvironment(const char* (*getenv)(const char*));
// ',' for a culture that writes decimals with a comma, '.' for every other and for none.
char DecimalSeparatorOf(std::string_view culture);

class Loading : public sh::Component {
    SH_COMPONENT(Loading, sh::Component)

    sh::Ref<sh::Image> loadingBar;          // may be absent; a filled image
    sh::Ref<sh::Text> LoadingCounter;       // may be absent
    std::shared_ptr<sh::AsyncOperation> a;  // the running load, once it has started

    // Shows the loading screen at once and, `delay` seconds of game time later, starts loading
    // `level` in place of every loaded scene.
    void LoadLevel(std::string level, float delay);
    void LoadLevel(int level, float delay);
    // For button bindings, which pass one argument.
    void OnClickLoad(std::string scene);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    std::string CounterText(float progress) const;
    sh::Routine loadLevel(std::string level, float delay);
    sh::Routine loadLevel(int level, float delay);
};
