// The sound card behind the audio service: OpenAL Soft plays each voice as a source, positioned
// in the world with the listener on the main camera. The window front end plugs it in with
//     Audio::Of(engine).SetBackend(MakeDeviceAudioBackend());
// and keeps the silent backend (SetBackend(nullptr)) when no device opens.
#pragma once

#include "platform/audio/Audio.h"

#include <memory>

namespace sh {

// Null, with a log line saying why, when no audio device can be opened.
std::unique_ptr<AudioBackend> MakeDeviceAudioBackend();

}  // namespace sh
