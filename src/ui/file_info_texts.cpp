/*
 * Builds the texts shown for one source file's details: a shortened name, duration, format, video
 * size, bit rates, frame rate, total frame count and audio fields. ReadFileInfo loads the file
 * into the given probe, fills each field from the probe's file and stream information through
 * small formatting helpers, and closes the file. When loading fails only the name and the probe's
 * error are set. Unknown numbers come back as empty texts rather than zero or negative ones.
 */
#include "ui/file_info_texts.h"

#include "probe/info_text.h"

#include <cstdio>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace varno::ui {

namespace {
// Probe durations are in microseconds.
constexpr std::int64_t kMicroseconds = 1000000;

// Byte offset of character `count` of a UTF-8 text (its size when the text is shorter).
std::size_t CharacterOffset(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t offset = 0; offset < text.size(); ++offset) {
        const auto byte = static_cast<unsigned char>(text[offset]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the other bytes are
        // counted: in "éa", "é" takes two bytes and CharacterOffset("éa", 1) is 2.
        if ((byte & 0xC0) != 0x80) {
            if (characters == count)
                return offset;
            ++characters;
        }
    }
    return text.size();
}

std::string Extension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name, so "dir.v/clip" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    // The dot is kept: "a/b.mp4" gives ".mp4".
    return path.substr(dot);
}

// Decimal text of a number the probe gives; empty for an unknown (negative) one.
std::string Known(std::int64_t number)
{
    return number >= 0 ? std::to_string(number) : std::string();
}
} // namespace

std::string ShortSourceName(const std::string& path, std::size_t longestWhole, std::size_t kept)
{
    // A path of at most longestWhole characters is returned whole.
    if (CharacterOffset(path, longestWhole) == path.size())
        return path;
    // Otherwise the first `kept` characters, "..", the extension with its dot and two spaces: with
    // kept 3, "abcdef.mkv" gives "abc...mkv  ".
    return path.substr(0, CharacterOffset(path, kept)) + ".." + Extension(path) + "  ";
}

std::string DurationText(std::int64_t microseconds)
{
    // A negative (unknown) duration reads as zero seconds.
    const std::int64_t known = microseconds < 0 ? 0 : microseconds;
    char text[48];
    // Whole seconds, then milliseconds padded to three digits: 1234567 gives "1.234 Second" and
    // 5000 gives "0.005 Second".
    std::snprintf(text, sizeof text, "%lld.%.3lld Second", static_cast<long long>(known / kMicroseconds),
                  static_cast<long long>((known / 1000) % 1000));
    return text;
}

std::string FrameRateText(AVRational rate)
{
    // A zero or negative part makes the rate unknown, which also keeps the division below from
    // dividing by zero.
    if (rate.num <= 0 || rate.den <= 0)
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(rate.num) / rate.den);
    std::string shown = text;
    // Trailing zeros are cut, then a bare point: 30000/1001 gives "29.970" and then "29.97"; 25/1
    // gives "25.000", "25." and then "25".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.')
        shown.pop_back();
    return shown;
}

std::string TotalFrameText(std::int64_t microseconds, AVRational rate)
{
    if (microseconds < 0 || rate.num <= 0 || rate.den <= 0)
        return {};
    // Frames are microseconds × num / (den × 1000000), rounded to the nearest with halves away
    // from zero: 10000000 µs at 25/1 gives 250.
    return std::to_string(av_rescale_rnd(
        microseconds, rate.num, static_cast<std::int64_t>(rate.den) * kMicroseconds, AV_ROUND_NEAR_INF));
}

std::string AudioFormatFromReport(const std::string& report)
{
    constexpr std::string_view kAudio = "Audio: ";
    // Takes the codec text after the first "Audio: " up to the next comma or line end: "Audio: aac
    // (LC), 48000 Hz" gives "aac (LC)"; with neither, the rest of the report is taken.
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
    // On a failed load only SourceName and the error in Report are filled.
    if (!probe.LoadFile(source)) {
        info.Report = probe.LastError();
        return info;
    }
    info.Report = PlainInfoText(probe.GetInfoText());
    const FileStreamInfo file = probe.GetFileStreamInfo();
    info.Duration = DurationText(file.Duration);
    info.Format = probe.GetFormatName();

    const int video = probe.VideoStreamIndex();
    // Each stream's fields are filled only when the probe gives an index of that kind; otherwise
    // they stay empty.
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
        // The report's name comes first; the stream's codec is used only when the report has no
        // audio line.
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
