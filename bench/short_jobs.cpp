/*
 * Makes the sources of the many short jobs by converting one short, tiny clip from the fixture and
 * hard-linking it under every other job's name, so `count` jobs cost one conversion and one file's
 * space.
 */
#include "short_jobs.h"

#include "engine/options/option_records.h"
#include "engine_conversion.h"

#include <filesystem>

namespace varno::bench {

std::string ShortJobSource(const std::string& folder, int index)
{
    return folder + "/job" + std::to_string(index) + ".avi";
}

void WriteShortJobSources(const std::string& fixture, const std::string& folder, int count)
{
    OutputOptions shortClip;
    shortClip.VideoCodec = "mpeg4";
    shortClip.AudioCodec = "mp2";
    shortClip.FrameSize = kShortJobFrameSize;
    shortClip.RecordingTime = kShortJobMicroseconds;
    const std::string first = ShortJobSource(folder, 0);
    // Job 0 is converted even when `count` is 0 or less.
    ConvertWithEngine(fixture, first, shortClip);
    for (int index = 1; index < count; ++index)
        std::filesystem::create_hard_link(first, ShortJobSource(folder, index));
}

} // namespace varno::bench
