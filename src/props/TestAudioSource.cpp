/*
 * Polls the mouse each Update: button 0 plays oneShotClip, button 1 stops the source, and without
 * a source nothing happens.
 */
#include "props/TestAudioSource.h"

SH_REFLECT(TestAudioSource, "TestAudioSource") {
    r.Field("source", &TestAudioSource::source);
    r.Field("oneShotClip", &TestAudioSource::oneShotClip);
}

void TestAudioSource::Update() {
    sh::AudioSource* s = source.Get();
    if (!s) return;
    const sh::Input& input = engine().input();
    if (input.GetMouseButtonDown(0)) s->PlayOneShot(oneShotClip);
    if (input.GetMouseButtonDown(1)) s->Stop();
}
