// Runs whole conversions for the tests and reads the results back with an independent reader.
#pragma once

#include "engine/options/option_records.h"
#include "engine/transcode/transcoder.h"
#include "fixtures/media_info.h"

#include <functional>
#include <string>
#include <vector>

namespace varno::test {

struct Conversion
{
    bool Opened = false;   // input and output were set up
    bool Finished = false; // the conversion ran to its end
    std::string Error;
    std::vector<ProgressReport> Reports;
    std::vector<std::pair<LogLevel, std::string>> Log;

    bool Logged(const std::string& text) const;
};

struct ConversionRequest
{
    std::string Input;
    std::string Output;
    InputOptions InputRecord;
    OutputOptions OutputRecord;
    // Runs on the engine before the conversion starts (after the outputs are set up).
    std::function<void(Transcoder&)> Prepare;
    // Runs for each progress report.
    std::function<void(Transcoder&, const ProgressReport&)> OnReport;
};

Conversion Convert(const ConversionRequest& request);

// The number of video packets with a payload in `path` (an AVI marks skipped pictures with empty ones).
int VideoPackets(const std::string& path);

// The number of video packets in `path` that hold a key picture.
int KeyPictures(const std::string& path);

} // namespace varno::test
