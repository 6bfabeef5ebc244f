/*
 * Sets the app's sleep timeout in Awake and its fixed camera aspect in Start.
 */
#include "props/multiRez.h"

#include "platform/app/App.h"

SH_REFLECT(multiRez, "multiRez") {}

namespace {
constexpr int kNeverSleep = -1;
}

void multiRez::Awake() {
    sh::App::Of(engine()).sleepTimeout = kNeverSleep;
}

void multiRez::Start() {
    sh::App::Of(engine()).fixedCameraAspect = kPortraitAspect;
}
