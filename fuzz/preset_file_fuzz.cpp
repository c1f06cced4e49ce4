// Preset files are text the user picks: any content must be applied or refused with a message.
#include "engine/transcode/transcoder.h"
#include "fuzz_engine.h"
#include "fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <exception>

using namespace varno;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::PrepareEngine();
    const fuzz::ScratchFile preset("preset.ffpreset", data, size);
    Transcoder engine;
    try {
        engine.LoadPreset("fpre", preset.Path());
    } catch (const std::exception&) {
        // A refused line is an answer, not a fault.
    }
    return 0;
}
