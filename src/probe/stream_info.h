// What the probe hands out about a file and its streams. Numbers are -1 when unknown or without a file.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

namespace varno {

struct FileStreamInfo
{
    std::int64_t StartTime = -1; // microseconds
    std::int64_t Duration = -1;  // microseconds
    int BitRate = -1;            // bits per second, all streams
    std::int64_t Timestamp = -1; // creation time, seconds since 1970-01-01 UTC; 0 when the file has none
    int Year = -1;
    int Track = -1;
    std::string Title;
    std::string Author;
    std::string Copyright;
    std::string Comment;
    std::string Album;
    std::string Genre;
};

struct AudioStreamInfo
{
    std::string Language;
    std::string Codec;
    std::int64_t StartTime = -1;   // stream time base
    std::int64_t StartTimeUS = -1; // microseconds
    std::int64_t Duration = -1;    // stream time base
    std::int64_t DurationUS = -1;  // microseconds
    int BitRate = -1;
    int Channels = -1;
    int SampleRate = -1;
    int SampleFormat = -1; // the libraries' sample format number
};

struct VideoStreamInfo
{
    std::string Language;
    std::string Codec;
    std::int64_t StartTime = -1;
    std::int64_t StartTimeUS = -1;
    std::int64_t Duration = -1;
    std::int64_t DurationUS = -1;
    int BitRate = -1;
    int Height = -1;
    int Width = -1;
    float DisplayAspectRatio = -1.0f; // sample aspect ratio x Width / Height; 0 without a sample aspect ratio
    int PixelFormat = -1;             // the libraries' pixel format number
    AVRational FrameRate{-1, -1};     // the stream's real base frame rate
};

} // namespace varno
