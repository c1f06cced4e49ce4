/*
 * Turns a media probe's findings about one source file into display strings. ReadFileInfo loads
 * the file and fills in the report, length and format, then the video fields from the probe's
 * chosen video stream and the audio fields from its audio stream, using the helpers here for frame
 * rate, frame count and audio format; it closes the file before returning. When the load fails,
 * only the short name and the probe's error are set.
 */
#include "ui/dialogs/file_info_texts.h"

#include "base/short_name.h"
#include "jobs/job_lengths.h"
#include "probe/info_text.h"

#include <cstdio>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace varno::ui {

namespace {
constexpr std::int64_t kMicroseconds = 1000000;

// Decimal text of a number the probe gives; empty for an unknown (negative) one.
std::string Known(std::int64_t number)
{
    return number >= 0 ? std::to_string(number) : std::string();
}
} // namespace

// Prints three decimals and trims trailing zeros: 30000/1001 gives "29.97", and 25/1 gives "25"
// once the bare dot is dropped too.
std::string FrameRateText(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(rate.num) / rate.den);
    std::string shown = text;
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.')
        shown.pop_back();
    return shown;
}

// Frames are microseconds times num divided by den times 1,000,000, rounded to nearest: 10,000,000
// microseconds at 30000/1001 gives 299.7, so "300".
std::string TotalFrameText(std::int64_t microseconds, AVRational rate)
{
    if (microseconds < 0 || rate.num <= 0 || rate.den <= 0)
        return {};
    return std::to_string(av_rescale_rnd(
        microseconds, rate.num, static_cast<std::int64_t>(rate.den) * kMicroseconds, AV_ROUND_NEAR_INF));
}

// Takes the codec name after the first "Audio: " up to the next comma or line end, whichever comes
// first; when neither follows, the rest of the report is taken.
std::string AudioFormatFromReport(const std::string& report)
{
    constexpr std::string_view kAudio = "Audio: ";
    const std::size_t start = report.find(kAudio);
    if (start == std::string::npos)
        return {};
    const std::size_t name = start + kAudio.size();
    const std::size_t comma = report.find(',', name);
    const std::size_t lineEnd = report.find_first_of("\r\n", name);
    return report.substr(name, std::min(comma, lineEnd) - name);
}

FileInfoTexts ReadFileInfo(MediaProbe& probe, const std::string& source)
{
    FileInfoTexts info;
    info.SourceName = ShortSourceName(source);
    if (!probe.LoadFile(source)) {
        info.Report = probe.LastError();
        return info;
    }
    info.Report = PlainInfoText(probe.GetInfoText());
    const FileStreamInfo file = probe.GetFileStreamInfo();
    info.Duration = RoundedLengthText(file.Duration);
    info.Format = probe.GetFormatName();

    const int video = probe.VideoStreamIndex();
    if (video >= 0 && probe.IsVideoStream(video)) {
        const VideoStreamInfo stream = probe.GetVideoStreamInfo(video);
        if (stream.Width > 0 && stream.Height > 0)
            info.Resolution = std::to_string(stream.Width) + "x" + std::to_string(stream.Height);
        info.BitRate = Known(stream.BitRate);
        info.FrameRate = FrameRateText(stream.FrameRate);
        // The stream's own duration counts its pictures best; the file's stands in when it has none.
        info.TotalFrame =
            TotalFrameText(stream.DurationUS >= 0 ? stream.DurationUS : file.Duration, stream.FrameRate);
    }
    const int audio = probe.AudioStreamIndex();
    if (audio >= 0 && probe.IsAudioStream(audio)) {
        const AudioStreamInfo stream = probe.GetAudioStreamInfo(audio);
        // The name from the report is preferred; stream.Codec is used only when the report has
        // none.
        info.AudioFormat = AudioFormatFromReport(info.Report);
        if (info.AudioFormat.empty())
            info.AudioFormat = stream.Codec;
        info.AudioBitRate = Known(stream.BitRate);
        info.SampleRate = Known(stream.SampleRate);
        info.Channel = Known(stream.Channels);
    }
    probe.CloseFile();
    return info;
}

} // namespace varno::ui
