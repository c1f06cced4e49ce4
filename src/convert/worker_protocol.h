// What passes between a run and the worker process that converts one of its tasks. The run writes the
// job as one line to the worker's standard input, then commands, one per line. The worker writes its
// events to its standard output, each as one line; a picture's line is followed by the picture's bytes.
// Every line is a JSON object; the job carries the protocol's version, so that a worker of another
// build refuses it instead of misreading it.
#pragma once

#include "convert/convert_events.h"
#include "convert/task_output.h"
#include "engine/options/option_records.h"
#include "engine/transcode/transcoder.h"
#include "media/log_level.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

inline constexpr int kWorkerProtocolVersion = 1;

struct WorkerJob
{
    InputOptions Input; // its FileName set
    std::vector<TaskOutput> Outputs;
    // What the worker program draws on each picture (its own format); empty: the pictures stay as decoded.
    std::string HookData;
    WorkerPriority Priority = WorkerPriority::Normal;
    int ProgressIntervalMs = 500;
    bool Pictures = false;
    // The box the pictures are scaled down into, keeping their shape; 0: as converted.
    int PictureWidth = 0;
    int PictureHeight = 0;
    LogLevel Level = LogLevel::Info;
};

// The commands a run sends to a working worker.
inline constexpr std::string_view kStopCommand = "stop";
inline constexpr std::string_view kPicturesOnCommand = "pictures 1";
inline constexpr std::string_view kPicturesOffCommand = "pictures 0";

std::string EncodeWorkerJob(const WorkerJob& job);
// The job of a line, or the reason it cannot be read.
std::optional<WorkerJob> DecodeWorkerJob(std::string_view line, std::string& error);

struct WorkerEnd
{
    bool Finished = false;
    bool Failed = false;
    std::string Message;
};

struct WorkerPictureHeader
{
    int Width = 0;
    int Height = 0;
    int FrameNumber = 0;
    std::int64_t PTS = 0;
    std::int64_t Bytes = 0; // the bitmap's rows as Bitmap keeps them
};

struct WorkerMessage
{
    enum class Kind
    {
        Progress,
        Picture,
        Log,
        End
    };
    Kind Type = Kind::Log;
    ProgressReport Progress;
    WorkerPictureHeader Picture;
    LogLevel Level = LogLevel::Info;
    std::string Text;
    WorkerEnd End;
};

// Each a whole line, ending in "\n".
std::string EncodeProgressMessage(const ProgressReport& report);
std::string EncodePictureMessage(const WorkerPictureHeader& picture);
std::string EncodeLogMessage(LogLevel level, std::string_view text);
std::string EncodeEndMessage(const WorkerEnd& end);
// The message of a line (without its "\n"); nothing for a line that is not one.
std::optional<WorkerMessage> DecodeWorkerMessage(std::string_view line);

} // namespace varno
