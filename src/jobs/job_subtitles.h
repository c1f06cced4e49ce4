// A job's subtitles: the choice a freshly added file gets, the check before its run, and what its
// options become (burned in through the chain, or kept as a subtitle stream).
#pragma once

#include "engine/options/option_records.h"
#include "jobs/job_record.h"
#include "jobs/source_video.h"

#include <optional>
#include <string>

namespace varno {

// The choice for a file just added to the list: the best subtitle file found beside it (see
// SidecarSubtitleFiles), marked FoundBeside; none when there is none.
SubtitleChoice SubtitlesForAddedFile(const std::string& source);

// Why the job's subtitles cannot be used, naming the file and the line ("film.srt, line 14: the cue ends
// before it starts"), or the stream; nothing when they can (or there are none).
std::optional<std::string> SubtitleSetUpFailure(const JobRecord& record, const SourceVideo& source);

// Adds the job's subtitles to options whose output file is set: text drawn by the chain's last filter,
// bitmaps drawn on the source's pictures, or, kept, a text stream of the source or a subtitle file (read as
// a second input, its encoding converted) as a subtitle stream of an MP4 or Matroska output. Returns a line
// for the job's log when the choice could not be followed as made (kept subtitles burned in instead:
// bitmaps, or another container).
std::string ApplySubtitleChoice(const JobRecord& record, const SourceVideo& source,
                                const SubtitleStyle& style, InputOptions& input, OutputOptions& output);

} // namespace varno
