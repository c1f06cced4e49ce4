// A target file size: its text ("25M", "700k", "1.5G", a plain number of megabytes), and the video bit
// rate that makes a job's output that size from the job's trimmed length, its sound's bit rate and what
// its container adds around the packets. Sizes count in the units the program shows them in
// (1 MB = 1,048,576 bytes).
#pragma once

#include "engine/options/option_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

// The least video bit rate a target size may leave the pictures (bit/s): below it the encoders make
// mostly repeated blocks, if they keep to the rate at all.
inline constexpr int kLeastTargetVideoBitrate = 20'000;

// Bytes of `text`: a number above 0 with an optional unit k, M or G (either case, an optional "B"
// after it); a plain number is megabytes. None for anything else.
std::optional<std::int64_t> ParseTargetSize(std::string_view text);

// The stored choice: none when it is empty (the bit rate rules), else ParseTargetSize of it.
std::optional<std::int64_t> StoredTargetSize(const std::optional<std::string>& stored);

// "25 MB", "700 KB", "1.5 GB": a size as a user would have typed it.
std::string TargetSizeText(std::int64_t bytes);

struct TargetSizeJob
{
    std::int64_t TargetBytes = 0;
    std::int64_t Duration = 0; // µs of output: the trimmed length
    std::string FileExt;       // the profile's extension, without the dot
    bool HasAudio = false;     // the output carries sound
};

// Aims `output` (built for the job, its encoders, bit rates and container chosen) at the target size:
// its video bit rate is set from what the size leaves after the sound and the container, and it is
// encoded in two passes. Returns the reason when the size cannot be reached or the job's encoder cannot
// aim at a size; `output` is then unchanged.
std::optional<std::string> AimAtTargetSize(const TargetSizeJob& job, OutputOptions& output);

} // namespace varno
