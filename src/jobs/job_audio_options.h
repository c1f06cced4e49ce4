// The audio part of a job's options: channels, sample rate, bit rate and volume from the stored choices.
#pragma once

#include "engine/options/option_records.h"
#include "jobs/job_profile.h"

namespace varno {

// Channels (default 2), sample rate (default 44100) and bit rate (default 128 kbit/s) unless stored as
// "as source" or not a positive number; the volume unless it is unchanged (256, also when not stored).
void ApplyAudioChoices(const StoredChoices& choices, OutputOptions& output);

} // namespace varno
