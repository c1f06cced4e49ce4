// The option records a caller fills for one task: its input, its outputs and their metadata.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varno {

// The libraries' no-timestamp value: an unset time.
inline constexpr std::int64_t kNoTimestamp = INT64_MIN;

struct StreamTags
{
    double Timestamp = -1.0; // days since 1899-12-30, local time; 0 = now, < 0 = none
    int Year = -1;
    int Track = -1;
    std::string Title;
    std::string Author;
    std::string Copyright;
    std::string Comment;
    std::string Album;
    std::string Genre;
};

struct InputOptions
{
    std::string FileName;
    std::string FileFormat;
    std::int64_t StartTime = kNoTimestamp;
    int ProgramID = -1;
    std::string ExtOptions;
    // A subtitle file opened as a second input from the same start time, for an output that keeps its
    // subtitles as a stream.
    std::string SubtitleFile;
    // Its character encoding when it is neither UTF-8 nor marked UTF-16: the decoder makes UTF-8 of it.
    std::string SubtitleCharset;
};

struct OutputOptions
{
    std::string FileName;
    std::string FileFormat;
    int PacketSize = -1;
    int MuxRate = -1;
    double MuxDelay = -1.0;
    double MuxPreload = -1.0;
    std::string AudioCodec;
    std::string AudioPreset;
    bool DisableAudio = false;
    int AudioVolume = -1;
    int AudioChannels = -1;
    int AudioSampleRate = -1;
    int AudioBitrate = -1;
    int AudioBitrateTolerance = -1;
    std::string AudioLanguage;
    int AudioSyncMethod = 0;
    std::string AudioTag;
    std::string VideoCodec;
    std::string VideoPreset;
    bool DisableVideo = false;
    std::string FrameRate;
    std::string FrameSize;
    std::string AspectRatio;
    int CropTop = -1;
    int CropBottom = -1;
    int CropLeft = -1;
    int CropRight = -1;
    int GOPSize = -1;
    int VideoBitrate = -1;
    int MaxRate = -1;
    int MinRate = -1;
    int BitrateTolerance = -1;
    int BufferSize = -1;
    int VideoSyncMethod = -1;
    std::string VideoTag;
    std::string VideoFilters;
    std::string PictureSubtitleFile; // bitmap subtitles to draw: the file, and its stream among all
    int PictureSubtitleStream = -1;
    std::string VideoLanguage;
    std::string SubtitleCodec;
    std::string SubtitlePreset;
    bool DisableSubtitle = false;
    std::string SubtitleLanguage;
    // The input whose subtitle stream is taken (1: the input's subtitle file), and that stream among all
    // of its streams; -1 for the usual choice.
    int SubtitleInput = 0;
    int SubtitleStream = -1;
    bool InputSync = false;
    bool CopyTimestamps = false;
    std::int64_t StartTime = kNoTimestamp;
    std::int64_t RecordingTime = kNoTimestamp;
    StreamTags StreamInfo;
    int Target = 0;            // 1 "vcd", 2 "svcd", 3 "dvd"
    int TVStandard = 0;        // 0 "auto", 1 "pal", 2 "ntsc"
    int DefaultTVStandard = 1; // 1 "pal", other "ntsc"
    bool CustomHook = false;
    bool Join = false;
    std::string ExtOptions;
    // Encoded in two passes, the first one gathering the statistics the second one spends the bit rate
    // by; the task runs both.
    bool TwoPass = false;
    int Pass = 0; // the pass this record sets up: 0 none, 1 or 2
    // Where the statistics go between the passes (without its suffix); in a two-pass record, the folder
    // given for them, when one is.
    std::string PassLogFile;
};

// Seconds since 1970-01-01 UTC of a local calendar moment in days since 1899-12-30, with the local
// time-zone offset (minutes east of UTC) at that moment.
std::int64_t UnixSecondsOfLocalDays(double days, int utcOffsetMinutes);
// The local offset from UTC, in minutes east, at `unixSeconds`.
int LocalUtcOffsetMinutes(std::int64_t unixSeconds);
// Now as local days since 1899-12-30.
double LocalDaysNow();

// The metadata pairs "year", "track", "title", "author", "copyright", "comment", "album", "genre" that
// the record sets, in that order.
std::vector<std::pair<std::string, std::string>> StreamInfoMetadata(const StreamTags& info);

} // namespace varno
