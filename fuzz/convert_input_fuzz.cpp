// Any file a user adds may be damaged or not media at all: opening it and converting its first second
// must either work or fail the task with a message, never take the process down.
#include "engine/options/option_records.h"
#include "engine/options/task_setup.h"
#include "engine/transcode/transcoder.h"
#include "fuzz_engine.h"
#include "fuzz_files.h"
#include "probe/media_probe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace varno;

namespace {

constexpr std::int64_t kOneSecond = 1000000; // µs

// A small, quick output that still runs every step: decoding, scaling, resampling, encoding, muxing.
OutputOptions SmallMp4Output()
{
    OutputOptions output;
    output.FileFormat = "mp4";
    output.VideoCodec = "mpeg4";
    output.FrameSize = "96x72";
    output.AudioCodec = "aac";
    output.AudioSampleRate = 22050;
    output.AudioChannels = 1;
    output.RecordingTime = kOneSecond;
    return output;
}

// However damaged its timestamps, converting an input's first second writes about a second: a much longer
// output means a broken time stretched the stream's clock, and on a long input that becomes hours of copies
// of one picture, a run that never ends and a full disk.
void CheckOutputLength(const std::string& outputName)
{
    constexpr std::int64_t kLongestOutput = 5 * kOneSecond;
    MediaProbe probe;
    if (!probe.LoadFile(outputName))
        return;
    const std::int64_t duration = probe.FormatContext()->duration;
    if (duration != AV_NOPTS_VALUE && duration > kLongestOutput)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::PrepareEngine();
    const fuzz::ScratchFile input("input", data, size);
    const std::string outputName = fuzz::ScratchPath("output.mp4");
    {
        Transcoder engine;
        InputOptions inputOptions;
        OutputOptions outputOptions = SmallMp4Output();
        if (SetUpTaskInput(engine, inputOptions, input.Path()) &&
            SetUpTaskOutput(engine, outputOptions, outputName)) {
            try {
                if (engine.Transcode()) {
                    engine.Reset();
                    CheckOutputLength(outputName);
                }
            } catch (const std::exception&) {
                // A failed task is an answer, not a fault.
            }
        }
        engine.Reset();
    }
    std::error_code ignored;
    std::filesystem::remove(outputName, ignored);
    return 0;
}
