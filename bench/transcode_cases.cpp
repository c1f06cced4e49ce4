#include "transcode_cases.h"

namespace varno::bench {

namespace {

std::vector<TranscodeCase> MakeCases()
{
    // Audio at 44.1 kHz, as the profiles mostly ask, so the 48 kHz source is resampled every time.
    TranscodeCase h264{"h264-aac", ".mp4", {}};
    h264.Output.VideoCodec = "libx264";
    h264.Output.VideoPreset = "libx264-mp4";
    h264.Output.FrameSize = "640x480";
    h264.Output.AudioCodec = "aac";
    h264.Output.AudioBitrate = 128000;
    h264.Output.AudioSampleRate = 44100;

    TranscodeCase mpeg4{"mpeg4-mp3", ".avi", {}};
    mpeg4.Output.VideoCodec = "mpeg4";
    mpeg4.Output.FrameSize = "640x480";
    mpeg4.Output.VideoBitrate = 1200000;
    mpeg4.Output.AudioCodec = "libmp3lame";
    mpeg4.Output.AudioBitrate = 128000;
    mpeg4.Output.AudioSampleRate = 44100;

    // The source size: this case converts without the scaler.
    TranscodeCase wmv{"wmv2-wma2", ".wmv", {}};
    wmv.Output.VideoCodec = "wmv2";
    wmv.Output.VideoBitrate = 2000000;
    wmv.Output.AudioCodec = "wmav2";
    wmv.Output.AudioBitrate = 128000;
    wmv.Output.AudioSampleRate = 44100;
    return {h264, mpeg4, wmv};
}

} // namespace

const std::vector<TranscodeCase>& TranscodeCases()
{
    static const std::vector<TranscodeCase> cases = MakeCases();
    return cases;
}

const TranscodeCase* FindTranscodeCase(const std::string& name)
{
    for (const TranscodeCase& candidate : TranscodeCases()) {
        if (candidate.Name == name)
            return &candidate;
    }
    return nullptr;
}

} // namespace varno::bench
