// What the job-layer benchmark hands the command-line converter, and the same job's options built
// in-process, so that the engine alone can convert with exactly the settings the converter's run uses.
#pragma once

#include "app/convert_run.h"
#include "jobs/job_task_options.h"
#include "profiles/edition.h"

#include <string>

namespace varno::bench {

// "Apple H.264 480P (640 x 480)" of the general edition: MP4 ("ipod" muxer) with H.264 pictures by
// default, the common choice for a phone clip.
inline constexpr int kJobProfileCode = 204;
inline constexpr const char* kJobFrameSize = "640x480";

// Fills `folder` (created when missing) as the converter's executable folder: the general edition's
// format-parameter file and a settings file choosing the profile, with its frame size stored.
void PrepareProgramFolder(const std::string& folder);
// The same for `edition`'s files, choosing `profileCode`, with `frameSize` stored for it unless empty (the
// profile's own choices then).
void PrepareProgramFolder(const std::string& folder, Edition edition, int profileCode,
                          const std::string& frameSize);

// One file converted with the profile into `outputFolder`.
ConvertRequest JobRequest(const std::string& source, const std::string& outputFolder);

// The options the converter's run builds for `source` going into `outputFolder`: the profile read from
// the program folder's files, the source probed, and the job's record turned into task options by the
// same function the run calls. Output.FileName is the path the run gives the output while the folder
// holds no file of that name.
JobTaskOptions JobLayerOptions(const std::string& programFolder, const std::string& source,
                               const std::string& outputFolder);

// A line with the options' main settings, for the benchmark's header.
std::string OptionsSummary(const JobTaskOptions& options);

} // namespace varno::bench
