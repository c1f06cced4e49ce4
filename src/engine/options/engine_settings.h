// What the options of a task set: the engine's settings with their defaults. Pending settings apply to
// the next input opened or the next stream or output created and are reset when used; the others stay
// in force for the whole task.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varno {

// The "vol" value that leaves the samples as they are.
inline constexpr int kNeutralVolume = 256;

// The engine keeps at most this many input files and output files, and per-stream tables this wide.
inline constexpr int kMaxFiles = 20;
inline constexpr int kMaxStreams = 20;
inline constexpr int kMaxStreamMaps = 400;
inline constexpr int kMaxMetaDataMaps = 20;

enum class MediaKind
{
    Video,
    Audio,
    Data,
    Subtitle,
};
inline constexpr int kMediaKindCount = 4;

// One value per media kind, indexed by the kind.
template <typename T>
struct PerMediaKind : std::array<T, kMediaKindCount>
{
    T& operator[](MediaKind kind)
    {
        return std::array<T, kMediaKindCount>::operator[](static_cast<std::size_t>(kind));
    }
    const T& operator[](MediaKind kind) const
    {
        return std::array<T, kMediaKindCount>::operator[](static_cast<std::size_t>(kind));
    }
};

struct StreamMap
{
    int FileIndex = 0;
    int StreamIndex = 0;
    int SyncFileIndex = 0;
    int SyncStreamIndex = 0;
};

struct MetadataMap
{
    int OutputFile = 0;
    int InputFile = 0;
};

struct Rational
{
    int Num = 0;
    int Den = 0;
};

using QuantMatrix = std::array<std::uint16_t, 64>;

struct EngineSettings
{
    std::string ForcedFormat;
    int FrameWidth = 0;
    int FrameHeight = 0;
    double FrameAspectRatio = 0;
    int FramePixFmt = -1;
    int AudioSampleFmt = -1;
    int FrameTopBand = 0;
    int FrameBottomBand = 0;
    int FrameLeftBand = 0;
    int FrameRightBand = 0;
    PerMediaKind<int> MaxFrames{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    Rational FrameRate;
    float VideoQScale = 0;
    std::optional<QuantMatrix> IntraMatrix;
    std::optional<QuantMatrix> InterMatrix;
    std::optional<std::string> RcOverride;
    bool VideoDisable = false;
    int VideoDiscard = 0;
    std::optional<std::string> VideoCodecName;
    bool VideoStreamCopy = false;
    std::uint32_t VideoCodecTag = 0;
    std::string VideoLanguage;
    bool SameQuality = false;
    bool DoDeinterlace = false;
    int TopFieldFirst = -1;
    int MeThreshold = 0;
    int IntraDcPrecision = 8;
    bool LoopInput = false;
    int LoopOutput = -1;
    bool QpHistogram = false;
    std::string VideoFilters;
    // Bitmap subtitles drawn on the pictures before the chain: a stream of a file, by its index among
    // all of the file's streams.
    std::string PictureSubtitleFile;
    // The first input's stream a subtitle output takes, among all of its streams; -1 the usual choice.
    int SubtitleSourceStream = -1;
    int SubtitleSourceInput = 0;
    int PictureSubtitleStream = -1;
    bool IntraOnly = false;

    int AudioSampleRate = 44100;
    std::int64_t ChannelLayout = 0;
    float AudioQScale = -99999;
    bool AudioDisable = false;
    int AudioChannels = 2;
    std::optional<std::string> AudioCodecName;
    bool AudioStreamCopy = false;
    std::uint32_t AudioCodecTag = 0;
    std::string AudioLanguage;

    bool SubtitleDisable = false;
    std::optional<std::string> SubtitleCodecName;
    bool SubtitleStreamCopy = false;
    std::uint32_t SubtitleCodecTag = 0;
    std::string SubtitleLanguage;

    float MuxPreload = 0.5f;
    float MuxMaxDelay = 0.7f;
    std::int64_t RecordingTime = INT64_MAX;
    std::int64_t StartTime = 0;
    std::int64_t RecordingTimestamp = 0;
    std::int64_t InputTsOffset = 0;
    std::vector<std::pair<std::string, std::string>> Metadata;
    bool DoHexDump = false;
    bool DoPktDump = false;
    bool DoPsnr = false;
    int DoPass = 0;
    std::string PassLogFileName;
    int VideoSyncMethod = -1;
    int AudioSyncMethod = 0;
    float AudioDriftThreshold = 0.1f;
    bool CopyTs = false;
    bool Shortest = false;
    int VideoGlobalHeader = 0;
    std::optional<std::string> VStatsFileName;
    int ProgramID = 0;
    int CopyInitialNonKeyframes = 0;
    bool RateEmu = false;
    int VideoChannel = 0;
    std::optional<std::string> VideoStandard;
    int AudioVolume = kNeutralVolume;
    bool ExitOnError = false;
    int Verbose = 1;
    int ThreadCount = 1;
    std::int64_t LimitFileSize = 0;
    bool ForceFps = false;
    bool ImageSequenceCompat = false;
    float DtsDeltaThreshold = 10;
    bool InputSync = false;
    int ScalerFlags = 4; // bicubic
    PerMediaKind<std::vector<std::string>> BitstreamFilters;
    std::vector<StreamMap> StreamMaps;
    std::vector<MetadataMap> MetaDataMaps;
    std::array<int, kMaxStreams> StreamIdMap{};
    std::array<std::array<double, kMaxStreams>, kMaxFiles> InputTsScale{};
};

} // namespace varno
