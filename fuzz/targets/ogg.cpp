// The Ogg Vorbis reader and stream: any bytes give a track or an error, and a track decodes to
// samples or a fault, never a read or write out of bounds. Bytes reach the decoder only through
// the page checks, as they do in the game.
#include "FuzzSupport.h"
#include "platform/audio/OggStream.h"

#include <vector>

// A header can ask the decoder for gigabytes; it takes the heap's refusal as an error, as the
// game's allocator gives it, so the sanitizer is told to refuse rather than abort.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::QuietLog();
    std::string error;
    auto track = sh::ParseOgg(std::vector<uint8_t>(data, data + size), error);
    if (!track) return 0;
    sh::OggStream stream(track, true);
    // Room for the widest block a stereo stream writes; a few passes of a short loop at most.
    std::vector<int16_t> block(2 * 4096);
    for (int i = 0; i < 64 && !stream.ended(); ++i) stream.Read(block.data(), 4096);
    return 0;
}
