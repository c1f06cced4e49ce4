/*
 * Maps the display names that format-parameter files offer to the encoder values stored in
 * settings, maps channel and volume choices to their stored values, and renames encoder names kept
 * from older libraries. The two encoder tables are ordered pairs built once as function statics.
 * Lookup lowercases the display name and scans a table from the top, and Names lists a table's
 * display names in table order. The lookups that return an optional give nothing for unknown input
 * rather than a default.
 */
#include "profiles/encoder_tables.h"

#include "base/text_rules.h"

#include <utility>

namespace varno {

namespace {

using NameTable = std::vector<std::pair<std::string, std::string>>;

// Every display name here is lower case because Lookup compares against a lowercased input; an
// entry with an upper-case letter could never match.
const NameTable& VideoEncoders()
{
    static const NameTable table{
        {"mpeg-4", "mpeg4"},
        {"xvid", "libxvid"},
        {"h264", "libx264"},
        {"3gp", "3gp"},
        {"3g2", "3g2"},
        {"mov", "mov"},
        {"flv", "flv"},
        {"swf", "swf"},
        {"wmv1", "wmv1"},
        {"wmv2", "wmv2"},
        {"wmv3", "wmv3"},
        {"msmpeg4", "msmpeg4"},
        {"msmpeg4v1", "msmpeg4v1"},
        {"msmpeg4v2", "msmpeg4v2"},
        {"mpeg1video", "mpeg1video"},
        {"mpeg2video", "mpeg2video"},
        {"h263", "h263"},
        {"h263p", "h263p"},
        {"rawvideo", "rawvideo"},
        {"rv10", "rv10"},
        {"rv20", "rv20"},
        {"dvvideo", "dvvideo"},
        {"huffyuv", "huffyuv"},
        {"ljpeg", "ljpeg"},
        {"mjpeg", "mjpeg"},
        {"svq1", "svq1"},
        {"zlib", "zlib"},
        {"h265", "libx265"},
        {"av1", "libsvtav1"},
        {"vp9", "libvpx-vp9"},
        {"copy", "copy"},
    };
    return table;
}

const NameTable& AudioEncoders()
{
    // "pcm_mulaw " carries a trailing blank in the files that offer it.
    static const NameTable table{
        {"mp3", "libmp3lame"},
        {"ogg", "vorbis"},
        {"mp2", "mp2"},
        {"aac", "libfaac"},
        {"ac-3", "ac3"},
        {"flac", "libflac"},
        {"amr_nb", "libopencore_amrnb"},
        {"pcm_s16", "pcm_s16le"},
        {"pcm_u16", "pcm_u16le"},
        {"pcm_alaw", "pcm_alaw"},
        {"pcm_mulaw ", "pcm_mulaw"},
        {"adpcm_ms", "adpcm_ms"},
        {"adpcm_ima_wav", "adpcm_ima_wav"},
        {"wma1", "wmav1"},
        {"wma2", "wmav2"},
        {"opus", "libopus"},
        {"copy", "copy"},
    };
    return table;
}

// The first match wins; e.g. "MP3" lowercases to "mp3" and yields "libmp3lame".
std::optional<std::string> Lookup(const NameTable& table, std::string_view displayName)
{
    std::string lower = LowerCase(displayName);
    for (const auto& [name, value] : table) {
        if (name == lower)
            return value;
    }
    return std::nullopt;
}

std::vector<std::string> Names(const NameTable& table)
{
    std::vector<std::string> names;
    for (const auto& entry : table)
        names.push_back(entry.first);
    return names;
}

} // namespace

std::optional<std::string> VideoEncoderValue(std::string_view displayName)
{
    return Lookup(VideoEncoders(), displayName);
}

std::optional<std::string> AudioEncoderValue(std::string_view displayName)
{
    return Lookup(AudioEncoders(), displayName);
}

// Uses SameText, which ignores case, unlike the table lookups, so "MOV" also counts as a
// container.
bool IsContainerVideoEncoder(std::string_view value)
{
    for (std::string_view container : {"3gp", "3g2", "mov", "flv", "swf"}) {
        if (SameText(value, container))
            return true;
    }
    return false;
}

// Matches the whole stored name exactly and with case; e.g. "vorbis" becomes "libvorbis" while
// "Vorbis" passes through unchanged. Values that AudioEncoderValue gives, such as "libfaac" and
// "vorbis", are renamed here.
std::string CurrentEncoderName(std::string_view storedName)
{
    static const NameTable renamed{
        {"libfaac", "aac"},
        {"vorbis", "libvorbis"},
        {"libflac", "flac"},
        {"libamr_nb", "libopencore_amrnb"},
    };
    for (const auto& [old, current] : renamed) {
        if (storedName == old)
            return current;
    }
    return std::string(storedName);
}

// Exact, case-sensitive text: "as source" passes through unchanged, while the other two become a
// channel count.
std::optional<std::string> ChannelValue(std::string_view choice)
{
    if (choice == "as source")
        return "as source";
    if (choice == "mono 1 channel")
        return "1";
    if (choice == "stereo 2 channels")
        return "2";
    return std::nullopt;
}

// Only the twelve listed percentages map, at 256 per 100 percent (150 gives "384"); a percentage
// between steps, such as 60, gives nothing rather than a rounded value.
std::optional<std::string> VolumeValue(int percent)
{
    static const std::vector<std::pair<int, const char*>> table{
        {25, "64"},   {50, "128"},  {75, "192"},  {100, "256"}, {125, "320"}, {150, "384"},
        {175, "448"}, {200, "512"}, {250, "640"}, {300, "768"}, {350, "896"}, {400, "1024"},
    };
    for (const auto& [step, value] : table) {
        if (step == percent)
            return value;
    }
    return std::nullopt;
}

std::vector<std::string> VideoEncoderDisplayNames()
{
    return Names(VideoEncoders());
}

std::vector<std::string> AudioEncoderDisplayNames()
{
    return Names(AudioEncoders());
}

} // namespace varno
