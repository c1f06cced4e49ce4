// The video part of a job's options: the encoder and its preset, bit rate, frame rate, container, frame
// size, zoom and filters.
#pragma once

#include "devices/prompter.h"
#include "engine/options/option_records.h"
#include "jobs/job_profile.h"
#include "jobs/job_record.h"
#include "jobs/source_video.h"

#include <string>

namespace varno {

// Adds one "name=value" line to the output's own options, after those it has.
void AppendOption(OutputOptions& output, const std::string& line);

// The encoder of the stored "paraVideoEncoder" value (compared exactly). Container names and unknown
// values set none, so the engine takes the container's usual encoder. MPEG-2 is a DVD target unless a
// disc target is already set. `format` is the profile's "Format"
// in lower case; it picks the H.264 preset.
void ApplyVideoEncoder(const std::string& encoder, const std::string& format, OutputOptions& output);

// A "Quality" choice of the bit-rate list ("High (CRF 20)"): constant quality instead of a bit rate.
void ApplyVideoQuality(const std::string& choice, OutputOptions& output);

// Bit rate, frame rate, container, frame size, crop values, zoom and its filters for a source with video.
void ApplyVideoChoices(const JobRecord& record, const JobProfile& profile, const SourceVideo& source,
                       Prompter& prompter, OutputOptions& output);

} // namespace varno
