// Which outputs can keep text subtitles as a subtitle stream of their own instead of burning them in:
// Matroska files, and MP4 files as mov_text.
#pragma once

#include "jobs/job_profile.h"

namespace varno {

inline bool KeepsSubtitleStreams(const JobProfile& profile)
{
    return profile.FileExt == "mkv" || profile.FileExt == "mp4";
}

} // namespace varno
